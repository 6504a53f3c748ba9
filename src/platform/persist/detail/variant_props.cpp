/*
 * Converts properties of Variant kind to and from the typed values of the component stream.
 * Writing picks a stream tag from the variant's own type; reading picks a variant type from the
 * tag, so empty, null, date and currency values keep their kind both ways. Reading takes three
 * steps in order: HasVariantSetter and CheckStreamVariant answer whether the write can be done,
 * then StreamToVariantProp does it without testing either again.
 */
#include "platform/persist/detail/variant_props.h"

#include <cmath>

#include "platform/persist/object.h"

namespace vx::detail {

bool HasVariantSetter(const TPropInfo& p) {
    return static_cast<bool>(p.setVar);
}

TStreamValue VariantPropToStream(const TObject& obj, const TPropInfo& p) {
    Variant v = p.getVar(obj);
    switch (v.Type()) {
        case varEmpty:
            return TStreamValue::Tag(TValueType::vaNil);
        case varNull:
            return TStreamValue::Tag(TValueType::vaNull);
        case varBoolean:
            return TStreamValue::Bool(v.AsBoolean());
        case varSingle:
            return TStreamValue::Float(v.AsDouble(), TValueType::vaSingle);
        case varDouble:
            return TStreamValue::Float(v.AsDouble(), TValueType::vaExtended);
        case varCurrency:
            return TStreamValue::Float(v.AsCurrency().ToDouble(), TValueType::vaCurrency);
        case varDate:
            return TStreamValue::Float(v.AsDateTime(), TValueType::vaDate);
        case varString:
            return TStreamValue::Str(v.StringRef());
        case varUInt64:
            // Stream integers are signed 64-bit, so an unsigned value above INT64_MAX goes out as
            // a float, which keeps its size but may lose low digits. INT64_MAX itself still goes
            // out as an integer.
            if (v.AsUInt64() > static_cast<uint64_t>(INT64_MAX)) return TStreamValue::Float(v.AsDouble());
            return TStreamValue::Int(static_cast<int64_t>(v.AsUInt64()));
        default:
            return TStreamValue::Int(v.AsInt64());
    }
}

void CheckStreamVariant(const TStreamValue& v) {
    switch (v.type) {
        case TValueType::vaNil:
        case TValueType::vaNull:
        case TValueType::vaFalse:
        case TValueType::vaTrue:
        case TValueType::vaString:
            return;
        default:
            if (v.IsInteger() || v.IsFloat()) return;
            throw EPropertyError("Invalid property value");
    }
}

void StreamToVariantProp(TObject& obj, const TPropInfo& p, const TStreamValue& v) {
    Variant value;
    switch (v.type) {
        case TValueType::vaNil:
            // The default-constructed Variant is the empty one, which is what VariantPropToStream
            // writes as vaNil.
            break;
        case TValueType::vaNull:
            value = Variant::Null();
            break;
        case TValueType::vaFalse:
            value = Variant(false);
            break;
        case TValueType::vaTrue:
            value = Variant(true);
            break;
        case TValueType::vaString:
            value = Variant(v.text);
            break;
        case TValueType::vaSingle:
            value = Variant(static_cast<float>(v.number));
            break;
        case TValueType::vaDate:
            value = Variant::FromDateTime(v.number);
            break;
        case TValueType::vaCurrency:
            // Currency is held as a count of ten-thousandths. Rounding instead of truncating
            // matters because the product can land just under a whole number: 19.99 has to give
            // 199900, not 199899.
            value = Variant(Currency::FromScaled(std::llround(v.number * 10000.0)));
            break;
        case TValueType::vaExtended:
        case TValueType::vaDouble:
            value = Variant(v.number);
            break;
        default:
            // The variant's width follows the value, not the width used in the stream: 2147483647
            // becomes a 32-bit variant, 2147483648 a 64-bit one.
            if (v.integer >= INT32_MIN && v.integer <= INT32_MAX)
                value = Variant(static_cast<int32_t>(v.integer));
            else
                value = Variant(v.integer);
    }
    p.setVar(obj, value);
}

}  // namespace vx::detail
