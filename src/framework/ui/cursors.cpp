/*
 * Decodes a registered cursor's PNG bytes and adds its hot spot; an image that fails to decode
 * gives the arrow too.
 */
#include "framework/ui/cursors.h"

#include <QPixmap>

#include "framework/public_unit.h"

namespace vx {

QCursor RegisteredQCursor(int number) {
    const TCursorImage* image = RegisteredCursor(number);
    QPixmap pixmap;
    if (!image || !pixmap.loadFromData(image->Png.data(), static_cast<uint>(image->Png.size()), "PNG"))
        return QCursor(Qt::ArrowCursor);
    return QCursor(pixmap, image->HotX, image->HotY);
}

}  // namespace vx
