/*
 * Describes the properties of classes as descriptors, and reads, writes, validates and formats
 * object values through them. RegisterClassProps turns a class's type information into one
 * descriptor list per class, held in a shared registry, with a second registry for the base
 * object. The value functions resolve a descriptor to type information through InfoOf and
 * translate between stored values and display values with the descriptor's substitutes. Value and
 * object writes end by telling the object that it changed. A class needs CollectProps or
 * DefineProp before lookups by class find its descriptors.
 */
#include "framework/om_prop_engine.h"

#include <cmath>

#include "framework/xom.h"
#include "platform/persist/prop_variant.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/text_encoding.h"

namespace vx {

// Several kinds fold into one code: all three string kinds give ptcText, and tkInteger and tkInt64
// both give ptcInteger. Finer codes such as ptcDate, ptcBoolean or ptcStringList never come from
// here and have to be set on the descriptor afterwards.
uint8_t BaseTypeOfKind(TTypeKind kind) {
    switch (kind) {
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
            return ptcText;
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64:
            return ptcInteger;
        case TTypeKind::tkFloat:
            return ptcFloat;
        case TTypeKind::tkSet:
            return ptcSet;
        case TTypeKind::tkClass:
            return ptcObject;
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
            return ptcChar;
        case TTypeKind::tkRecord:
            return ptcRecord;
        case TTypeKind::tkArray:
        case TTypeKind::tkDynArray:
            return ptcArray;
        case TTypeKind::tkEnumeration:
            return ptcEnum;
        case TTypeKind::tkMethod:
            return ptcMethod;
        case TTypeKind::tkVariant:
            return ptcVariant;
        case TTypeKind::tkInterface:
            return ptcInterface;
        default:
            return ptcUnknown;
    }
}

// --- substitutions and options

const TClassInfo& TSubstitute::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TSubstitute>("TSubstitute", &TOMObject::StaticClass())
                                        .Var(
                                            "Value", [](const TSubstitute& s) { return s.Value; },
                                            [](TSubstitute& s, const Variant& v) { s.Value = v; })
                                        .Var(
                                            "Display", [](const TSubstitute& s) { return s.Display; },
                                            [](TSubstitute& s, const Variant& v) { s.Display = v; })
                                        .Register();
    return info;
}

void TSubstitute::AssignFrom(const TPersistent* source) {
    TOMObject::AssignFrom(source);
    if (const auto* src = dynamic_cast<const TSubstitute*>(source)) {
        Value = src->Value;
        Display = src->Display;
    }
}

const TClassInfo& TSubstitutes::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TSubstitutes>("TSubstitutes", &TOMClass::StaticClass()).Register();
    return info;
}

// Both sides are compared as text, so a numeric 1 matches an entry stored as "1". The first match
// wins when entries repeat.
TSubstitute* TSubstitutes::FindByValue(const Variant& value) const {
    const std::string text = VarToStr(value);
    for (int i = 0; i < Count(); ++i)
        if (VarToStr(GetItem(i)->Value) == text) return GetItem(i);
    return nullptr;
}

TSubstitute* TSubstitutes::FindByDisplay(const Variant& value) const {
    const std::string text = VarToStr(value);
    for (int i = 0; i < Count(); ++i)
        if (VarToStr(GetItem(i)->Display) == text) return GetItem(i);
    return nullptr;
}

// Follows a chain, since the display of one entry may be the value of another. A value without an
// entry comes back unchanged. The limit of five steps ends a cycle: with A shown as B and B shown
// as A, starting from A stops at B after the fifth step.
Variant TSubstitutes::ValueToDisplay(const Variant& value) const {
    Variant result = value;
    for (int step = 0; step < 5; ++step) {
        TSubstitute* s = FindByValue(result);
        if (!s) break;
        result = s->Display;
    }
    return result;
}

// The reverse walk under the same limit: with the pair "1" and "True", the text "True" becomes
// "1", and the search for a display "1" then finds nothing and ends the loop.
Variant TSubstitutes::DisplayToValue(const Variant& value) const {
    Variant result = value;
    for (int step = 0; step < 5; ++step) {
        TSubstitute* s = FindByDisplay(result);
        if (!s) break;
        result = s->Value;
    }
    return result;
}

// Keeps the list free of duplicates: a text already present is not added again and gives -1
// instead of an index.
int TOptionList::Add(const std::string& value) {
    if (IndexOf(value) >= 0) return -1;
    return TStringList::Add(value);
}

// --- descriptors

const TClassInfo& TOMProp::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TOMProp>("TOMProp", &TOMObject::StaticClass()).Register();
    return info;
}

TOMProp::TOMProp() : Substitutes(Construct<TSubstitutes>(nullptr)) {}

TOMProp::~TOMProp() {
    // An exception leaving a destructor would end the program, so a failure in FreeObject is
    // caught here and plain delete takes over.
    try {
        FreeObject(Substitutes);
    } catch (...) {
        delete Substitutes;
    }
}

void TOMProp::AssignFrom(const TPersistent* source) {
    TOMObject::AssignFrom(source);
    const auto* src = dynamic_cast<const TOMProp*>(source);
    // The self test matters because Substitutes->Clear() below would otherwise empty the very list
    // that is about to be copied.
    if (!src || src == this) return;
    OwnerClass = src->OwnerClass;
    Info = src->Info;
    Kind = src->Kind;
    HasNoSetter = src->HasNoSetter;
    EnumNames = src->EnumNames;
    Caption = src->Caption;
    MaxLength = src->MaxLength;
    MinLength = src->MinLength;
    Visible = src->Visible;
    InText = src->InText;
    DefaultValue = src->DefaultValue;
    ReadOnly = src->ReadOnly;
    Required = src->Required;
    MinValue = src->MinValue;
    MaxValue = src->MaxValue;
    if (src->BaseType) TypeCode = src->TypeCode;
    Substitutes->Clear();
    // Entries are copied one by one rather than shared, because each descriptor frees its own
    // substitutes.
    for (int i = 0; i < src->Substitutes->Count(); ++i) src->Substitutes->GetItem(i)->CopyTo(Substitutes);
    Options.Assign(src->Options);
    Options.Flag = src->Options.Flag;
}

// Resets TypeCode to the general code, so a finer code has to be assigned after this call, as
// RegisterClassProps does for string lists.
void TOMProp::SetKind(TTypeKind kind) {
    Kind = kind;
    BaseType = BaseTypeOfKind(kind);
    TypeCode = BaseType;
}

// Looks in OMProps first. A descriptor known only to the general registry, for example one made by
// DefineProp, is copied into OMProps so that the next call finds it there. The result is null when
// neither registry knows the name for the base class.
TOMProp* TOMProp::GetBaseProp() const {
    const TClassInfo& base = TXOMObject::StaticClass();
    if (TOMProp* p = OMProps().FindProp(base, Name())) return p;
    TOMProp* reg = PropertiesCollection().FindProp(base, Name());
    if (!reg) return nullptr;
    TOMProp* copy = OMProps().AddDescriptor(base, Name());
    copy->AssignFrom(reg);
    return copy;
}

// Decides by name alone, so a property of a derived class counts when the base object has one of
// the same name. Unlike GetBaseProp it copies nothing, so its answer can turn true after
// GetBaseProp has added the descriptor.
bool TOMProp::IsBaseProp() const {
    return OMProps().FindProp(TXOMObject::StaticClass(), Name()) != nullptr;
}

// SetKind gives an enumeration the code ptcEnum, not ptcBoolean, so a registered boolean is
// recognised by its two names. They are accepted in either order but must be spelled exactly
// "True" and "False".
bool TOMProp::IsBoolean() const {
    if (Kind == TTypeKind::tkEnumeration && TypeCode == ptcBoolean) return true;
    return EnumNames.size() == 2 &&
           ((EnumNames[0] == "True" && EnumNames[1] == "False") || (EnumNames[0] == "False" && EnumNames[1] == "True"));
}

namespace {

const TPropInfo& InfoOf(const TOMProp* prop, const TObject& obj) {
    // The stored Info describes a member of the class that declared it, so it is used only for
    // objects of that class or a descendant. Other objects are looked up by name. Callers check
    // both pointers for null first.
    if (prop->Info && obj.ClassType().InheritsFrom(*prop->Info->declaredIn)) return *prop->Info;
    return GetPropInfo(obj, prop->Name());  // the platform reads by name; raises when there is none
}

bool IsNumericKind(TTypeKind k) {
    return k == TTypeKind::tkInteger || k == TTypeKind::tkFloat || k == TTypeKind::tkInt64;
}
bool IsTextKind(TTypeKind k) {
    return k == TTypeKind::tkChar || k == TTypeKind::tkWChar || k == TTypeKind::tkString || k == TTypeKind::tkLString ||
           k == TTypeKind::tkWString;
}

// Empty text yields one empty entry, not an empty list, so callers test for empty text first. "a,
// b" gives "a" and "b", and "a,,b" keeps an empty entry in the middle.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        out.push_back(Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    TStringList list;
    list.AddStrings(lines);
    return list.Text();
}

double NumberOf(const Variant& v) {
    return v.IsEmptyOrNull() ? 0.0 : v.AsDouble();
}

std::string DateText(uint8_t code, double value) {
    if (code == ptcDate) return DateToStr(value);
    if (code == ptcTime) return TimeToStr(value);
    return DateTimeToStr(value);
}

}  // namespace

// The rules run in turn and none stops the next. A later failure overwrites the message, so the
// caller sees the text of the last rule broken, while ok stays false once set. The message is left
// alone when all rules pass, which is why ValidateValue clears it first.
bool TOMProp::ValidatePropValue(const TObject* obj, std::string& message) const {
    bool ok = true;
    if (Required) {
        bool missing;
        // An object property is missing when its pointer is null. A string list is judged by its
        // joined text instead, so an existing but empty list counts as missing.
        if (IsObjectValued() && !(Info && Info->isStrings))
            missing = GetPropObject(this, obj) == nullptr;
        else
            missing = GetPropText(this, obj).empty();
        if (missing) {
            message = Caption + " is a required field.";
            ok = false;
        }
    }
    // A limit of 0 means no limit. Length is taken from the UTF-8 text in characters, not bytes.
    // An empty value fails a minimum of 3 even when the property is not required, because its
    // length is 0.
    if (MaxLength != 0 || MinLength != 0) {
        double length = static_cast<double>(Utf8Length(GetPropText(this, obj)));
        if (MaxLength != 0 && length > MaxLength) {
            message = Caption + " exceeds the maximum length of " + FloatToStr(MaxLength) + ".";
            ok = false;
        }
        if (MinLength != 0 && length < MinLength) {
            message = Caption + " does not meet the minimum length of " + FloatToStr(MinLength) + ".";
            ok = false;
        }
    }
    try {
        // The range applies only when the minimum lies below the maximum, so equal bounds switch
        // it off. Both bounds are allowed values: with 1 and 10, a value of 10 passes and 11
        // fails.
        if (MinValue < MaxValue) {
            Variant v = GetPropVariant(this, obj);
            if (v < MinValue) {
                message = Caption + " does not comply to the defined minimum value.";
                ok = false;
            } else if (v > MaxValue) {
                message = Caption + " does not comply to the defined maximum value.";
                ok = false;
            }
        }
    } catch (const Exception&) {
        // a value that cannot be compared ends this rule
    }
    return ok;
}

bool TOMProp::ValidateValue(const TObject* obj, std::string& message) const {
    message.clear();
    return ValidatePropValue(obj, message);
}

TMethod TOMProp::GetMethodValue(const TObject* obj) const {
    if (!obj || Kind != TTypeKind::tkMethod) return {};
    return GetMethodProp(*obj, InfoOf(this, *obj));
}

// Assigning a handler does not call MarkChanged, unlike SetPropVariant and SetPropObject. A null
// object or a property of another kind is ignored.
void TOMProp::SetMethodValue(TObject* obj, const TMethod& handler) const {
    if (!obj || Kind != TTypeKind::tkMethod) return;
    SetMethodProp(*obj, InfoOf(this, *obj), handler);
}

void TOMProp::ApplyDefault(TObject* obj) const {
    // An empty default means that none is defined; a property without a setter could not take one.
    if (!obj || HasNoSetter || DefaultValue.IsEmpty()) return;
    switch (Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar:
        case TTypeKind::tkFloat:
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
        case TTypeKind::tkVariant:
        case TTypeKind::tkWChar:
        case TTypeKind::tkInt64:
        case TTypeKind::tkUnknown:
            // For these kinds a value that already reads as text is kept. A float coded as ptcDate
            // and holding 0 reads as empty text and so takes the default. Enumerations and sets
            // skip this test and take the default even over a value set earlier.
            if (!GetPropText(this, obj).empty()) return;
            break;
        default:
            break;
    }
    // The default is held as a stored value, but SetPropVariant expects a display value and maps
    // it back. With "0" shown as "False", the default "0" is passed as "False" and is written as
    // "0" again.
    SetPropVariant(this, nullptr, obj, Substitutes->ValueToDisplay(DefaultValue));
}

// --- registries

const TClassInfo& TOMProps::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TOMProps>("TOMProps", &TOMClass::StaticClass()).Register();
    return info;
}

// A class without descriptors gets a shared empty list, so callers can loop without a null test.
// The reference points at the live list: adding a descriptor for the same class during a loop can
// invalidate its iterators.
const std::vector<TOMProp*>& TOMProps::PropsOf(const TClassInfo& type) const {
    static const std::vector<TOMProp*> none;
    auto it = byType_.find(&type);
    return it == byType_.end() ? none : it->second;
}

int TOMProps::CountProps(const TClassInfo& type) const {
    return static_cast<int>(PropsOf(type).size());
}

TOMProp* TOMProps::GetPropAt(const TClassInfo& type, int index) const {
    const auto& list = PropsOf(type);
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)];
}

// Ignores case and searches only the list of this exact class, not the lists of its ancestors.
TOMProp* TOMProps::FindProp(const TClassInfo& type, const std::string& name) const {
    for (TOMProp* p : PropsOf(type))
        if (AnsiSameText(p->Name(), name)) return p;
    return nullptr;
}

bool TOMProps::IsRegistered(const TClassInfo& type) const {
    return std::find(registered_.begin(), registered_.end(), &type) != registered_.end();
}

void TOMProps::MarkRegistered(const TClassInfo& type) {
    if (!IsRegistered(type)) registered_.push_back(&type);
}

// Enters the descriptor both in the collection and in the list of its class, which the lookups
// read. It does not test for duplicates, so callers run FindProp first.
TOMProp* TOMProps::AddDescriptor(const TClassInfo& type, const std::string& name) {
    auto* p = static_cast<TOMProp*>(Add());
    p->OwnerClass = &type;
    p->SetName(name);
    p->Caption = name;
    byType_[&type].push_back(p);
    return p;
}

// Returns true only when it made at least one new descriptor from type information. A class
// already marked as registered returns false at once.
bool TOMProps::RegisterClassProps(const TObject& instance, bool storedOnly) {
    const TClassInfo& type = instance.ClassType();
    // The registered test and the filling happen under one lock, so two threads cannot both build
    // the list of a class through this method.
    std::lock_guard<std::recursive_mutex> guard(PropEngineLock());
    if (IsRegistered(type)) return false;
    bool any = false;
    for (const TPropInfo* info : type.All()) {
        // Whether a property is stored is asked of this one instance. Once the class is marked,
        // later calls return early, so the properties skipped here are not added by another
        // instance.
        if (storedOnly && !info->IsStored(instance)) continue;
        TOMProp* existing = FindProp(type, info->name);
        // Another registry also consults the general one, so settings already made on a descriptor
        // there carry over in the copy below.
        if (!existing && this != &PropertiesCollection()) existing = PropertiesCollection().FindProp(type, info->name);
        if (existing) {
            // A descriptor that this registry already holds, such as one made earlier by
            // DefineProp, is left untouched, so pointers to it stay valid.
            if (existing->Collection() != this) AddDescriptor(type, info->name)->AssignFrom(existing);
            continue;
        }
        MarkRegistered(type);
        TOMProp* p = AddDescriptor(type, info->name);
        p->Info = info;
        p->Stored = info->IsStored(instance);
        p->SetKind(info->kind);
        p->HasNoSetter = !info->HasSetter();
        // Has to follow SetKind, which would overwrite the code with ptcObject for a class kind.
        if (info->isStrings) p->TypeCode = ptcStringList;
        if (info->kind != TTypeKind::tkMethod) p->ReadOnly = p->HasNoSetter;
        if (info->enumType) {
            // Booleans get fixed names whatever the enumeration type lists, because IsBoolean
            // compares against exactly these two. The other branch also serves sets, whose names
            // are those of their elements.
            if (info->kind == TTypeKind::tkEnumeration && info->enumType->IsBoolean())
                p->EnumNames = {"True", "False"};
            else
                p->EnumNames = info->enumType->names;
        }
        any = true;
    }
    return any;
}

std::recursive_mutex& PropEngineLock() {
    static std::recursive_mutex lock;
    return lock;
}

TOMProps& PropertiesCollection() {
    // The plain base object is listed as registered without descriptors: its instances describe only
    // "Marked", which their AfterConstruction defines.
    static TOMProps* registry = [] {
        auto* r = Construct<TOMProps>("Properties collection");
        r->MarkRegistered(TXOMObject::StaticClass());
        return r;
    }();
    return *registry;
}

// Each registry keeps its own list of registered classes, so the base object can be described here
// although the general registry treats it as done. The probe only supplies the class and the
// stored test, and passing false takes in properties that are not stored as well.
TOMProps& OMProps() {
    static TOMProps* props = [] {
        auto* r = Construct<TOMProps>("OMProps");
        TXOMObject probe;  // constructed only, never added anywhere
        r->RegisterClassProps(probe, false);
        return r;
    }();
    return *props;
}

// --- engine

void TPropEngine::CollectProps(const TObject& owner, TPropList& dest, TTypeCodes codes, bool storedOnly) {
    // Registration comes first, since the list read below is empty for a class not seen before. It
    // returns at once when the class is already registered.
    PropertiesCollection().RegisterClassProps(owner, storedOnly);
    if (codes == TypeCodes({1})) return;
    // Each bit of codes selects one base type: a property with BaseType 3 is taken when bit 3 is
    // set. BaseType is tested rather than TypeCode, so a float whose TypeCode alone was changed to
    // a date still counts as a float. Matches are appended, and dest is not cleared.
    for (TOMProp* p : PropertiesCollection().PropsOf(owner.ClassType()))
        if (p->BaseType < 32 && (codes >> p->BaseType) & 1u) dest.push_back(p);
}

TOMProp* TPropEngine::FindPropOf(const TObject& instance, const std::string& name) {
    return FindProp(instance.ClassType(), name);
}

// Returns the descriptor of that name, making one when needed. A new one starts hidden and not
// stored. A name that the class does not publish gets no Info, so later reads look it up by name.
TOMProp* TPropEngine::DefineProp(const TObject& owner, const std::string& name, uint8_t typeCode) {
    const TClassInfo& type = owner.ClassType();
    TOMProps& registry = PropertiesCollection();
    TOMProp* p = registry.FindProp(type, name);
    if (!p) {
        std::lock_guard<std::recursive_mutex> guard(PropEngineLock());
        p = registry.AddDescriptor(type, name);
        p->Stored = false;
        p->Visible = false;
        if (const TPropInfo* info = type.Find(name)) {
            // A published property that the type's registration did not list (the plain base object).
            p->Info = info;
            p->SetKind(info->kind);
            p->HasNoSetter = !info->HasSetter();
            if (info->enumType && info->enumType->IsBoolean()) p->EnumNames = {"True", "False"};
        }
    }
    // A code of 0 leaves the type as it is. Repeating the current code does nothing, which keeps a
    // second identical call from adding the substitutes again.
    if (typeCode != 0 && typeCode != p->BaseType) {
        std::lock_guard<std::recursive_mutex> guard(PropEngineLock());
        p->BaseType = p->TypeCode = typeCode;
        // The value stays the text "1" or "0", while the substitutes make it read as "True" or
        // "False" and turn those words back on writing.
        if (typeCode == ptcBoolText) {
            p->DefaultValue = Variant("0");
            AddSubstitute(p, Variant("1"), Variant("True"));
            AddSubstitute(p, Variant("0"), Variant("False"));
            AddOption(p, "True");
            AddOption(p, "False");
        }
    }
    return p;
}

TOMProp* TPropEngine::FindProp(const TClassInfo& type, const std::string& name) {
    return PropertiesCollection().FindProp(type, name);
}

int TPropEngine::CountProps(const TClassInfo& type) {
    return PropertiesCollection().CountProps(type);
}

TPropEngine& PropEngine() {
    static TPropEngine engine;
    return engine;
}

// --- values

Variant GetPropVariant(const TOMProp* prop, const TObject* obj) {
    if (!obj || !prop) return Variant();
    const TPropInfo& info = InfoOf(prop, *obj);
    if (info.kind == TTypeKind::tkClass) {
        if (info.isStrings) return Variant(JoinLines(GetLinesProp(*obj, info)));
        return Variant();  // objects are reached through GetPropObject
    }
    if (info.kind == TTypeKind::tkMethod) return Variant();
    Variant raw = GetPropValue(*obj, info, true);
    const TSubstitutes& subs = *prop->Substitutes;
    switch (info.kind) {
        // A number is returned unmapped so that it can be compared and calculated with. Only an
        // empty one goes through the substitutes, as 0.
        case TTypeKind::tkInteger:
        case TTypeKind::tkFloat:
        case TTypeKind::tkInt64:
            return raw.IsEmpty() ? subs.ValueToDisplay(Variant(0)) : raw;
        case TTypeKind::tkEnumeration:
            // An enumeration without a value reads as "False" when it is boolean and otherwise as
            // its first name.
            if (raw.IsEmpty() && !prop->EnumNames.empty())
                raw = Variant(prop->IsBoolean() ? std::string("False") : prop->EnumNames.front());
            return subs.ValueToDisplay(raw);
        case TTypeKind::tkSet: {
            // Each element is mapped by itself, because a substitute matches one element and not
            // the joined text: "a,b" with a shown as A becomes "A,b". An empty set reads as "[]",
            // which SetPropVariant accepts as empty again.
            std::string joined;
            std::string text = VarToStr(raw);
            if (!text.empty()) {
                for (const std::string& e : SplitCommas(text)) {
                    if (!joined.empty()) joined += ',';
                    joined += VarToStr(subs.ValueToDisplay(Variant(e)));
                }
            }
            return Variant(joined.empty() ? std::string("[]") : joined);
        }
        default:
            return subs.ValueToDisplay(raw);
    }
}

std::string GetPropText(const TOMProp* prop, const TObject* obj) {
    if (!obj || !prop) return "";
    // The choice follows TypeCode, not the kind, so a float coded as a date is written as one.
    switch (prop->TypeCode) {
        case ptcDate:
        case ptcDateTime:
        case ptcTime: {
            double v = NumberOf(GetPropVariant(prop, obj));
            // A date or time of 0 stands for no value and gives empty text, which the required
            // rule then reports as missing.
            return v == 0.0 ? std::string() : DateText(prop->TypeCode, v);
        }
        case ptcStringList: {
            const TPropInfo& info = InfoOf(prop, *obj);
            return info.isStrings ? JoinLines(GetLinesProp(*obj, info)) : std::string();
        }
        default:
            return VarToStr(GetPropVariant(prop, obj));
    }
}

std::string GetDisplayText(const TOMProp* prop, const TObject* obj) {
    if (!prop) return "";
    // Maps the text once more because GetPropVariant returns numbers unmapped: with 1 shown as
    // "High", GetPropText gives "1" and this gives "High".
    return VarToStr(prop->Substitutes->ValueToDisplay(Variant(GetPropText(prop, obj))));
}

TObject* GetPropObject(const TOMProp* prop, const TObject* obj) {
    if (!obj || !prop) return nullptr;
    const TPropInfo& info = InfoOf(prop, *obj);
    if (info.kind != TTypeKind::tkClass || info.isStrings) return nullptr;
    return GetObjectProp(*obj, info);
}

namespace {
void MarkObjectChanged(TObject* sender, TObject* obj, const TOMProp* prop) {
    // Objects that are not a TXOMObject have no such notification and are passed over silently.
    if (auto* x = dynamic_cast<TXOMObject*>(obj)) x->MarkChanged(sender, prop);
}
}  // namespace

// Mirrors GetPropVariant: the display value is mapped back, fitted to the kind and written. The
// object is notified even when the new value equals the old one, but not when the conversion or
// the write raises.
void SetPropVariant(const TOMProp* prop, TObject* sender, TObject* obj, const Variant& value) {
    if (!obj || !prop) return;
    const TPropInfo& info = InfoOf(prop, *obj);
    const TSubstitutes& subs = *prop->Substitutes;
    Variant mapped;
    if (info.kind == TTypeKind::tkSet) {
        std::string joined;
        std::string text = VarToStr(value);
        if (!text.empty() && text != "[]") {
            for (const std::string& e : SplitCommas(text)) {
                if (!joined.empty()) joined += ',';
                joined += VarToStr(subs.DisplayToValue(Variant(e)));
            }
        }
        mapped = Variant(joined);
    } else {
        mapped = subs.DisplayToValue(value);
    }
    if (info.kind == TTypeKind::tkClass) {
        if (info.isStrings) {
            TStringList list;
            list.SetText(VarToStr(mapped));
            // A blank value clears an object reference. Any other plain value raises, since an
            // object can only be set through SetPropObject.
            SetLinesProp(*obj, info, list.Strings());
        } else if (mapped.IsEmptyOrNull()) {
            SetObjectProp(*obj, info, nullptr);
        } else {
            throw EPropertyConvertError("Invalid property value: " + info.name + " takes an object, not a value");
        }
    } else {
        // Blank is tested after mapping, so a display text whose stored value is empty counts too.
        // Booleans become false, numbers 0 and text kinds an empty string. Other kinds, such as a
        // plain enumeration, receive the blank as it is.
        bool blank = mapped.IsEmptyOrNull() || (mapped.IsString() && mapped.StringRef().empty());
        if (blank) {
            if (prop->IsBoolean() || (info.enumType && info.enumType->IsBoolean()))
                mapped = Variant(false);
            else if (IsNumericKind(info.kind))
                mapped = Variant(0);
            else if (IsTextKind(info.kind))
                mapped = Variant(std::string());
        }
        SetPropValue(*obj, info, mapped);
    }
    MarkObjectChanged(sender, obj, prop);
}

void SetPropObject(const TOMProp* prop, TObject* sender, TObject* obj, TObject* value) {
    if (!obj || !prop) return;
    const TPropInfo& info = InfoOf(prop, *obj);
    if (info.kind != TTypeKind::tkClass || info.isStrings)
        throw EPropertyConvertError("Invalid property value: " + info.name + " holds no object");
    // Linked codes mark a reference to an object held elsewhere, so the pointer itself is stored
    // even when the type information says the property is owned.
    bool linked = prop->TypeCode >= ptcLinked1 && prop->TypeCode <= ptcLinked3;
    TObject* current = GetObjectProp(*obj, info);
    auto* owned = dynamic_cast<TPersistent*>(current);
    // This copy needs an existing sub-object to receive it. While there is none, the pointer
    // itself is stored below. A null value leaves an existing owned sub-object as it is.
    if (!linked && info.owned && owned) {
        // An owned sub-object takes a copy: two objects never own one sub-object.
        if (value) owned->Assign(dynamic_cast<TPersistent*>(value));
    } else {
        SetObjectProp(*obj, info, value);
    }
    MarkObjectChanged(sender, obj, prop);
}

// Pairs are not checked for duplicates. Since lookups stop at the first match, a later pair with
// the same value and display has no effect.
void AddSubstitute(TOMProp* prop, const Variant& value, const Variant& display) {
    if (!prop) return;
    auto* s = static_cast<TSubstitute*>(prop->Substitutes->Add());
    s->Value = value;
    s->Display = display;
}

void AddOption(TOMProp* prop, const std::string& text) {
    if (prop) prop->Options.Add(text);
}

std::string ObjectToText(const TClassInfo& type, const TObject* instance, const std::string& textForNothing) {
    std::string text;
    // Only descriptors already registered for this class are seen, so an unregistered class gives
    // textForNothing.
    for (TOMProp* p : PropertiesCollection().PropsOf(type)) {
        if (!p->InText) continue;
        std::string part;
        if (p->IsObjectValued() && !(p->Info && p->Info->isStrings)) {
            // A nested object adds its own text through ToText, and a null or unsuitable one adds
            // "(none)".
            auto* x = dynamic_cast<TXOMObject*>(GetPropObject(p, instance));
            part = x ? x->ToText() : "(none)";
        } else if (p->IsObjectValued()) {
            part = "(none)";
        } else if (p->TypeCode == ptcDate || p->TypeCode == ptcDateTime || p->TypeCode == ptcTime) {
            part = DateText(p->TypeCode, NumberOf(GetPropVariant(p, instance)));
        } else if (p->TypeCode == ptcDuration) {
            part = FormatPeriod(puDays | puHours | puMinutes | puSeconds, true, false,
                                NumberOf(GetPropVariant(p, instance)));
        } else {
            part = GetDisplayText(p, instance);
        }
        // The first non-empty part starts the text without a separator. After that an empty part
        // still adds one: "A", "" and "B" give "A; ; B".
        if (text.empty() && !part.empty())
            text = part;
        else
            text += "; " + part;
    }
    return text.empty() ? textForNothing : text;
}

// The value counts days, with the time of day as its fraction. With days, hours and minutes
// requested and zeros skipped, 1.5 gives 1 day and 12 hours, so the text is "1 day(s), 12
// hour(s)".
std::string FormatPeriod(int units, bool skipZero, bool shortNames, double value) {
    int64_t days = static_cast<int64_t>(std::trunc(value));
    int hour = 0, minute = 0, second = 0, msec = 0;
    // The whole days are taken off first, and fabs keeps the fraction handed to DecodeTime from
    // being negative.
    DecodeTime(std::fabs(value - static_cast<double>(days)), hour, minute, second, msec);
    struct Unit {
        int bit;
        int64_t count;
        const char* longName;
        const char* shortName;
    };
    // Years and months have a fixed count of 0, so days are not carried into them: 400 days stay
    // 400. The table order is also the order of the output.
    const Unit table[] = {{puYears, 0, "year(s)", "y"},
                          {puMonths, 0, "month(s)", "m"},
                          {puDays, days, "day(s)", "d"},
                          {puHours, hour, "hour(s)", "h"},
                          {puMinutes, minute, "min(s)", "mi"},
                          {puSeconds, second, "sec(s)", "s"},
                          {puMilliseconds, msec, "millisec(s)", "ms"}};
    std::string text;
    for (const Unit& u : table) {
        if (!(units & u.bit)) continue;
        if (u.bit == puMonths && skipZero) continue;
        if (skipZero && u.count == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(u.count) + " " + (shortNames ? u.shortName : u.longName);
    }
    // With zeros skipped, a period of nothing still gives visible text. Without skipping, the text
    // is empty only when none of the listed units was requested.
    if (text.empty() && skipZero) text = shortNames ? "-" : "(none)";
    return text;
}

}  // namespace vx
