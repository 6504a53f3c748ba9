#pragma once
// Variant-kind properties in the component stream (kept apart: the only place the stream meets Variant).
#include "platform/persist/component_stream.h"
#include "platform/persist/type_info.h"

namespace vx::detail {

bool HasVariantSetter(const TPropInfo& p);
TStreamValue VariantPropToStream(const TObject& obj, const TPropInfo& p);
void CheckStreamVariant(const TStreamValue& v);  // raises EPropertyError for values a variant cannot hold
void StreamToVariantProp(TObject& obj, const TPropInfo& p, const TStreamValue& v);

}  // namespace vx::detail
