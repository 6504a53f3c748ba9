#pragma once
// Run-time type information for the data classes: one static class descriptor per class, holding its
// published properties in declaration order with typed getters and setters. Data classes build theirs once
// through TClassBuilder; generic access, the property engine and the component streams read only these.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/variant.h"

namespace vx {

class TObject;
class TCollection;
class TComponent;

// Numbering of the platform's type kinds; the property engine derives its type codes from them.
enum class TTypeKind : uint8_t {
    tkUnknown = 0,
    tkInteger = 1,
    tkChar = 2,
    tkEnumeration = 3,
    tkFloat = 4,
    tkString = 5,
    tkSet = 6,
    tkClass = 7,
    tkMethod = 8,
    tkWChar = 9,
    tkLString = 10,
    tkWString = 11,
    tkVariant = 12,
    tkArray = 13,
    tkRecord = 14,
    tkInterface = 15,
    tkInt64 = 16,
    tkDynArray = 17,
};

// Size and signedness of an ordinal property's storage (what an integer write is truncated to).
enum class TOrdType : uint8_t { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };

// Float subtypes: generic access gives a TDateTime as a date Variant (streams write both as extended).
enum class TFloatType : uint8_t { ftDouble, ftDateTime };

// An enumeration type, also the element type of a set. Names in ordinal order.
struct TEnumType {
    std::string name;
    std::vector<std::string> names;

    // Ordinal of a name compared without regard to case, or -1.
    int IndexOf(const std::string& ident) const;
    const std::string& NameOf(int64_t ordinal) const;  // "" outside the range
    bool IsBoolean() const { return names.size() == 2 && names[0] == "False" && names[1] == "True"; }
};

// The Boolean type's names, in ordinal order as the platform has them.
const TEnumType& BooleanType();

// A method value: a code identity and the object it is bound to. Two are the same when both are.
struct TMethod {
    using Code = void (*)();
    Code code = nullptr;
    void* data = nullptr;
    bool Assigned() const { return code != nullptr; }
    friend bool operator==(const TMethod& a, const TMethod& b) { return a.code == b.code && a.data == b.data; }
};

class TClassInfo;

// One published property. Only the accessors matching its kind are set.
struct TPropInfo {
    std::string name;
    TTypeKind kind = TTypeKind::tkUnknown;
    const TEnumType* enumType = nullptr;  // enumeration, or the element type of a set
    TFloatType floatType = TFloatType::ftDouble;
    TOrdType ordType = TOrdType::otSLong;
    std::optional<int64_t> defaultOrd;           // declared default of an ordinal; none means always written
    std::function<bool(const TObject&)> stored;  // null: stored
    const TClassInfo* classType = nullptr;       // declared class of an object property
    bool owned = false;                          // owned sub-object (streamed by value) or a reference
    bool isStrings = false;                      // an owned string list, streamed as "<name>.Strings"
    const TClassInfo* declaredIn = nullptr;

    std::function<int64_t(const TObject&)> getOrd;
    std::function<void(TObject&, int64_t)> setOrd;
    std::function<double(const TObject&)> getFloat;
    std::function<void(TObject&, double)> setFloat;
    std::function<std::string(const TObject&)> getStr;
    std::function<void(TObject&, const std::string&)> setStr;
    std::function<TObject*(const TObject&)> getObj;
    std::function<void(TObject&, TObject*)> setObj;
    std::function<std::vector<std::string>(const TObject&)> getLines;
    std::function<void(TObject&, const std::vector<std::string>&)> setLines;
    std::function<Variant(const TObject&)> getVar;
    std::function<void(TObject&, const Variant&)> setVar;
    std::function<TMethod(const TObject&)> getMethod;
    std::function<void(TObject&, const TMethod&)> setMethod;

    bool HasSetter() const;
    bool IsStored(const TObject& instance) const { return !stored || stored(instance); }
    bool IsOrdinal() const;
};

// The descriptor of one class: streamed name, parent, own properties, factory.
class TClassInfo {
public:
    using Factory = std::function<TObject*(TObject* ownerOrCollection)>;

    TClassInfo(std::string name, const TClassInfo* parent);

    const std::string& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    const std::vector<const TPropInfo*>& Own() const { return ownView_; }
    // All published properties, the base class's first: the order of the component stream.
    const std::vector<const TPropInfo*>& All() const;
    // Case-insensitive, as the platform looks properties up.
    const TPropInfo* Find(const std::string& name) const;
    bool InheritsFrom(const TClassInfo& other) const;
    bool CanCreate() const { return static_cast<bool>(factory_); }
    // Constructs an instance (a collection item joins the given collection) and runs AfterConstruction.
    TObject* Create(TObject* ownerOrCollection = nullptr) const;

private:
    template <class T>
    friend class TClassBuilder;
    std::string name_;
    const TClassInfo* parent_;
    std::vector<std::unique_ptr<TPropInfo>> own_;
    std::vector<const TPropInfo*> ownView_;
    mutable std::vector<const TPropInfo*> all_;
    mutable bool allBuilt_ = false;
    Factory factory_;
};

// Registry of classes by streamed name (the platform's RegisterClass / FindClass).
void RegisterClassInfo(const TClassInfo& info);
const TClassInfo* FindClassInfo(const std::string& name);

}  // namespace vx
