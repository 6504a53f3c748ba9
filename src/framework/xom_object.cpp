/*
 * Gives model objects their behaviour from property descriptors registered per class: copying,
 * text form, defaults, validation and moves between classes walk or look up those descriptors by
 * ClassType(). The owning class is reached through GetXOMClass, and methods that need it do
 * nothing or answer neutrally when there is none. Destruction passes through BeforeDestruction,
 * which first lets restricting relations refuse, then frees the links of cascading relations, then
 * runs the inherited step. The two free functions that do this relation work share a snapshot of
 * the relation entries, since objects come and go while they walk.
 */
#include <algorithm>

#include "framework/xom.h"
#include "framework/xom_model.h"
#include "platform/rtl/string_list.h"

namespace vx {

const TClassInfo& TXOMObject::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TXOMObject>("TXOMObject", &TOMObject::StaticClass())
                                        .Bool("Marked", &TXOMObject::Marked, &TXOMObject::SetMarked)
                                        .Stored(false)
                                        .Register();
    return info;
}

void TXOMObject::AfterConstruction() {
    // Every type describes itself once, on its first instance.
    if (PropertiesCollection().RegisterClassProps(*this, false)) DescribeProps();
    TOMObject::AfterConstruction();
    // Described so that code can find it by name, but hidden from view. DefineProp can give null,
    // hence the test.
    if (TOMProp* marked = DefineProp("Marked", ptcBoolean)) marked->Visible = false;
}

// A refusal has to come before anything is torn down: when CanDelete says no, the throw happens
// with destroying_ still false, so a later attempt starts afresh. An object outside a class, or in
// one that is being cleared, skips both the check and the cascade.
void TXOMObject::BeforeDestruction() {
    // A removal handler that frees the object it is told about must not free it twice.
    if (destroying_) throw Exception("The object is already being destroyed");
    TXOMClass* cls = GetXOMClass();
    if (cls && !cls->Clearing) {
        std::string relation;
        if (!CanDelete(relation)) {
            const std::string sep = "\n\r\n\r";
            throw ERIFailed(ToText() + ": " + sep + "Referential integrity violated." + sep +
                            "There are still related objects defined." + sep + "\"" + relation + "\".");
        }
        destroying_ = true;
        try {
            // CascadeDelete acts only if bit 2 is set in the rules; 10 & 2 is 2, so it runs here.
            CascadeDelete(cls, this, 10);
        } catch (...) {
            destroying_ = false;  // refused: the object stays and may be freed later
            throw;
        }
    }
    destroying_ = true;
    TOMObject::BeforeDestruction();
}

// The inherited assignment goes first, then the described properties; true lets AssignProps fill
// nested collections as well.
void TXOMObject::AssignFrom(const TPersistent* source) {
    TOMObject::AssignFrom(source);
    AssignProps(source, true);
}

void TXOMObject::ApplyDefaults() {
    for (TOMProp* p : PropertiesCollection().PropsOf(ClassType())) p->ApplyDefault(this);
}

// Counted on first use and kept; a negative cache means not counted yet. A property registered for
// the class after that does not show in the number.
int TXOMObject::PropCount() {
    if (propCountCache_ < 0) propCountCache_ = PropertiesCollection().CountProps(ClassType());
    return propCountCache_;
}

TOMProp* TXOMObject::GetProp(int index) {
    return PropertiesCollection().GetPropAt(ClassType(), index);
}

void TXOMObject::SetClassItem(int index, TXOMObject* value) {
    if (TXOMClass* cls = GetXOMClass()) cls->SetItem(index, value);
}

TOMProp* TXOMObject::FindProp(const std::string& name) {
    return PropertiesCollection().FindProp(ClassType(), name);
}

std::string TXOMObject::ToText() const {
    return ObjectToText(ClassType(), this, "...");
}

std::string TXOMObject::SourceText() {
    TXOMObject* o = GetSource();
    return o ? o->ToText() : std::string();
}

std::string TXOMObject::TargetText() {
    TXOMObject* o = GetTarget();
    return o ? o->ToText() : std::string();
}

TOMProp* TXOMObject::DefineProp(const std::string& name, uint8_t typeCode) {
    return PropEngine().DefineProp(*this, name, typeCode);
}

// The class hears of the event first. Defaults for an added object come after that, and are
// applied even when it has no class.
void TXOMObject::Notify(TObject* sender, const TOMProp* prop, uint8_t kind, bool async) {
    if (TXOMClass* cls = GetXOMClass()) cls->Notify(sender, this, cls, prop, kind, async);
    if (kind == nkAdded) ApplyDefaults();
}

// Null both for an object in no collection and for one whose collection is not a TXOMClass, so
// callers test the result.
TXOMClass* TXOMObject::GetXOMClass() const {
    return dynamic_cast<TXOMClass*>(Collection());
}

void TXOMObject::RenewGUID() {
    SetGUID(NewObjectGuid());
}

// Returns null in two different cases. If dest already holds this GUID and force is false, the
// object stays where it is; if the target is null or the trash bin, the object has been freed.
// After a null that could mean the second case, the caller must not touch its pointer again. The
// duplicate test comes first, so it applies to the bin too.
TXOMObject* TXOMObject::MoveToClass(TXOMClass* dest, bool force) {
    bool toBin = !dest || static_cast<TOMClass*>(dest) == Trashbin();
    if (!force && dest && dest->FindByGUID(GUID())) return nullptr;
    if (toBin) {
        FreeObject(this);
        return nullptr;
    }
    MoveTo(dest);
    MarkChanged(this, nullptr);
    Notify(nullptr, nullptr, nkAdded, false);
    return this;
}

// With asNew false, an object in dest with the same GUID is updated in place and returned, so no
// second one is made. asNew skips that search.
TXOMObject* TXOMObject::CopyToClass(TXOMClass* dest, bool asNew) {
    if (!dest) return nullptr;
    if (!asNew) {
        if (auto* existing = dynamic_cast<TXOMObject*>(dest->FindByGUID(GUID()))) {
            existing->AssignFrom(this);
            return existing;
        }
    }
    return static_cast<TXOMObject*>(CopyTo(dest));
}

// Unlike CopyToClass, an object found by its GUID is returned as it is, without taking over values
// from this one. force skips the search.
TXOMObject* TXOMObject::CloneToClass(TXOMClass* dest, bool force) {
    if (!dest) return nullptr;
    if (!force)
        if (auto* existing = dynamic_cast<TXOMObject*>(dest->FindByGUID(GUID()))) return existing;
    return static_cast<TXOMObject*>(CloneTo(dest));
}

// Properties are matched by name, so the two objects may be of different classes: what has no
// counterpart here is passed over. Whether a property has a setter and is stored is read from the
// source's descriptor.
void TXOMObject::AssignProps(const TPersistent* source, bool mode) {
    if (!source) return;
    AssignBase(source);
    const auto* src = dynamic_cast<const TXOMObject*>(source);
    if (!src || src == this) return;
    for (TOMProp* from : PropertiesCollection().PropsOf(src->ClassType())) {
        TOMProp* to = FindProp(from->Name());
        if (!to || from->HasNoSetter || !from->Stored) continue;
        if (from->Kind == TTypeKind::tkMethod) {
            to->SetMethodValue(this, from->GetMethodValue(src));
        } else if (from->IsObjectValued() && !(from->Info && from->Info->isStrings)) {
            // String lists do not come here; they travel as a Variant below. If both sides hold an
            // object, contents are copied into ours and the pointer stays. If only the source
            // holds one, the pointer is taken over unless the property owns its value. If the
            // source holds none, ours is kept.
            TObject* theirs = GetPropObject(from, src);
            TObject* mine = GetPropObject(to, this);
            if (theirs && mine) {
                if (auto* cls = dynamic_cast<TXOMClass*>(mine)) {
                    // With mode false the nested collection keeps its items.
                    if (mode) cls->Assign(dynamic_cast<TPersistent*>(theirs));
                } else if (auto* obj = dynamic_cast<TXOMObject*>(mine)) {
                    obj->AssignFrom(dynamic_cast<TPersistent*>(theirs));
                } else if (auto* p = dynamic_cast<TPersistent*>(mine)) {
                    p->Assign(dynamic_cast<TPersistent*>(theirs));
                }
            } else if (theirs && !mine && !(to->Info && to->Info->owned)) {
                SetPropObject(to, nullptr, this, theirs);  // a reference is shared; an owned object never is
            }
        } else {
            SetPropVariant(to, nullptr, this, GetPropVariant(from, src));
        }
    }
}

// The GUID is read before the assignment and written back after it, so the object keeps its
// identity whatever AssignFrom copies.
void TXOMObject::AssignKeepGUID(const TPersistent* source) {
    std::string previous = GUID();
    AssignFrom(source);
    SetGUID(previous);
}

namespace {
const std::string kNameValueSep = "\xC3\xBF==\xC3\xBF";  // character 255, "==", character 255
// Replaces the commas in the finished text, so that the text can stand inside another
// comma-separated one.
const std::string kCommaMark = "\xC3\xBF~~\xC3\xBF";

// pos moves past the inserted text, so a replacement that contains the searched string is not
// searched again. from must not be empty, as find would then succeed each time and the loop would
// not end.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

// One test for writing and reading, so both sides agree on which properties have a text form. Of
// the object-valued ones only string lists do.
bool TakesText(const TOMProp* p) {
    if (p->HasNoSetter || p->Kind == TTypeKind::tkMethod) return false;
    if (p->IsObjectValued()) return p->TypeCode == ptcStringList && p->Info && p->Info->isStrings;
    return true;
}
}  // namespace

// Each property with text gives one entry of name, separator and text. With A = 1 and B = 2 there
// are two entries joined by a comma, and that comma then becomes kCommaMark. Empty values are left
// out, so the text does not tell an empty property from an absent one.
std::string TXOMObject::GetTargetProps() {
    TStringList lines;
    for (TOMProp* p : PropertiesCollection().PropsOf(ClassType())) {
        if (!p->Stored || !TakesText(p)) continue;
        std::string text = GetPropText(p, this);
        if (!text.empty()) lines.Add(p->Name() + kNameValueSep + text);
    }
    return ReplaceAll(lines.CommaText(), ",", kCommaMark);
}

// Undoes GetTargetProps in reverse order: the marks must be commas again before SetCommaText can
// split the entries. An entry with an unknown name or an empty value changes nothing, so this
// cannot clear a property.
void TXOMObject::SetTargetProps(const std::string& text) {
    TStringList lines;
    lines.SetCommaText(ReplaceAll(text, kCommaMark, ","));
    for (const std::string& line : lines.Strings()) {
        // The first separator splits the entry, so a value may contain the separator itself.
        size_t sep = line.find(kNameValueSep);
        if (sep == std::string::npos) continue;
        std::string name = line.substr(0, sep);
        std::string value = line.substr(sep + kNameValueSep.size());
        TOMProp* p = FindProp(name);
        // Text never becomes an object: object-valued properties are left alone.
        if (value.empty() || !p || !p->Stored || !TakesText(p)) continue;
        SetPropVariant(p, this, this, Variant(value));
    }
}

// With a property given, only its own ValidateValue is asked, not OnValidate. Without one, the
// properties are checked in turn, each by ValidateValue and then by OnValidate if set. The first
// refusal ends the walk, leaves its message in place and sends no notification.
bool TXOMObject::Validate(TObject* sender, std::string& message, const TOMProp* prop) {
    if (prop) {
        if (!prop->ValidateValue(this, message)) return false;
        Notify(sender, prop, nkPropertyValidated, true);
        return true;
    }
    for (TOMProp* p : PropertiesCollection().PropsOf(ClassType())) {
        if (!p->ValidateValue(this, message)) return false;
        if (OnValidate && !OnValidate(p, message)) return false;
    }
    Notify(sender, nullptr, nkObjectValidated, true);
    return true;
}

void TXOMObject::GetProps(TPropList& dest, TTypeCodes codes) {
    PropEngine().CollectProps(*this, dest, codes, false);
}

TOMProp* TXOMObject::FindPropByName(const std::string& name) {
    return PropEngine().FindProp(ClassType(), name);
}

// Filter -1 counts all relation properties, 1 the visible and 0 the hidden ones; other values
// count nothing. With three of them, one hidden, the answers are 3, 2 and 1.
int TXOMObject::CountRelationProps(int filter) {
    int n = 0;
    for (TOMProp* p : PropertiesCollection().PropsOf(ClassType())) {
        if (p->TypeCode != ptcObject && p->TypeCode != ptcRelationList) continue;
        if (filter == -1 || (filter == 1 && p->Visible) || (filter == 0 && !p->Visible)) ++n;
    }
    return n;
}

// Counts the relations of the class, not the links this object has.
int TXOMObject::RelationCount() {
    TXOMClass* cls = GetXOMClass();
    if (!cls) return 0;
    TModelRelations* rels = cls->GetRelations();
    return rels ? rels->Count() : 0;
}

bool TXOMObject::CanDelete(std::string& message) {
    TXOMClass* cls = GetXOMClass();
    return cls ? CheckDeleteAllowed(cls, this, 2, message) : true;
}
// 8 & 2 is 0, so CheckDeleteAllowed returns true before it looks at a relation. With 10, which is
// 8 + 2, the check runs just as it does with 2.
bool TXOMObject::CanDeleteWith8(std::string& message) {
    TXOMClass* cls = GetXOMClass();
    return cls ? CheckDeleteAllowed(cls, this, 8, message) : true;
}
bool TXOMObject::CanDeleteWith10(std::string& message) {
    TXOMClass* cls = GetXOMClass();
    return cls ? CheckDeleteAllowed(cls, this, 10, message) : true;
}

namespace {
// A snapshot of the relation entries: the walks below may rebuild the class's list.
struct RelationView {
    // May be null, so both walks test it before use.
    TXOMRelation* relation;
    std::string name;
    TXOMClass* source;
    TXOMClass* target;
    uint8_t flags;
};

std::vector<RelationView> RelationsOf(TXOMClass* cls) {
    std::vector<RelationView> out;
    TModelRelations* rels = cls->GetRelations();
    if (!rels) return out;
    for (int i = 0; i < rels->Count(); ++i) {
        TModelRelation* e = rels->GetItem(i);
        out.push_back({e->Relation, e->ToText(), e->SourceClass, e->TargetClass, e->RelationFlags});
    }
    return out;
}

// A scratch class that receives the linked objects found and goes when the scope ends. An
// exception leaving a destructor would end the program, so it is caught there.
struct TempClass {
    explicit TempClass(const TClassInfo& item) : cls(Construct<TXOMClass>(item, "temp", 0, nullptr)) {}
    ~TempClass() {
        try {
            FreeObject(cls);
        } catch (...) {
            delete cls;
        }
    }
    TXOMClass* cls;
};
}  // namespace

// True means that nothing stands in the way. obj may be at either end: if its class is the source,
// linked targets are collected, otherwise linked sources, and a single one is enough to refuse.
// message then carries the relation's name, which BeforeDestruction puts into its error.
bool CheckDeleteAllowed(TXOMClass* cls, TXOMObject* obj, int rules, std::string& message) {
    message.clear();
    if (!cls || !cls->Relations || !(rules & 2)) return true;
    for (const RelationView& e : RelationsOf(cls)) {
        if (!(e.flags & kRelationRestrict) || !e.relation) continue;
        bool linked = false;
        if (cls == e.source) {
            // The scratch class needs an item class; if the other end is unknown, the base class
            // serves.
            TempClass temp(e.target ? e.target->ItemClass() : TXOMObject::StaticClass());
            TOMService::CollectTargets(e.relation, obj, false, temp.cls);
            linked = temp.cls->Count() > 0;
        } else if (cls == e.target) {
            TempClass temp(e.source ? e.source->ItemClass() : TXOMObject::StaticClass());
            TOMService::CollectSources(e.relation, obj, false, temp.cls);
            linked = temp.cls->Count() > 0;
        }
        if (linked) {
            message = e.name;
            return false;
        }
    }
    return true;
}

void CascadeDelete(TXOMClass* cls, TXOMObject* obj, int rules) {
    if (!cls || !cls->Relations || !(rules & 2)) return;
    for (const RelationView& e : RelationsOf(cls)) {
        if (!(e.flags & kRelationCascade) || !e.relation) continue;
        if (cls != e.source && cls != e.target) continue;
        // The links themselves are taken, as the selection of links would pick them: neither a copy's Origin
        // (which may be an object of another class) nor its GUID (which two links may share) can name the
        // wrong object. The objects at the other end stay.
        const bool asSource = cls == e.source;
        // Gathered first and freed afterwards, because freeing a link while counting through the
        // relation would shift the indexes.
        std::vector<TOMObject*> links;
        for (int i = 0; i < e.relation->Count(); ++i) {
            TOMObject* link = e.relation->GetItem(i);
            TOMObject* end = asSource ? link->GetSource() : link->GetTarget();
            // Ends are compared by GUID, not by address, so an end that is another object with the
            // same GUID matches too.
            if (end && end->GUID() == obj->GUID()) links.push_back(link);
        }
        for (TOMObject* link : links) {
            // Freeing one link may have taken another with it.
            bool present = false;
            // Only the address is compared here. The link may already be freed, so it must not be
            // followed until it is found in the relation.
            for (int i = 0; i < e.relation->Count() && !present; ++i) present = e.relation->GetItem(i) == link;
            // If this throws, the cascade stops and BeforeDestruction lifts its guard; links freed
            // before that stay gone.
            if (present) FreeObject(link);
        }
    }
}

}  // namespace vx
