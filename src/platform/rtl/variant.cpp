/*
 * Converts tagged values from one kind to another and compares values of different kinds. The kind
 * tag tells which union member may be read, so each conversion switches on it first. Narrow
 * integer targets go through the 64-bit conversion and single goes through double, each with a
 * range check before the final cast. Comparison settles null and empty first, then picks a common
 * form for the two sides: text, Boolean, date, exact integer or double. Failures leave as
 * exceptions, which only the equality test turns into a plain "not equal".
 */
#include "platform/rtl/variant.h"

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/rtl/numeric.h"
#include "platform/rtl/sysutils.h"

namespace vx {

// A code outside the enum gives "Unknown" instead of failing, so error messages can be built from
// any code.
const char* VarTypeName(VarType type) {
    switch (type) {
        case varEmpty:
            return "Empty";
        case varNull:
            return "Null";
        case varSmallint:
            return "Smallint";
        case varInteger:
            return "Integer";
        case varSingle:
            return "Single";
        case varDouble:
            return "Double";
        case varCurrency:
            return "Currency";
        case varDate:
            return "Date";
        case varBoolean:
            return "Boolean";
        case varShortInt:
            return "ShortInt";
        case varByte:
            return "Byte";
        case varWord:
            return "Word";
        case varLongWord:
            return "LongWord";
        case varInt64:
            return "Int64";
        case varUInt64:
            return "UInt64";
        case varString:
            return "String";
    }
    return "Unknown";
}

namespace {

// These kinds keep their value in i_, the unsigned ones in u_. Currency also uses i_ but is left
// out, because its value is scaled by 10000.
bool IsSignedKind(VarType t) {
    return t == varShortInt || t == varSmallint || t == varInteger || t == varInt64;
}
bool IsUnsignedKind(VarType t) {
    return t == varByte || t == varWord || t == varLongWord || t == varUInt64;
}

[[noreturn]] void Overflow() {
    throw EVariantOverflow("Overflow while converting variant");
}

int64_t RoundChecked(double v) {
    // The literal is 2^63 as a double, the first value past int64. The test is written in the
    // negative so that NaN, for which both comparisons are false, overflows as well.
    if (!(v > -9.2233720368547758e18 && v < 9.2233720368547758e18)) Overflow();
    return Round(v);
}

}  // namespace

void Variant::CastError(VarType to) const {
    throw EVariantTypeCast(std::string("Could not convert variant of type (") + VarTypeName(type_) + ") into type (" +
                           VarTypeName(to) + ")");
}

bool Variant::IsOrdinal() const {
    return IsSignedKind(type_) || IsUnsignedKind(type_);
}

double Variant::NumberOf(const TFormatSettings& fs) const {
    return AsDouble(fs);
}

bool Variant::AsBoolean() const {
    switch (type_) {
        case varEmpty:
            return false;
        case varNull:
            // CastError does not return, so control never falls into the next case.
            CastError(varBoolean);
        case varBoolean:
            return b_;
        case varSingle:
            return f_ != 0;
        case varDouble:
        case varDate:
            return d_ != 0;
        case varCurrency:
            return i_ != 0;
        case varString: {
            bool b;
            if (TryStrToBool(s_, b)) return b;
            CastError(varBoolean);
        }
        default:
            // Only the integer kinds get this far; the sign decides which union member holds the
            // value.
            if (IsSignedKind(type_)) return i_ != 0;
            return u_ != 0;
    }
}

int64_t Variant::AsInt64() const {
    switch (type_) {
        case varEmpty:
            return 0;
        case varNull:
            CastError(varInt64);
        case varBoolean:
            return b_ ? -1 : 0;
        case varSingle:
            return RoundChecked(f_);
        case varDouble:
        case varDate:
            return RoundChecked(d_);
        case varCurrency:
            // 25000 is 2.5000 and rounds to 2, the even neighbour. No range check is needed, since
            // an int64 divided by 10000 always fits.
            return Round(static_cast<double>(i_) / 10000.0);
        case varString: {
            int64_t v;
            // Integer text is tried first because a double would lose digits above 2^53. Text with
            // a fraction then goes through the float parser and is rounded.
            if (TryStrToInt64(s_, v)) return v;
            double d;
            if (TryStrToFloat(s_, d)) return RoundChecked(d);
            CastError(varInt64);
        }
        default:
            if (IsSignedKind(type_)) return i_;
            // The upper half of the uint64 range has no int64 value, and the cast below would turn
            // it negative.
            if (u_ > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Overflow();
            return static_cast<int64_t>(u_);
    }
}

int32_t Variant::AsInteger() const {
    const int64_t v = AsInt64();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) Overflow();
    return static_cast<int32_t>(v);
}

uint64_t Variant::AsUInt64() const {
    if (IsUnsignedKind(type_)) return u_;
    if (type_ == varString) {
        // all of the unsigned range, which AsInt64 cannot hold
        const std::string t = Trim(s_);
        // Only plain decimal text is read here; a minus sign, a leading $ or any other character
        // leaves the string to AsInt64 below.
        if (!t.empty() && t[0] != '-' && t[0] != '$' && t.find_first_not_of("0123456789+") == std::string::npos) {
            uint64_t v = 0;
            for (char c : t) {
                if (c == '+') continue;
                // Tested before multiplying, because unsigned arithmetic would wrap silently. With
                // v at 1844674407370955161 a next digit of 5 gives exactly the maximum and passes,
                // while 6 lowers the limit to 1844674407370955160 and overflows.
                if (v > (std::numeric_limits<uint64_t>::max() - (c - '0')) / 10) Overflow();
                v = v * 10 + (c - '0');
            }
            return v;
        }
    }
    const int64_t v = AsInt64();
    // This also catches a Boolean True, which AsInt64 gives as -1.
    if (v < 0) Overflow();
    return static_cast<uint64_t>(v);
}

double Variant::AsDouble(const TFormatSettings& fs) const {
    switch (type_) {
        case varEmpty:
            return 0;
        case varNull:
            CastError(varDouble);
        case varBoolean:
            return b_ ? -1 : 0;
        case varSingle:
            return f_;
        case varDouble:
        case varDate:
            return d_;
        case varCurrency:
            return static_cast<double>(i_) / 10000.0;
        case varString: {
            double d;
            if (TryStrToFloat(s_, d, fs)) return d;
            CastError(varDouble);
        }
        default:
            // Integers beyond 2^53 may be rounded here, which is why VarCompareValue compares
            // integers without going through double.
            if (IsSignedKind(type_)) return static_cast<double>(i_);
            return static_cast<double>(u_);
    }
}

float Variant::AsSingle(const TFormatSettings& fs) const {
    const double d = AsDouble(fs);
    // Infinity and NaN exist in single too and pass through; only a finite value that is too large
    // overflows.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) Overflow();
    return static_cast<float>(d);
}

Currency Variant::AsCurrency(const TFormatSettings& fs) const {
    // Already scaled, so the value is handed on without a trip through double that could change
    // its last digits.
    if (type_ == varCurrency) return Currency{i_};
    if (type_ == varNull) CastError(varCurrency);
    if (IsSignedKind(type_)) {
        // Signed integers are scaled as integers to stay exact. The limit is checked before the
        // multiplication, since signed overflow is undefined; 922337203685477 is the largest that
        // fits.
        if (i_ > std::numeric_limits<int64_t>::max() / 10000 || i_ < std::numeric_limits<int64_t>::min() / 10000)
            Overflow();
        return Currency{i_ * 10000};
    }
    double d;
    try {
        d = AsDouble(fs);
    } catch (const EVariantTypeCast&) {
        // Raised again so that the message names currency as the target, not double.
        CastError(varCurrency);
    }
    // The scaled value has to fit in int64. NaN fails the comparison and so overflows too.
    if (!(std::fabs(d * 10000.0) < 9.2233720368547758e18)) Overflow();
    return Currency::FromDouble(d);
}

TDateTime Variant::AsDateTime(const TFormatSettings& fs) const {
    if (type_ == varNull) CastError(varDate);
    if (type_ == varString) {
        TDateTime d;
        // Date text is tried before a number, so a string that could be read both ways is taken as
        // a date.
        if (TryStrToDateTime(s_, d, fs)) return d;
        double n;
        if (TryStrToFloat(s_, n, fs)) return n;
        CastError(varDate);
    }
    return AsDouble(fs);
}

std::string Variant::AsString(const TFormatSettings& fs) const {
    switch (type_) {
        case varEmpty:
            return "";
        case varNull:
            CastError(varString);
        case varBoolean:
            return b_ ? "True" : "False";
        case varSingle:
            return SingleToStr(f_, fs);
        case varDouble:
            return FloatToStr(d_, fs);
        case varDate:
            return DateTimeToStr(d_, fs);
        case varCurrency:
            return CurrToStr(Currency{i_}, fs);
        case varString:
            return s_;
        default:
            if (IsSignedKind(type_)) return IntToStr(i_);
            return UIntToStr(u_);
    }
}

Variant Variant::ChangeType(VarType type, const TFormatSettings& fs) const {
    // Returning early keeps the value exact and lets Null change to Null without raising.
    if (type == type_) return *this;
    // Range check shared by the narrow integer targets. Without it the casts below would wrap: 300
    // as a byte would become 44.
    auto ranged = [&](int64_t lo, int64_t hi) {
        const int64_t v = AsInt64();
        if (v < lo || v > hi) Overflow();
        return v;
    };
    switch (type) {
        case varEmpty:
            return Variant();
        case varNull:
            return Null();
        case varBoolean:
            return Variant(AsBoolean());
        case varShortInt:
            return Variant(static_cast<int8_t>(ranged(INT8_MIN, INT8_MAX)));
        case varSmallint:
            return Variant(static_cast<int16_t>(ranged(INT16_MIN, INT16_MAX)));
        case varInteger:
            return Variant(AsInteger());
        case varInt64:
            return Variant(AsInt64());
        case varByte:
            return Variant(static_cast<uint8_t>(ranged(0, UINT8_MAX)));
        case varWord:
            return Variant(static_cast<uint16_t>(ranged(0, UINT16_MAX)));
        case varLongWord:
            return Variant(static_cast<uint32_t>(ranged(0, UINT32_MAX)));
        case varUInt64:
            return Variant(AsUInt64());
        case varSingle:
            return Variant(AsSingle(fs));
        case varDouble:
            return Variant(AsDouble(fs));
        case varCurrency:
            return Variant(AsCurrency(fs));
        case varDate:
            return FromDateTime(AsDateTime(fs));
        case varString:
            return Variant(AsString(fs));
    }
    // Reached only with a type code that is not in the enum.
    CastError(type);
}

bool Variant::Identical(const Variant& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case varEmpty:
        case varNull:
            return true;
        case varBoolean:
            return b_ == o.b_;
        case varSingle:
            // NaN differs from itself under ==, so without the second test a copy of a NaN would
            // not be identical to its source.
            return f_ == o.f_ || (std::isnan(f_) && std::isnan(o.f_));
        case varDouble:
        case varDate:
            return d_ == o.d_ || (std::isnan(d_) && std::isnan(o.d_));
        case varString:
            return s_ == o.s_;
        default:
            // Currency takes the i_ branch and is compared by its scaled value.
            return IsUnsignedKind(type_) ? u_ == o.u_ : i_ == o.i_;
    }
}

std::string VarToStr(const Variant& v, const TFormatSettings& fs) {
    // Null has to be caught here because AsString raises for it.
    return v.IsNull() ? std::string() : v.AsString(fs);
}

std::string VarToStrDef(const Variant& v, const std::string& ifNull) {
    return v.IsEmptyOrNull() ? ifNull : v.AsString();
}

// ---- comparison ----

namespace {

// Used for integers; a call with two doubles picks the plain overload below, which handles NaN.
template <typename T>
TVariantRelationship Order(T a, T b) {
    return a < b ? vrLessThan : (b < a ? vrGreaterThan : vrEqual);
}

// NaN is never equal to a number: it sorts before every number and equals only NaN.
TVariantRelationship Order(double a, double b) {
    // Both < tests are false when NaN takes part, so without this branch NaN would come out equal
    // to every number.
    if (std::isnan(a) || std::isnan(b)) {
        if (std::isnan(a) && std::isnan(b)) return vrEqual;
        return std::isnan(a) ? vrLessThan : vrGreaterThan;
    }
    return a < b ? vrLessThan : (b < a ? vrGreaterThan : vrEqual);
}

// The empty value read as the other side's kind.
Variant ZeroLike(const Variant& other) {
    if (other.IsString()) return Variant("");
    if (other.IsBoolean()) return Variant(false);
    if (other.IsDate()) return Variant::FromDateTime(0);
    return Variant(0);
}

}  // namespace

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
    // Null is settled before any conversion, since converting it raises. It also comes before the
    // empty rule, so Null sorts below an empty value.
    if (a.IsNull() || b.IsNull()) {
        if (a.IsNull() && b.IsNull()) return vrEqual;
        return a.IsNull() ? vrLessThan : vrGreaterThan;
    }
    if (a.IsEmpty() && b.IsEmpty()) return vrEqual;
    // ZeroLike never returns an empty value, so this recursion goes one level deep. Empty against
    // the integer 5 is compared as 0 against 5.
    if (a.IsEmpty()) return VarCompareValue(ZeroLike(b), b);
    if (b.IsEmpty()) return VarCompareValue(a, ZeroLike(a));

    if (a.IsString() && b.IsString()) {
        // std::string compares its bytes as unsigned, and for UTF-8 that order is the same as code
        // point order.
        const int c = a.s_.compare(b.s_);
        return c < 0 ? vrLessThan : (c > 0 ? vrGreaterThan : vrEqual);
    }
    if (a.IsBoolean() && b.IsBoolean()) return Order<int>(a.b_, b.b_);
    // Both sides become 0 or 1, so False sorts before True. Text that is not a Boolean raises from
    // AsBoolean.
    if (a.IsBoolean() && b.IsString()) return Order<int>(a.b_, b.AsBoolean());
    if (a.IsString() && b.IsBoolean()) return Order<int>(a.AsBoolean(), b.b_);
    if (a.IsDate() || b.IsDate()) {
        // Text goes through AsDateTime so that it may be a written date or a number of days; other
        // kinds are read as a number of days.
        const double x = a.IsString() ? a.AsDateTime() : a.AsDouble();
        const double y = b.IsString() ? b.AsDateTime() : b.AsDouble();
        return Order(x, y);
    }
    // Equal scales allow the raw integers to be compared, which keeps the last decimals of large
    // amounts.
    if (a.type_ == varCurrency && b.type_ == varCurrency) return Order(a.i_, b.i_);
    // Integers against integers (or integer text) exactly; everything else as doubles.
    auto exact = [](const Variant& v, __int128& out) {
        if (v.IsOrdinal() || v.IsBoolean()) {
            // __int128 holds the full range of both int64 and uint64, so -1 sorts below the
            // largest uint64 with no sign trouble.
            out = IsUnsignedKind(v.type_) ? static_cast<__int128>(v.u_) : static_cast<__int128>(v.AsInt64());
            return true;
        }
        if (v.IsString()) {
            int64_t i;
            if (TryStrToInt64(v.s_, i)) {
                out = i;
                return true;
            }
        }
        return false;
    };
    __int128 x, y;
    // As doubles, 9007199254740993 and the text "9007199254740992" would be equal; here the first
    // is greater. If either side has no exact integer form, such as text with a fraction, both are
    // compared as doubles.
    if ((a.IsOrdinal() || b.IsOrdinal()) && exact(a, x) && exact(b, y)) return Order(x, y);
    return Order(a.AsDouble(), b.AsDouble());
}

bool VarSameValue(const Variant& a, const Variant& b) {
    try {
        return VarCompareValue(a, b) == vrEqual;
    } catch (const EVariantError&) {
        return false;
    }
}

bool operator==(const Variant& a, const Variant& b) {
    return VarSameValue(a, b);
}
bool operator<(const Variant& a, const Variant& b) {
    return VarCompareValue(a, b) == vrLessThan;
}
bool operator>(const Variant& a, const Variant& b) {
    return VarCompareValue(a, b) == vrGreaterThan;
}
bool operator<=(const Variant& a, const Variant& b) {
    // Negating "greater" is enough because VarCompareValue returns just less, equal or greater,
    // even for NaN, so NaN <= 1 is true.
    return VarCompareValue(a, b) != vrGreaterThan;
}
bool operator>=(const Variant& a, const Variant& b) {
    return VarCompareValue(a, b) != vrLessThan;
}

void PrintTo(const Variant& v, std::ostream* os) {
    *os << VarTypeName(v.Type());
    // Must come before AsString, which would raise for Null.
    if (v.IsEmptyOrNull()) return;
    if (v.IsString())
        *os << "(\"" << v.StringRef() << "\")";
    else
        *os << "(" << v.AsString(InvariantFormatSettings()) << ")";
}

}  // namespace vx
