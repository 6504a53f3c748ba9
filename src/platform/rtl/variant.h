#pragma once
// Variant: the platform's tagged value with its conversion and comparison rules.
//  - Kinds: empty, null, Boolean, integers of 8 to 64 bits, single, double, currency, date, string (UTF-8).
//  - Conversions: empty is 0, "" or false; a string converts to a number by the process's number format
//    and to a date by its date format (or as a number of days); True is -1 as a number and "True" as text,
//    and "True"/"False" (any case) or a number convert back to Boolean; a float converts to an integer by
//    Round (halves to even); a date is text through DateTimeToStr and a number of days as a number.
//    A failed conversion raises EVariantTypeCast; a value that does not fit raises EVariantOverflow. Null
//    converts to nothing and raises EVariantTypeCast (VarToStr gives "" for it).
//  - Copies keep the kind: a date stays a date, a currency a currency.
//  - Comparison: Null equals only Null and sorts before every other value; an empty value takes the other
//    side's kind; a string against a number or date is converted and compared as one (the string "2"
//    equals the integer 2); a Boolean against a string compares as Booleans, against a number as -1/0;
//    two strings compare case-sensitively by code point. A string that does not convert raises
//    EVariantTypeCast from the comparison.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/format_settings.h"

namespace vx {

VX_DECLARE_EXCEPTION(EVariantOverflow, EVariantError);

// The platform's type codes (they are what stored files and the property engine use).
enum VarType : uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,  // int16
    varInteger = 0x0003,   // int32
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varBoolean = 0x000B,
    varShortInt = 0x0010,  // int8
    varByte = 0x0011,      // uint8
    varWord = 0x0012,      // uint16
    varLongWord = 0x0013,  // uint32
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
};

// The platform's kind name: "Empty", "Null", "Integer", "String", ...
const char* VarTypeName(VarType type);

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
public:
    Variant() = default;
    Variant(bool v) : type_(varBoolean) { b_ = v; }
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                                      !std::is_same_v<T, char>>>
    Variant(T v) {
        if constexpr (std::is_signed_v<T>) {
            i_ = static_cast<int64_t>(v);
            type_ = sizeof(T) == 1   ? varShortInt
                    : sizeof(T) == 2 ? varSmallint
                    : sizeof(T) == 4 ? varInteger
                                     : varInt64;
        } else {
            u_ = static_cast<uint64_t>(v);
            type_ = sizeof(T) == 1 ? varByte : sizeof(T) == 2 ? varWord : sizeof(T) == 4 ? varLongWord : varUInt64;
        }
    }
    Variant(float v) : type_(varSingle) { f_ = v; }
    Variant(double v) : type_(varDouble) { d_ = v; }
    Variant(long double v) : type_(varDouble) { d_ = static_cast<double>(v); }  // "extended" is held as a double
    Variant(Currency v) : type_(varCurrency) { i_ = v.Value; }
    Variant(const char* v) : type_(varString), s_(v ? v : "") {}
    Variant(std::string_view v) : type_(varString), s_(v) {}
    Variant(const std::string& v) : type_(varString), s_(v) {}
    Variant(std::string&& v) : type_(varString), s_(std::move(v)) {}

    static Variant Null() {
        Variant v;
        v.type_ = varNull;
        return v;
    }
    static Variant Empty() { return Variant(); }
    // TDateTime is a double; a date variant is made explicitly.
    static Variant FromDateTime(TDateTime value) {
        Variant v;
        v.type_ = varDate;
        v.d_ = value;
        return v;
    }

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNull() const { return type_ == varNull; }
    bool IsEmptyOrNull() const { return type_ == varEmpty || type_ == varNull; }
    bool IsString() const { return type_ == varString; }
    bool IsBoolean() const { return type_ == varBoolean; }
    bool IsDate() const { return type_ == varDate; }
    bool IsOrdinal() const;  // the integer kinds
    bool IsFloat() const { return type_ == varSingle || type_ == varDouble || type_ == varCurrency; }
    bool IsNumeric() const { return IsOrdinal() || IsFloat(); }

    // Conversions by the rules above.
    bool AsBoolean() const;
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    uint64_t AsUInt64() const;
    double AsDouble(const TFormatSettings& fs = FormatSettings()) const;
    float AsSingle(const TFormatSettings& fs = FormatSettings()) const;
    Currency AsCurrency(const TFormatSettings& fs = FormatSettings()) const;
    TDateTime AsDateTime(const TFormatSettings& fs = FormatSettings()) const;
    std::string AsString(const TFormatSettings& fs = FormatSettings()) const;

    // The value converted to another kind (VarAsType); varEmpty and varNull give those values.
    Variant ChangeType(VarType type, const TFormatSettings& fs = FormatSettings()) const;

    // The raw string of a string variant (no conversion); empty for other kinds.
    const std::string& StringRef() const { return s_; }

    // Strict identity: same kind and same value (used where a copy must be told from a converted equal).
    bool Identical(const Variant& other) const;

private:
    [[noreturn]] void CastError(VarType to) const;
    double NumberOf(const TFormatSettings& fs) const;  // any non-null kind as a double

    VarType type_ = varEmpty;
    union {
        bool b_;
        int64_t i_ = 0;  // signed integers, currency (scaled)
        uint64_t u_;     // unsigned integers
        float f_;
        double d_;  // double, date
    };
    std::string s_;

    friend TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
};

// Null gives "", everything else AsString.
std::string VarToStr(const Variant& v, const TFormatSettings& fs = FormatSettings());
// As VarToStr but empty and null give `ifNull`.
std::string VarToStrDef(const Variant& v, const std::string& ifNull);

// The comparison rules above (vrNotEqual is never returned: Null sorts first).
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
// Equality never raises: values that cannot be compared are not equal.
bool VarSameValue(const Variant& a, const Variant& b);

// Raise EVariantTypeCast when the sides do not convert; == never raises (see VarSameValue).
bool operator==(const Variant& a, const Variant& b);
bool operator<(const Variant& a, const Variant& b);
bool operator>(const Variant& a, const Variant& b);
bool operator<=(const Variant& a, const Variant& b);
bool operator>=(const Variant& a, const Variant& b);

// Test output: the kind and the text, e.g. Integer(2), String("2"), Null.
void PrintTo(const Variant& v, std::ostream* os);

}  // namespace vx
