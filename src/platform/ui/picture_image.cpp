#include "platform/ui/picture_image.h"

#include <cstring>

#include "platform/graphics/dib_graphic.h"

namespace vx {

QImage PictureToImage(const TGraphic& picture) {
    if (picture.Empty()) return {};
    TDibGraphic copy;
    copy.Assign(picture);
    copy.ConvertTo(ifTrueColor);
    QImage image(copy.Width(), copy.Height(), QImage::Format_BGR888);
    const size_t rowBytes = static_cast<size_t>(copy.Width()) * 3;
    for (int y = 0; y < copy.Height(); ++y) std::memcpy(image.scanLine(y), copy.ScanLine(y), rowBytes);
    return image;
}

}  // namespace vx
