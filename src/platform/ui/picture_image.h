#pragma once
// A picture of the class library as a QImage, for widgets that show one.
#include <QImage>
#include <QSize>

#include "platform/graphics/dib_graphic.h"
#include "platform/graphics/graphic.h"

namespace vx {

// A 24-bit copy (a null image for an empty picture). Raises what the picture's conversion raises.
QImage PictureToImage(const TGraphic& picture);
// The picture scaled down to fit bound (never enlarged), made without a full-size copy of a 24-bit
// picture: a view holds only what it shows.
QImage ScaledPictureImage(const TDibGraphic& picture, QSize bound);

}  // namespace vx
