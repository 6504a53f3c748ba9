#include "platform/persist/detail/variant_props.h"

#include "platform/persist/object.h"

namespace vx::detail {

bool HasVariantSetter(const TPropInfo&) { return false; }
TStreamValue VariantPropToStream(const TObject&, const TPropInfo&) { return TStreamValue::Tag(TValueType::vaNil); }
void CheckStreamVariant(const TStreamValue&) { throw EPropertyError("Invalid property value"); }
void StreamToVariantProp(TObject&, const TPropInfo&, const TStreamValue&) {}

}  // namespace vx::detail
