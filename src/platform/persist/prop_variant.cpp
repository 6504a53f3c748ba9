/*
 * Maps each property kind to a Variant type and back, leaving the property's own checks to the
 * typed functions of prop_access. Reading picks the variant from the property's kind; writing also
 * looks at what the variant holds, so an enumeration or set takes either names or a number. Kinds
 * without a Variant form read as an empty Variant but raise on writing.
 */
#include "platform/persist/prop_variant.h"

namespace vx {

Variant GetPropValue(const TObject& obj, const TPropInfo& p, bool preferStrings) {
    switch (p.kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar: {
            int64_t v = GetOrdProp(obj, p);
            // Values in the signed 32-bit range give a 32-bit variant. An unsigned 32-bit property
            // can exceed it: 3000000000 comes back as a 64-bit variant, not a negative number.
            if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int32_t>(v));
            return Variant(v);
        }
        case TTypeKind::tkInt64:
            return Variant(GetOrdProp(obj, p));
        case TTypeKind::tkEnumeration:
            // Strings win over the Boolean form: with preferStrings a Boolean property reads as
            // "True", without it as a Boolean variant, and other enumerations as their ordinal.
            if (preferStrings && p.enumType) return Variant(GetEnumProp(obj, p));
            if (p.enumType && p.enumType->IsBoolean()) return Variant(GetOrdProp(obj, p) != 0);
            return Variant(static_cast<int32_t>(GetOrdProp(obj, p)));
        case TTypeKind::tkSet:
            if (preferStrings && p.enumType) return Variant(GetSetProp(obj, p));
            // The mask stays 64 bits wide here, since a set may have up to 64 elements.
            return Variant(GetOrdProp(obj, p));
        case TTypeKind::tkFloat:
            // Dates need their own variant type; as a plain double the value would no longer be
            // known as a date.
            if (p.floatType == TFloatType::ftDateTime) return Variant::FromDateTime(GetFloatProp(obj, p));
            return Variant(GetFloatProp(obj, p));
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
            return Variant(GetStrProp(obj, p));
        case TTypeKind::tkVariant:
            // A variant property without a getter ends in the empty Variant below, the same answer
            // as for objects and methods.
            if (!p.getVar) break;
            return p.getVar(obj);
        default:
            break;
    }
    return Variant();
}

void SetPropValue(TObject& obj, const TPropInfo& p, const Variant& value) {
    switch (p.kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64:
            SetOrdProp(obj, p, value.AsInt64());
            return;
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
            if (value.IsString()) {
                const std::string& s = value.StringRef();
                // Only the first byte of the string is used: "A" stores 65 and an empty string
                // stores 0. The unsigned cast makes byte 0xE9 arrive as 233 instead of a negative
                // number.
                SetOrdProp(obj, p, s.empty() ? 0 : static_cast<unsigned char>(s[0]));
            } else {
                SetOrdProp(obj, p, value.AsInt64());
            }
            return;
        // Text is looked up as a name, a Boolean becomes 0 or 1, and anything else is converted to
        // an ordinal. All three end in SetOrdProp, so its range check holds whichever way the
        // value came.
        case TTypeKind::tkEnumeration:
            if (value.IsString())
                SetEnumProp(obj, p, value.StringRef());
            else if (value.IsBoolean())
                SetOrdProp(obj, p, value.AsBoolean() ? 1 : 0);
            else
                SetOrdProp(obj, p, value.AsInt64());
            return;
        case TTypeKind::tkSet:
            if (value.IsString())
                SetSetProp(obj, p, value.StringRef());
            else
                SetOrdProp(obj, p, value.AsInt64());
            return;
        case TTypeKind::tkFloat:
            // The property decides the conversion, not the variant: a date property asks for a
            // date even when the variant holds something else.
            SetFloatProp(obj, p, p.floatType == TFloatType::ftDateTime ? value.AsDateTime() : value.AsDouble());
            return;
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
            SetStrProp(obj, p, VarToStr(value));
            return;
        case TTypeKind::tkVariant:
            // This kind has no typed function in prop_access, so the read-only test is made here.
            if (!p.setVar) throw EPropertyError("Property " + p.name + " is read-only");
            p.setVar(obj, value);
            return;
        default:
            throw EPropertyConvertError("Invalid property value: " + p.name + " takes no Variant");
    }
}

}  // namespace vx
