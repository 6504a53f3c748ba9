#pragma once
// A picture of the class library as a QImage, for widgets that show one.
#include <QImage>

#include "platform/graphics/graphic.h"

namespace vx {

// A 24-bit copy (a null image for an empty picture). Raises what the picture's conversion raises.
QImage PictureToImage(const TGraphic& picture);

}  // namespace vx
