#pragma once
// The property engine: the process-wide registry of property descriptors. Every data type gets one
// descriptor per published property on its first instance, plus those it adds or refines through DefineProp.
// Values are read and written generically as Variants; object references stay typed pointers (no text or
// number ever becomes an object).
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/om.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/variant.h"

namespace vx {

// Type codes of descriptors (one byte); DefineProp may give another code than the kind's.
enum TPropTypeCode : uint8_t {
    ptcUnknown = 0,
    ptcText = 2,
    ptcInteger = 3,
    ptcBoolText = 4,  // a text holding "1"/"0", shown as "True"/"False"
    ptcFloat = 5,
    ptcDate = 6,
    ptcDateTime = 7,
    ptcTime = 8,
    ptcDuration = 9,
    ptcSet = 10,
    ptcObject = 11,
    ptcChar = 12,
    ptcRecord = 13,
    ptcArray = 14,
    ptcEnum = 15,
    ptcMethod = 16,
    ptcVariant = 18,
    ptcInterface = 19,
    ptcStringList = 20,
    ptcBoolean = 21,
    ptcLinked1 = 23,
    ptcLinked2 = 24,
    ptcLinked3 = 25,
    ptcRelationList = 26,
};

// A set of type codes below 32, as a bit mask.
using TTypeCodes = uint32_t;
inline TTypeCodes TypeCodes(std::initializer_list<int> codes) {
    TTypeCodes m = 0;
    for (int c : codes)
        if (c >= 0 && c < 32) m |= TTypeCodes{1} << c;
    return m;
}
inline constexpr TTypeCodes kAllTypeCodes = 0xFFFFFFFFu;

uint8_t BaseTypeOfKind(TTypeKind kind);

class TSubstitute : public TOMObject {
public:
    VX_CLASS_INFO()
    Variant Value;
    Variant Display;
    void AssignFrom(const TPersistent* source) override;
};

class TSubstitutes : public TOMClass {
public:
    VX_CLASS_INFO()
    explicit TSubstitutes(TPersistent* owner = nullptr)
        : TOMClass(TSubstitute::StaticClass(), "Substitutes", 0, owner) {}
    TSubstitute* GetItem(int index) const override { return static_cast<TSubstitute*>(TOMClass::GetItem(index)); }
    // The first substitution whose value (display) has the same text, case-sensitive.
    virtual TSubstitute* FindByValue(const Variant& value) const;
    virtual TSubstitute* FindByDisplay(const Variant& value) const;
    // Follows a chain of substitutions for at most five steps.
    virtual Variant ValueToDisplay(const Variant& value) const;
    virtual Variant DisplayToValue(const Variant& value) const;
};

// Allowed values of a descriptor: adding a text already present adds nothing and returns -1.
class TOptionList : public TStringList {
public:
    int Add(const std::string& value) override;
    bool Flag = true;
};

class TOMProp : public TOMObject {
public:
    VX_CLASS_INFO()
    TOMProp();
    ~TOMProp() override;

    const TClassInfo* OwnerClass = nullptr;
    const TPropInfo* Info = nullptr;  // the published property described, or none (display and commands only)
    TTypeKind Kind = TTypeKind::tkUnknown;
    bool HasNoSetter = false;
    std::vector<std::string> EnumNames;
    uint8_t BaseType = 0;
    std::string Caption;
    bool Stored = true;
    Variant DefaultValue;  // empty: unassigned
    double MaxLength = 0;
    double MinLength = 0;
    bool Visible = true;
    bool InText = false;
    uint8_t TypeCode = 0;
    bool ReadOnly = false;
    TSubstitutes* Substitutes = nullptr;
    TOptionList Options;
    bool Required = false;
    Variant MinValue = Variant(0);
    Variant MaxValue = Variant(-1);

    void AssignFrom(const TPersistent* source) override;
    virtual void SetKind(TTypeKind kind);
    virtual void SetReadOnly(bool value) { ReadOnly = HasNoSetter ? true : value; }
    virtual void SetOptionsFlag(bool value) { Options.Flag = value; }
    virtual TOMProp* GetBaseProp() const;
    virtual TTypeKind GetKind() const { return Kind; }
    virtual bool GetOptionsFlag() const { return Options.Flag; }
    virtual bool IsBaseProp() const;
    // Rule checks; each failing rule overwrites the message, so the last failing rule's text remains.
    virtual bool ValidatePropValue(const TObject* obj, std::string& message) const;
    virtual TMethod GetMethodValue(const TObject* obj) const;
    virtual void SetMethodValue(TObject* obj, const TMethod& handler) const;
    virtual void ApplyDefault(TObject* obj) const;
    virtual bool ValidateValue(const TObject* obj, std::string& message) const;

    bool IsObjectValued() const { return Kind == TTypeKind::tkClass; }
    bool IsBoolean() const;
};

class TOMProps : public TOMClass {
public:
    VX_CLASS_INFO()
    explicit TOMProps(std::string name, TPersistent* owner = nullptr)
        : TOMClass(TOMProp::StaticClass(), std::move(name), 0, owner) {}

    TOMProp* GetItem(int index) const override { return static_cast<TOMProp*>(TOMClass::GetItem(index)); }
    virtual int CountProps(const TClassInfo& type) const;
    virtual TOMProp* GetPropAt(const TClassInfo& type, int index) const;
    // True on the type's first registration when it has published properties.
    virtual bool RegisterClassProps(const TObject& instance, bool storedOnly);
    virtual TOMProp* FindProp(const TClassInfo& type, const std::string& name) const;
    virtual bool IsRegistered(const TClassInfo& type) const;

    // Descriptors of one type in registry order.
    const std::vector<TOMProp*>& PropsOf(const TClassInfo& type) const;
    TOMProp* AddDescriptor(const TClassInfo& type, const std::string& name);
    void MarkRegistered(const TClassInfo& type);

private:
    std::vector<const TClassInfo*> registered_;
    std::map<const TClassInfo*, std::vector<TOMProp*>> byType_;
};

std::recursive_mutex& PropEngineLock();
TOMProps& PropertiesCollection();
TOMProps& OMProps();

using TPropList = std::vector<const TOMProp*>;

class TPropEngine {
public:
    virtual ~TPropEngine() = default;
    virtual void CollectProps(const TObject& owner, TPropList& dest, TTypeCodes codes, bool storedOnly);
    virtual TOMProp* FindPropOf(const TObject& instance, const std::string& name);
    virtual TOMProp* DefineProp(const TObject& owner, const std::string& name, uint8_t typeCode);
    virtual TOMProp* FindProp(const TClassInfo& type, const std::string& name);
    virtual int CountProps(const TClassInfo& type);
};

TPropEngine& PropEngine();

// Values through descriptors. A descriptor without a published property raises EPropertyError.
Variant GetPropVariant(const TOMProp* prop, const TObject* obj);
std::string GetPropText(const TOMProp* prop, const TObject* obj);
std::string GetDisplayText(const TOMProp* prop, const TObject* obj);
// Writes a value (mapped back through the substitutions) and marks the object changed. Object-valued
// properties take no Variant other than empty (which clears a reference); use SetPropObject.
void SetPropVariant(const TOMProp* prop, TObject* sender, TObject* obj, const Variant& value);
// Object-valued properties: codes 23 to 25 and references take the object itself; an owned persistent
// sub-object takes a copy (Assign), so two objects never own one sub-object.
void SetPropObject(const TOMProp* prop, TObject* sender, TObject* obj, TObject* value);
TObject* GetPropObject(const TOMProp* prop, const TObject* obj);
void AddSubstitute(TOMProp* prop, const Variant& value, const Variant& display);
void AddOption(TOMProp* prop, const std::string& text);
std::string ObjectToText(const TClassInfo& type, const TObject* instance, const std::string& textForNothing);

// Unit bits of FormatPeriod.
enum TPeriodUnit : int {
    puYears = 1,
    puMonths = 2,
    puDays = 4,
    puHours = 8,
    puMinutes = 16,
    puSeconds = 32,
    puMilliseconds = 64,
};
std::string FormatPeriod(int units, bool skipZero, bool shortNames, double value);

// The unit's unused helper: a copy of the first value when the condition holds, else of the second.
inline Variant VarIif(bool condition, const Variant& ifTrue, const Variant& ifFalse) {
    return condition ? ifTrue : ifFalse;
}

}  // namespace vx
