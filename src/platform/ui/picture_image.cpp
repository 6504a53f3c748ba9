#include "platform/ui/picture_image.h"

#include <cstring>

namespace vx {

namespace {

// Hands finish the picture's rows as a 24-bit QImage, and whether it shares the picture's memory (the
// rows of a 24-bit picture stored top-down are not copied); what finish returns must own its pixels.
template <class Finish>
QImage WithTrueColorRows(const TDibGraphic& picture, Finish finish) {
    TDibGraphic copy;
    const TDibGraphic* rows = &picture;
    if (picture.ImageFormat() != ifTrueColor) {
        copy.Assign(picture);
        copy.ConvertTo(ifTrueColor);
        rows = &copy;
    }
    if (rows->RowStride() > 0)
        return finish(QImage(rows->ScanLine(0), rows->Width(), rows->Height(),
                             static_cast<qsizetype>(rows->RowStride()), QImage::Format_BGR888),
                      true);
    QImage image(rows->Width(), rows->Height(), QImage::Format_BGR888);  // bottom-up rows: copied in order
    const size_t rowBytes = static_cast<size_t>(rows->Width()) * 3;
    for (int y = 0; y < rows->Height(); ++y) std::memcpy(image.scanLine(y), rows->ScanLine(y), rowBytes);
    return finish(std::move(image), false);
}

}  // namespace

QImage PictureToImage(const TGraphic& picture) {
    if (picture.Empty()) return {};
    TDibGraphic copy;
    copy.Assign(picture);
    copy.ConvertTo(ifTrueColor);
    return WithTrueColorRows(copy, [](QImage rows, bool shared) { return shared ? rows.copy() : rows; });
}

QImage ScaledPictureImage(const TDibGraphic& picture, QSize bound) {
    if (picture.Empty()) return {};
    return WithTrueColorRows(picture, [bound](QImage rows, bool shared) {
        QImage scaled = rows.scaled(rows.size().boundedTo(bound), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (shared && scaled.constBits() == rows.constBits()) scaled = rows.copy();
        return scaled;
    });
}

}  // namespace vx
