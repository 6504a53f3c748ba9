#pragma once
// The enumeration types that settings objects store, as the model files name their values.
#include "platform/persist/type_info.h"

namespace vx {

const TEnumType& ImageFormatType();          // TImageFormat, ifBlackWhite .. ifTrueColor
const TEnumType& InterpolationFilterType();  // TInterpolationFilter
const TEnumType& TiffCompressionType();      // TTiffCompression
const TEnumType& WindDirectionType();        // TWindDirection
const TEnumType& OffSetLocationType();       // TOffSetLocation

}  // namespace vx
