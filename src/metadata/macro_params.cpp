/*
 * Keeps trees of typed macro parameters, copies definitions and values between them, searches them
 * and renders them as text. The parameter type decides where a value lives: a structure keeps it
 * in customParams_, an array in arrayContent_, other types in paramContent_. The lists hold
 * further TMacroParam objects, so copying, emptiness tests and text all recurse through them.
 * AfterConstruction creates the lists and BeforeDestruction frees them; the methods use them
 * without a null test and must run between the two. CopyDefinition takes over the description,
 * CopyFrom adds the value, and AssignValues brings values into a definition that is already there.
 */
#include "metadata/macro_params.h"

#include "framework/common_strings.h"
#include "framework/translation.h"
#include "framework/variant_functions.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// The position of a name is its enum value, and kParamTypeNames below must follow the same order:
// entry 7 is "ptAlternative" here and "alternatives" there.
const TEnumType kParamType{"TMacroParamType",
                           {"ptNone", "ptGroup", "ptConstant", "ptVariable", "ptStructure", "ptSequence", "ptBag",
                            "ptAlternative", "ptScript"}};
const TEnumType kDataType{
    "TMacroParamDataType",
    {"dtUnknown", "dtString", "dtInteger", "dtFloat", "dtDate", "dtDateTime", "dtTime", "dtBoolean"}};
const TEnumType kEditType{
    "TMacroParamEditType",
    {"etDefault", "etEdit", "etLabel", "etMemo", "etCommaText", "etURL", "etURI", "etComboBox", "etComboBoxText",
     "etSpin", "etFloatSpin", "etDate", "etTime", "etDateTime", "etPassword", "etRational", "etCheckBox"}};
const TEnumType kConditionType{"TMacroParamConditionType", {"ctPositive", "ctNegative"}};

const std::vector<std::string> kParamTypeNames{"unknown",  "group", "constant",     "variable", "structure",
                                               "sequence", "bag",   "alternatives", "script"};
const std::vector<std::string> kDataTypeNames{"unknown", "string",    "integer", "float",
                                              "date",    "date/time", "time",    "boolean"};
const std::vector<std::string> kEditTypeNames{"default",
                                              "edit",
                                              "label",
                                              "memo",
                                              "comma text",
                                              "URL",
                                              "URI",
                                              "combo box",
                                              "combo box text",
                                              "spin edit",
                                              "float spin edit",
                                              "date picker",
                                              "time picker",
                                              "date time picker",
                                              "password",
                                              "rational",
                                              "check box"};

// Returns a reference, so the fallback for an index out of range has to be a static string that
// outlives the call.
const std::string& NameAt(const std::vector<std::string>& names, size_t index) {
    static const std::string none;
    return index < names.size() ? names[index] : none;
}

// Structure, array or simple: a value read in one shape keeps it whatever the definition says.
int Shape(TMacroParamType t) {
    return t == ptStructure ? 1 : IsArrayParamType(t) ? 2 : 0;
}

}  // namespace

const TEnumType& MacroParamTypeType() {
    return kParamType;
}
const TEnumType& MacroParamDataTypeType() {
    return kDataType;
}
const TEnumType& MacroParamEditTypeType() {
    return kEditType;
}
const TEnumType& MacroParamConditionTypeType() {
    return kConditionType;
}
const std::string& MacroParamTypeName(TMacroParamType v) {
    return NameAt(kParamTypeNames, v);
}
const std::string& MacroParamDataTypeName(TMacroParamDataType v) {
    return NameAt(kDataTypeNames, v);
}
const std::string& MacroParamEditTypeName(TMacroParamEditType v) {
    return NameAt(kEditTypeNames, v);
}

// ---- TMacroParam

void TMacroParam::AfterConstruction() {
    TXOMObject::AfterConstruction();
    // Passed to each list as its item class, so AddObject yields further TMacroParam objects.
    const TClassInfo& item = TMacroParam::StaticClass();
    postFunctions_ = Construct<TMacroParamFunctions>("ParamPostFunctions", 0, this);
    // The last argument is the owner parameter, which GetOwnerParam later reads back from the
    // list. The new lists are empty, so constructing a parameter does not recurse.
    subParams_ = TMacroParams::CreateOwned(item, this, 0, "SubParams", this);
    customParams_ = TMacroParams::CreateOwned(item, this, 0, "CustomParams", this);
    arrayContent_ = TMacroParams::CreateOwned(item, this, 0, "ArrayContent", this);
    validValues_ = TMacroParams::CreateOwned(item, this, 0, "ValidValues", this);
    qualifiers_ = TMacroParams::CreateOwned(item, this, 0, "Qualifiers", this);
}

void TMacroParam::BeforeDestruction() {
    TXOMObject::BeforeDestruction();  // may refuse; the lists stay then
    FreeAndNil(subParams_);
    FreeAndNil(customParams_);
    FreeAndNil(arrayContent_);
    FreeAndNil(validValues_);
    FreeAndNil(qualifiers_);
    script_.clear();
    FreeAndNil(postFunctions_);
    FreeAndNil(conditionParam_);
}

void TMacroParam::SetIsCondition(bool v) {
    // Setting true again keeps the existing condition with its content; setting false discards it.
    // The condition starts as a copy of this parameter with its simple content cleared. CopyFrom
    // does not copy conditionParam_, so conditions do not nest here.
    if (v && !conditionParam_) {
        conditionParam_ = Construct<TMacroParam>();
        conditionParam_->CopyFrom(this);
        conditionParam_->paramContent_ = Variant::Null();
    } else if (!v) {
        FreeAndNil(conditionParam_);
    }
}

void TMacroParam::SetArrayRecursive(bool v) {
    if (v && !IsArrayParamType(paramType_)) {
        // Cleared before the throw, so a refused call leaves the flag off rather than at its
        // former value. Setting false is accepted for any type.
        arrayRecursive_ = false;
        throw EMacroParamError("Macro definition error: Only array typed params may be set as resursive.");
    }
    arrayRecursive_ = v;
}

// Looks where the parameter type keeps its value, so stale content in the other places does not
// count.
bool TMacroParam::IsEmpty() const {
    switch (paramType_) {
        case ptStructure:
            for (int i = 0; i < customParams_->Count(); ++i)
                if (!customParams_->GetItem(i)->IsEmpty()) return false;
            // A structure is empty when it has fields and all of them are empty; one without
            // fields reports false.
            return customParams_->Count() > 0;
        case ptSequence:
        case ptBag:
            // For these two types the number of elements decides: a single empty element already
            // makes the array non-empty. An alternative, below, looks into its elements instead.
            return arrayContent_->Count() == 0;
        case ptAlternative:
            for (int i = 0; i < arrayContent_->Count(); ++i)
                if (!arrayContent_->GetItem(i)->IsEmpty()) return false;
            return true;
        default:
            return paramContent_.IsNull();
    }
}

TMacroParam* TMacroParam::AddCustomParam(const std::string& name, const std::string& command,
                                         TMacroParamEditType editType, TMacroParamDataType dataType,
                                         TMacroParamType kind, const Variant& content) {
    // The new field gets this parameter's id_, so FindById with that id can match it as well as
    // its owner.
    return customParams_->AddParam(name, command, editType, dataType, id_, kind, content);
}

TMacroParam* TMacroParam::AddQualifier(const std::string& name, const std::string& command,
                                       TMacroParamEditType editType, TMacroParamDataType dataType, TMacroParamType kind,
                                       const Variant& content) {
    return qualifiers_->AddParam(name, command, editType, dataType, id_, kind, content);
}

TMacroParam* TMacroParam::AddValidValue(const std::string& name, const std::string& command, TMacroParamType kind,
                                        const Variant& content) {
    // A choice takes over the edit and data type of the parameter it belongs to, as well as its
    // id. Its name is the text to show and its content the value to store; ValueText makes that
    // translation.
    return validValues_->AddParam(name, command, editType_, dataType_, id_, kind, content);
}

TMacroParam* TMacroParam::AddLanguageQualifier() {
    TMacroParam* q = AddQualifier("Language", "xml:lang", etComboBox, dtString, ptVariable, "x-default");
    static const char* const kLanguages[][2] = {
        {"Default", "x-default"}, {"Danish", "da-dk"}, {"Dutch", "nl-nl"},   {"English", "en-uk"},
        {"Frensh", "fr-fr"},      {"German", "de-de"}, {"Italian", "it-it"}, {"Spanish", "es-es"},
    };
    // Each language becomes a choice with the label as name and the code as content, so a
    // qualifier holding "de-de" is displayed as "German".
    for (const auto& l : kLanguages) q->AddValidValue(l[0], "", ptConstant, l[1]);
    return q;
}

// Builds an element from the array's own definition and appends it. The element is in
// arrayContent_ before it is filled, which matters for the recursive case below.
TMacroParam* TMacroParam::AddArrayElement(const Variant& content) {
    if (!IsArrayParamType(paramType_)) {
        ShowVariantMessage("only array types can contain array elements", {mbOK}, mtInformation);
        return nullptr;
    }
    TMacroParam* e = arrayContent_->AddObject();
    e->AssignProps(this, true);  // the stored simple values; the lists have no setter
    // The copied properties must not leave the element sharing the identity of its array.
    e->RenewGUID();
    e->paramType_ = arrayElementParamType_;
    // etDefault means that no element edit type was set; the one copied from the array then stays.
    if (arrayElementEditType_ != etDefault) e->editType_ = arrayElementEditType_;
    TMacroParam* r = GetOwnerParam();
    // A recursive array without an owner parameter, such as one directly in a model's list, has no
    // structure to repeat and is treated like a plain array.
    if (!arrayRecursive_ || !r) {
        // In a plain array the fields, choices and qualifiers defined on the array serve as the
        // template for its elements.
        e->qualifiers_->CopyItemsFrom(qualifiers_);
        e->customParams_->CopyItemsFrom(customParams_);
        e->validValues_->CopyItemsFrom(validValues_);
    } else {
        // A recursive array repeats the structure of the parameter it lies in, so labels nest to any depth.
        e->paramType_ = r->arrayElementParamType_;
        // Passing on the element type and the recursive flag of the owner lets the new element act
        // as owner for the arrays inside it. If r is a structure whose element type is
        // ptStructure, the element becomes a structure with the same fields, and an array among
        // them can repeat the step.
        e->arrayElementParamType_ = r->arrayElementParamType_;
        if (r->arrayElementEditType_ != etDefault) e->arrayElementEditType_ = r->arrayElementEditType_;
        e->arrayRecursive_ = r->arrayRecursive_;
        e->qualifiers_->CopyItemsFrom(r->qualifiers_);
        e->validValues_->CopyItemsFrom(r->validValues_);
        // AssignProps left the lists alone, but the element must end up with exactly the owner's
        // fields. They are copied by CopyDefinition rather than CopyItemsFrom, because the latter
        // would also copy array contents, and this array, itself one of those fields, already
        // contains the new element.
        e->customParams_->Clear();
        for (int i = 0; i < r->customParams_->Count(); ++i)
            e->customParams_->AddObject()->CopyDefinition(r->customParams_->GetItem(i));
    }
    // Set last, replacing the content that AssignProps brought over from the array.
    e->paramContent_ = content;
    return e;
}

// Copies what describes the parameter and leaves its own value, content and array elements as they
// are. The nested lists go through CopyItemsFrom, so fields inside a structure do arrive with
// their values.
void TMacroParam::CopyDefinition(const TMacroParam* source) {
    if (!source || source == this) return;
    // The copy shares the identity of its source; a caller that needs a distinct one calls
    // RenewGUID afterwards, as AddArrayElement does.
    SetGUID(source->GUID());
    paramName_ = source->paramName_;
    paramCommand_ = source->paramCommand_;
    paramType_ = source->paramType_;
    fixedCondition_ = source->fixedCondition_;
    id_ = source->id_;
    tag_ = source->tag_;
    dataType_ = source->dataType_;
    editType_ = source->editType_;
    description_ = source->description_;
    arrayElementParamType_ = source->arrayElementParamType_;
    arrayElementEditType_ = source->arrayElementEditType_;
    arrayRecursive_ = source->arrayRecursive_;
    customParams_->CopyItemsFrom(source->customParams_);
    validValues_->CopyItemsFrom(source->validValues_);
    qualifiers_->CopyItemsFrom(source->qualifiers_);
    script_ = source->script_;
    // Sub-parameters are not part of the copied definition, and former ones would belong to the
    // old one, so the list ends up empty.
    subParams_->Clear();
}

// A deep copy: the array elements are recreated as new objects, each through CopyFrom again.
void TMacroParam::CopyFrom(const TMacroParam* source) {
    if (!source || source == this) return;
    CopyDefinition(source);
    paramValue_ = source->paramValue_;
    paramContent_ = source->paramContent_;
    arrayContent_->CopyItemsFrom(source->arrayContent_);
}

// Takes over values while names, edit types and choices of this parameter stay. Values from a
// source without type information, such as plain strings, are converted to the data type declared
// here.
void TMacroParam::AssignValues(const TMacroParam* source) {
    if (!source || source == this) return;
    // With equal shapes the type declared here wins. With different shapes the source's type is
    // adopted before the switch, which then selects the branch that matches the data.
    if (Shape(source->paramType_) != Shape(paramType_)) {
        paramType_ = source->paramType_;
        arrayElementParamType_ = source->arrayElementParamType_;
    }
    switch (paramType_) {
        case ptStructure:
            for (int i = 0; i < source->customParams_->Count(); ++i) {
                const TMacroParam* field = source->customParams_->GetItem(i);
                // Fields are paired by command, not by position or name. A source field without a
                // counterpart, or with an empty command, is appended as a full copy; a field that
                // the source lacks keeps its present value.
                if (TMacroParam* own = customParams_->FindByCommand(field->ParamCommand(), false))
                    own->AssignValues(field);
                else
                    customParams_->AddObject()->CopyFrom(field);
            }
            return;
        case ptSequence:
        case ptBag:
        case ptAlternative:
            // Elements are replaced, not merged. Each new one first gets its definition from
            // AddArrayElement and then its value by recursion, so the conversions below also apply
            // inside arrays.
            arrayContent_->Clear();
            for (int i = 0; i < source->arrayContent_->Count(); ++i)
                if (TMacroParam* e = AddArrayElement(Variant::Null()))
                    e->AssignValues(source->arrayContent_->GetItem(i));
            return;
        default:
            // Conversion depends on dataType_ of this parameter, and just for strings: a source
            // that already holds a number or date is taken over unchanged, as is a string for any
            // other data type.
            if (source->paramContent_.IsString() && dataType_ == dtFloat)
                paramContent_ = XMPToFloat(source->paramContent_.StringRef());
            else if (source->paramContent_.IsString() && dataType_ == dtDateTime)
                paramContent_ = Variant::FromDateTime(XMPToDateTime(source->paramContent_.StringRef()));
            else
                paramContent_ = source->paramContent_;
    }
}

// Gives null when the parameter is in no TMacroParams list, or in one created without an owner
// parameter, such as the Params list of a model.
TMacroParam* TMacroParam::GetOwnerParam() const {
    auto* list = dynamic_cast<TMacroParams*>(Collection());
    return list ? list->OwnerParam() : nullptr;
}

std::string TMacroParam::GetDisplayText() const {
    try {
        // A value that cannot be converted to its data type gives an empty text instead of an
        // exception, so one bad value does not stop a whole list from being shown.
        return ValueText(false);
    } catch (const std::exception&) {
        return {};
    }
}

std::string TMacroParam::GetSortText() const {
    try {
        return ValueText(true);
    } catch (const std::exception&) {
        return {};
    }
}

// Builds both the display and the sort text. Errors pass through to GetDisplayText or GetSortText.
// A structure calls ValueText on its fields directly, so one failing field blanks the whole
// structure, whereas a list asks for each item's GetDisplayText and loses just that item's part.
std::string TMacroParam::ValueText(bool forSort) const {
    auto text = [forSort](const TMacroParam* p) { return forSort ? p->ValueText(true) : p->ValueText(false); };
    switch (paramType_) {
        case ptStructure: {
            // Two fields with the texts a and b give "[a,b]".
            std::string out = "[";
            for (int i = 0; i < customParams_->Count(); ++i) {
                if (i) out += ",";
                out += text(customParams_->GetItem(i));
            }
            return out + "]";
        }
        case ptSequence:
        case ptBag:
            // Arrays use the display text of their elements even when sorting, so numbers inside
            // them are not padded.
            return arrayContent_->GetDisplayText();
        case ptAlternative:
            // The content of the array's first qualifier picks the element to show. If that is
            // "de-de", the element having a qualifier with this content is used; without a match
            // the first element stands in.
            if (qualifiers_->Count() > 0 && arrayContent_->Count() > 0) {
                const TMacroParam* e = arrayContent_->FindByQualifier(qualifiers_->GetItem(0)->ParamContent(), true);
                return text(e ? e : arrayContent_->GetItem(0));
            }
            return arrayContent_->GetDisplayText();
        default:
            break;
    }
    // A known choice is represented by its name, in sort texts too. This comes before the data
    // type is looked at, so a choice's name is neither padded nor formatted as a date.
    if (validValues_->Count() > 0)
        if (const TMacroParam* choice = validValues_->FindByContent(paramContent_, true)) return choice->ParamName();
    const bool null = paramContent_.IsEmptyOrNull();
    switch (dataType_) {
        case dtInteger:
        case dtFloat: {
            // A missing number reads as "0". For sorting the text is padded with zeros to 12
            // characters.
            std::string s = null ? "0" : VarToStr(paramContent_);
            return forSort ? PadString(s, U'0', 12, false) : s;
        }
        case dtDate:
        case dtDateTime:
        case dtTime: {
            // A date the file did not give is no date, not 30 December 1899.
            if (null) return {};
            const TDateTime v = paramContent_.AsDateTime();
            if (forSort) {
                // Indexed by the distance from dtDate, so dtDate, dtDateTime and dtTime must stay
                // consecutive and in this order. A date and time of 5 March 2024, 14:07:09 gives
                // "20240305 14:07:09:000"; the date alone ends in "00:00:00:000" and the time
                // alone begins with "00000000", so the three forms have the same width.
                static const char* const kSort[] = {"yyyymmdd '00:00:00:000'", "yyyymmdd hh':'nn':'ss':'zzz",
                                                    "'00000000' hh':'nn':'ss':'zzz"};
                return FormatDateTime(kSort[dataType_ - dtDate], v);
            }
            return dataType_ == dtDate ? DateToStr(v) : dataType_ == dtDateTime ? DateTimeToStr(v) : TimeToStr(v);
        }
        case dtBoolean:
            // A missing value counts as "No"; the null test must come first so that AsBoolean is
            // not asked to convert it.
            return !null && paramContent_.AsBoolean() ? "Yes" : "No";
        default:
            return VarToStr(paramContent_);
    }
}

// ---- TMacroParams

TMacroParams* TMacroParams::CreateOwned(const TClassInfo& itemClass, TPersistent* owner, int flags, std::string name,
                                        TMacroParam* ownerParam) {
    return Construct<TMacroParams>(itemClass, std::move(name), flags, owner, ownerParam);
}

// Goes through the setters of the new item, and the id is the one the caller hands in, not one
// taken from the list's owner.
TMacroParam* TMacroParams::AddParam(const std::string& name, const std::string& command, TMacroParamEditType editType,
                                    TMacroParamDataType dataType, const std::string& id, TMacroParamType kind,
                                    const Variant& content) {
    TMacroParam* p = AddObject();
    p->SetParamName(name);
    p->SetParamCommand(command);
    p->SetEditType(editType);
    p->SetDataType(dataType);
    p->SetId(id);
    p->SetParamType(kind);
    p->SetParamContent(content);
    return p;
}

namespace {

// Whether text lower-cased equals lowered; ASCII texts are compared in place (look-ups run per property read).
bool SameLowered(const std::string& text, const std::string& lowered) {
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Checked before the sizes are compared, because lower-casing text outside ASCII can change
    // its length in bytes.
    if (!ascii) return AnsiLowerCase(text) == lowered;
    if (text.size() != lowered.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != lowered[i]) return false;
    }
    return true;
}

// Searches depth first: a parameter itself, then its sub-parameters, then its fields. The first
// hit in that order wins when a command occurs more than once.
TMacroParam* FindCommandIn(const TMacroParams* list, const std::string& lowered, bool recursive) {
    for (int i = 0; i < list->Count(); ++i) {
        TMacroParam* p = list->GetItem(i);
        if (SameLowered(p->ParamCommand(), lowered)) return p;
        if (recursive)
            if (TMacroParam* found = FindCommandIn(p->SubParams(), lowered, recursive)) return found;
        // Fields are searched even when recursive is false; the flag governs sub-parameters alone.
        // A field of a structure is therefore found from the list that holds the structure.
        if (TMacroParam* found = FindCommandIn(p->CustomParams(), lowered, recursive)) return found;
    }
    return nullptr;
}

// Unlike FindCommandIn, this descends into sub-parameters and not into the fields of a structure,
// so searches by content, id or qualifier do not see those fields.
template <class Match>
TMacroParam* FindWithSubParams(const TMacroParams* list, bool recursive, const Match& match) {
    for (int i = 0; i < list->Count(); ++i) {
        TMacroParam* p = list->GetItem(i);
        if (match(p)) return p;
        if (recursive)
            if (TMacroParam* found = FindWithSubParams(p->SubParams(), recursive, match)) return found;
    }
    return nullptr;
}

}  // namespace

TMacroParam* TMacroParams::FindByCommand(const std::string& command, bool recursive) const {
    if (command.empty()) return nullptr;
    // The command is lower-cased once here rather than at every comparison. The result points into
    // the list and is still owned by it.
    return FindCommandIn(this, AnsiLowerCase(command), recursive);
}

TMacroParam* TMacroParams::FindByContent(const Variant& value, bool recursive) const {
    // A null value is not looked up, so parameters without content cannot be returned as a match
    // for it.
    if (value.IsNull()) return nullptr;
    return FindWithSubParams(this, recursive,
                             [&](const TMacroParam* p) { return VarSameValue(p->ParamContent(), value); });
}

TMacroParam* TMacroParams::FindById(const std::string& id, bool recursive) const {
    if (id.empty()) return nullptr;
    const std::string lowered = AnsiLowerCase(id);
    return FindWithSubParams(this, recursive, [&](const TMacroParam* p) { return SameLowered(p->Id(), lowered); });
}

TMacroParam* TMacroParams::FindByQualifier(const Variant& value, bool recursive) const {
    if (value.IsNull()) return nullptr;
    // The match tests the qualifiers, but the result is the parameter that carries the qualifier.
    // The recursive flag also applies to the search within the qualifiers.
    return FindWithSubParams(this, recursive,
                             [&](const TMacroParam* p) { return p->Qualifiers()->FindByContent(value, recursive); });
}

// Joins the item texts with commas. An item whose text is empty still keeps its place: a, nothing
// and c give "a,,c".
std::string TMacroParams::GetDisplayText() const {
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        if (i) out += ",";
        out += GetItem(i)->GetDisplayText();
    }
    return out;
}

// Replaces the content by deep copies, which carry the GUIDs of their sources because CopyFrom
// goes through CopyDefinition. A null source just empties the list, so pointers to former items
// are invalid after the call in any case.
void TMacroParams::CopyItemsFrom(const TMacroParams* source) {
    Clear();
    if (!source || source == this) return;
    for (int i = 0; i < source->Count(); ++i) AddObject()->CopyFrom(source->GetItem(i));
}

// ---- the model

void TMacroParamModel::AfterConstruction() {
    TXOMModel::AfterConstruction();
    // The final nullptr is the owner parameter: for items at the top of a model GetOwnerParam
    // gives null, which ends the upward step of recursive arrays.
    CreateClassOnce(Params, TMacroParam::StaticClass(), "Params", 0, this, nullptr);
    CreateClassOnce(Functions, "Functions", 0, this);
    modelName_ = _("My Workflow");
}

// ---- class descriptors

const TClassInfo& TMacroParam::StaticClass() {
    using P = TMacroParam;
    // Built once, on the first call. Passing the base's StaticClass() makes the base descriptor
    // exist before this one. A property with nullptr as setter cannot be assigned, so AssignProps
    // leaves the lists alone and AddArrayElement copies them itself.
    static const TClassInfo& info =
        TClassBuilder<P>("TMacroParam", &TXOMObject::StaticClass())
            .Str("ParamName", &P::ParamName, &P::SetParamName)
            .Str("ParamCommand", &P::ParamCommand, &P::SetParamCommand)
            .Var("ParamValue", &P::ParamValue, &P::SetParamValue)
            .Enum<TMacroParamType>("ParamType", kParamType, &P::ParamType, &P::SetParamType)
            .Var("ParamContent", &P::ParamContent, &P::SetParamContent)
            .Str("Id", &P::Id, &P::SetId)
            .Int("Tag", &P::Tag, &P::SetTag)
            .Enum<TMacroParamDataType>("DataType", kDataType, &P::DataType, &P::SetDataType)
            .Enum<TMacroParamEditType>("EditType", kEditType, &P::EditType, &P::SetEditType)
            .Bool("IsCondition", &P::IsCondition, &P::SetIsCondition)
            .Bool("IsEmpty", &P::IsEmpty, nullptr)
            .Stored(false)
            // Declared by its base: the descriptor cannot name the class it is building.
            .Obj<TXOMObject>("ConditionParam", &P::ConditionParam, nullptr, true)
            .Bool("FixedCondition", &P::FixedCondition, &P::SetFixedCondition)
            .Enum<TMacroParamConditionType>("ConditionType", kConditionType, &P::ConditionType, &P::SetConditionType)
            .Str("Description", &P::Description, &P::SetDescription)
            .Bool("AllowConditional", &P::AllowConditional, &P::SetAllowConditional)
            .Enum<TMacroParamType>("ArrayElementParamType", kParamType, &P::ArrayElementParamType,
                                   &P::SetArrayElementParamType)
            .Enum<TMacroParamEditType>("ArrayElementEditType", kEditType, &P::ArrayElementEditType,
                                       &P::SetArrayElementEditType)
            .Bool("ArrayRecursive", &P::ArrayRecursive, &P::SetArrayRecursive)
            .Obj<TMacroParamFunctions>("ParamPostFunctions", &P::ParamPostFunctions, nullptr, true)
            .Obj<TMacroParams>("SubParams", &P::SubParams, nullptr, true)
            .Obj<TMacroParams>("CustomParams", &P::CustomParams, nullptr, true)
            .Obj<TMacroParams>("ArrayContent", &P::ArrayContent, nullptr, true)
            .Obj<TMacroParams>("ValidValues", &P::ValidValues, nullptr, true)
            .Obj<TMacroParams>("Qualifiers", &P::Qualifiers, nullptr, true)
            .Strings("Script", &P::Script, &P::SetScript)
            .Register();
    return info;
}

const TClassInfo& TMacroParams::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TMacroParams>("TMacroParams", &TXOMClass::StaticClass()).Register();
    return info;
}

const TClassInfo& TMacroParamFunction::StaticClass() {
    using F = TMacroParamFunction;
    static const TClassInfo& info = TClassBuilder<F>("TMacroParamFunction", &TXOMObject::StaticClass())
                                        .Str("FunctionName", &F::FunctionName, &F::SetFunctionName)
                                        .Var("Parameters", &F::Parameters, &F::SetParameters)
                                        .Strings("Script", &F::Script, &F::SetScript)
                                        .Register();
    return info;
}

const TClassInfo& TMacroParamFunctions::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TMacroParamFunctions>("TMacroParamFunctions", &TXOMClass::StaticClass()).Register();
    return info;
}

const TClassInfo& TMacroParamModel::StaticClass() {
    using M = TMacroParamModel;
    // Params and Functions are read-only object properties: their items can change, but the lists
    // themselves are created in AfterConstruction and not replaced through the descriptor.
    static const TClassInfo& info = TClassBuilder<M>("TMacroParamModel", &TXOMModel::StaticClass())
                                        .Str("ModelName", &M::ModelName, &M::SetModelName)
                                        .Obj<TMacroParams>(
                                            "Params", [](const M& m) { return m.Params; }, nullptr, true)
                                        .Obj<TMacroParamFunctions>(
                                            "Functions", [](const M& m) { return m.Functions; }, nullptr, true)
                                        .Register();
    return info;
}

}  // namespace vx
