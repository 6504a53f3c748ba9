#pragma once
// The parameter model: a tree of typed, described values. The XMP schema catalogue describes every known
// property with it, every XMP packet holds its values in it, and macro workflows store their parameters in
// it (conditions, post functions and scripts are kept and copied, never evaluated here).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/xom_model.h"

namespace vx {

enum TMacroParamType : uint8_t {
    ptNone,
    ptGroup,
    ptConstant,
    ptVariable,
    ptStructure,
    ptSequence,
    ptBag,
    ptAlternative,
    ptScript,
};

enum TMacroParamDataType : uint8_t { dtUnknown, dtString, dtInteger, dtFloat, dtDate, dtDateTime, dtTime, dtBoolean };

enum TMacroParamEditType : uint8_t {
    etDefault,
    etEdit,
    etLabel,
    etMemo,
    etCommaText,
    etURL,
    etURI,
    etComboBox,
    etComboBoxText,
    etSpin,
    etFloatSpin,
    etDate,
    etTime,
    etDateTime,
    etPassword,
    etRational,
    etCheckBox,
};

enum TMacroParamConditionType : uint8_t { ctPositive, ctNegative };

const TEnumType& MacroParamTypeType();
const TEnumType& MacroParamDataTypeType();
const TEnumType& MacroParamEditTypeType();
const TEnumType& MacroParamConditionTypeType();

// The names parameter editors show for each value ("" outside the range).
const std::string& MacroParamTypeName(TMacroParamType value);
const std::string& MacroParamDataTypeName(TMacroParamDataType value);
const std::string& MacroParamEditTypeName(TMacroParamEditType value);

inline bool IsArrayParamType(TMacroParamType t) {
    return t == ptSequence || t == ptBag || t == ptAlternative;
}

class TMacroParams;
class TMacroParamFunctions;

class TMacroParam : public TXOMObject {
public:
    VX_CLASS_INFO()
    TMacroParam() = default;

    void AfterConstruction() override;
    void BeforeDestruction() override;

    const std::string& ParamName() const { return paramName_; }
    void SetParamName(const std::string& v) { paramName_ = v; }
    const std::string& ParamCommand() const { return paramCommand_; }
    void SetParamCommand(const std::string& v) { paramCommand_ = v; }
    const Variant& ParamValue() const { return paramValue_; }
    void SetParamValue(const Variant& v) { paramValue_ = v; }
    TMacroParamType ParamType() const { return paramType_; }
    void SetParamType(TMacroParamType v) { paramType_ = v; }
    const Variant& ParamContent() const { return paramContent_; }
    void SetParamContent(const Variant& v) { paramContent_ = v; }
    const std::string& Id() const { return id_; }
    void SetId(const std::string& v) { id_ = v; }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }
    TMacroParamDataType DataType() const { return dataType_; }
    void SetDataType(TMacroParamDataType v) { dataType_ = v; }
    TMacroParamEditType EditType() const { return editType_; }
    void SetEditType(TMacroParamEditType v) { editType_ = v; }
    // Whether a condition parameter is attached; switching it on attaches a copy of this parameter with
    // Null content, switching it off frees it.
    bool IsCondition() const { return conditionParam_ != nullptr; }
    void SetIsCondition(bool v);
    bool IsEmpty() const;
    TMacroParam* ConditionParam() const { return conditionParam_; }
    bool FixedCondition() const { return fixedCondition_; }
    void SetFixedCondition(bool v) { fixedCondition_ = v; }
    TMacroParamConditionType ConditionType() const { return conditionType_; }
    void SetConditionType(TMacroParamConditionType v) { conditionType_ = v; }
    const std::string& Description() const { return description_; }
    void SetDescription(const std::string& v) { description_ = v; }
    bool AllowConditional() const { return allowConditional_; }
    void SetAllowConditional(bool v) { allowConditional_ = v; }
    TMacroParamType ArrayElementParamType() const { return arrayElementParamType_; }
    void SetArrayElementParamType(TMacroParamType v) { arrayElementParamType_ = v; }
    TMacroParamEditType ArrayElementEditType() const { return arrayElementEditType_; }
    void SetArrayElementEditType(TMacroParamEditType v) { arrayElementEditType_ = v; }
    bool ArrayRecursive() const { return arrayRecursive_; }
    // EMacroParamError (and the flag stays off) when the kind is no array kind.
    void SetArrayRecursive(bool v);
    TMacroParamFunctions* ParamPostFunctions() const { return postFunctions_; }
    TMacroParams* SubParams() const { return subParams_; }
    TMacroParams* CustomParams() const { return customParams_; }
    TMacroParams* ArrayContent() const { return arrayContent_; }
    TMacroParams* ValidValues() const { return validValues_; }
    TMacroParams* Qualifiers() const { return qualifiers_; }
    const std::vector<std::string>& Script() const { return script_; }
    void SetScript(const std::vector<std::string>& v) { script_ = v; }

    TMacroParam* AddCustomParam(const std::string& name, const std::string& command, TMacroParamEditType editType,
                                TMacroParamDataType dataType, TMacroParamType kind, const Variant& content);
    TMacroParam* AddQualifier(const std::string& name, const std::string& command, TMacroParamEditType editType,
                              TMacroParamDataType dataType, TMacroParamType kind, const Variant& content);
    TMacroParam* AddValidValue(const std::string& name, const std::string& command, TMacroParamType kind,
                               const Variant& content);
    TMacroParam* AddLanguageQualifier();
    // A new element of an array kind; for any other kind an information box and nothing.
    TMacroParam* AddArrayElement(const Variant& content);

    void CopyDefinition(const TMacroParam* source);
    void CopyFrom(const TMacroParam* source);
    // Copies the value tree; a text for a float raises EConvertError.
    void AssignValues(const TMacroParam* source);
    TMacroParam* GetOwnerParam() const;
    std::string GetDisplayText() const;
    std::string GetSortText() const;

private:
    std::string ValueText(bool forSort) const;

    std::string paramName_;
    std::string paramCommand_;
    Variant paramValue_ = Variant::Null();
    TMacroParamType paramType_ = ptVariable;
    Variant paramContent_ = Variant::Null();
    std::string id_;
    int tag_ = 0;
    TMacroParamDataType dataType_ = dtString;
    TMacroParamEditType editType_ = etDefault;
    TMacroParam* conditionParam_ = nullptr;
    bool fixedCondition_ = false;
    TMacroParamConditionType conditionType_ = ctPositive;
    std::string description_;
    bool allowConditional_ = false;
    TMacroParamType arrayElementParamType_ = ptVariable;
    TMacroParamEditType arrayElementEditType_ = etDefault;
    bool arrayRecursive_ = false;
    TMacroParamFunctions* postFunctions_ = nullptr;
    TMacroParams* subParams_ = nullptr;
    TMacroParams* customParams_ = nullptr;
    TMacroParams* arrayContent_ = nullptr;
    TMacroParams* validValues_ = nullptr;
    TMacroParams* qualifiers_ = nullptr;
    std::vector<std::string> script_;
};

VX_DECLARE_EXCEPTION(EMacroParamError, Exception);

class TMacroParams : public TXOMClassOf<TMacroParam> {
public:
    VX_CLASS_INFO()
    TMacroParams(const TClassInfo& itemClass, std::string name, int flags, TPersistent* owner,
                 TMacroParam* ownerParam = nullptr)
        : TXOMClassOf<TMacroParam>(itemClass, std::move(name), flags, owner), ownerParam_(ownerParam) {}
    static TMacroParams* CreateOwned(const TClassInfo& itemClass, TPersistent* owner, int flags, std::string name,
                                     TMacroParam* ownerParam);

    // The parameter whose list this is; nullptr for a model's top list.
    TMacroParam* OwnerParam() const { return ownerParam_; }

    TMacroParam* AddParam(const std::string& name, const std::string& command, TMacroParamEditType editType,
                          TMacroParamDataType dataType, const std::string& id, TMacroParamType kind,
                          const Variant& content);
    // Equal commands ignoring case; each parameter, then (recursive) its SubParams, then its CustomParams.
    TMacroParam* FindByCommand(const std::string& command, bool recursive) const;
    TMacroParam* FindByContent(const Variant& value, bool recursive) const;
    TMacroParam* FindById(const std::string& id, bool recursive) const;
    TMacroParam* FindByQualifier(const Variant& value, bool recursive) const;
    std::string GetDisplayText() const;
    // Frees the items and fills the list with copies of the source's (CopyFrom).
    void CopyItemsFrom(const TMacroParams* source);

private:
    TMacroParam* ownerParam_;
};

class TMacroParamFunction : public TXOMObject {
public:
    VX_CLASS_INFO()
    const std::string& FunctionName() const { return functionName_; }
    void SetFunctionName(const std::string& v) { functionName_ = v; }
    const Variant& Parameters() const { return parameters_; }
    void SetParameters(const Variant& v) { parameters_ = v; }
    const std::vector<std::string>& Script() const { return script_; }
    void SetScript(const std::vector<std::string>& v) { script_ = v; }

private:
    std::string functionName_;
    Variant parameters_ = Variant::Null();
    std::vector<std::string> script_;
};

class TMacroParamFunctions : public TXOMClassOf<TMacroParamFunction> {
public:
    VX_CLASS_INFO()
    TMacroParamFunctions(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TMacroParamFunction>(TMacroParamFunction::StaticClass(), std::move(name), flags, owner) {}
};

class TMacroParamModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit TMacroParamModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
    void AfterConstruction() override;

    const std::string& ModelName() const { return modelName_; }
    void SetModelName(const std::string& v) { modelName_ = v; }
    TMacroParams* Params = nullptr;
    TMacroParamFunctions* Functions = nullptr;

    TMacroParam* FindByCommand(const std::string& command, bool recursive) const {
        return Params->FindByCommand(command, recursive);
    }
    TMacroParam* FindByContent(const Variant& value, bool recursive) const {
        return Params->FindByContent(value, recursive);
    }
    TMacroParam* FindById(const std::string& id, bool recursive) const { return Params->FindById(id, recursive); }

private:
    std::string modelName_;
};

// Number and date-time texts of XMP values.
// "+#0.##;-#0.##" with "." as the decimal point whatever the locale.
std::string FloatToXMP(double value);
// EConvertError for a text that is not a number.
double XMPToFloat(const std::string& text);
// The local offset from UTC in effect at that local date-time, summer time and minutes included: "+02:00".
std::string GetTimeZoneSuffix(TDateTime when);
std::string GetTimeZoneSuffix();  // now
// "yyyy-mm-ddThh:nn:ss[.zzz]" and the offset in effect then.
std::string DateTimeToXMP(TDateTime value);
// XMP, EXIF and IPTC date-time texts to local time; a zone given in the text is converted to the local time
// of that instant, a text without one stays as it is. Never raises: what cannot be read gives 0.
TDateTime XMPToDateTime(const std::string& text);
// The same, false when the text names no date or holds a time that cannot be read.
bool TryXMPToDateTime(const std::string& text, TDateTime& result);

}  // namespace vx
