#pragma once
// Generic access through Variants, as the platform's GetPropValue / SetPropValue: enumerations and sets read
// as their names (when strings are preferred), TDateTime properties as date variants. Objects and methods
// have no Variant form: objects are reached only through GetObjectProp / SetObjectProp, never by number.
// A value that does not convert raises EVariantTypeCast; an unknown enumeration name EPropertyConvertError.
#include "platform/persist/prop_access.h"
#include "platform/rtl/variant.h"

namespace vx {

Variant GetPropValue(const TObject& obj, const TPropInfo& p, bool preferStrings = true);
void SetPropValue(TObject& obj, const TPropInfo& p, const Variant& value);

inline Variant GetPropValue(const TObject& obj, const std::string& name, bool preferStrings = true) {
    return GetPropValue(obj, GetPropInfo(obj, name), preferStrings);
}
inline void SetPropValue(TObject& obj, const std::string& name, const Variant& value) {
    SetPropValue(obj, GetPropInfo(obj, name), value);
}

}  // namespace vx
