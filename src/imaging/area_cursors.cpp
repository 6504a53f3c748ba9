#include "imaging/area_cursors.h"

#include <QBuffer>
#include <QImage>
#include <cstdlib>
#include <map>

namespace vx {

namespace {

std::map<int, TCursorImage>& Cursors() {
    static std::map<int, TCursorImage> cursors;
    return cursors;
}

// 32 x 32 with transparency: black strokes with a white rim, so the cursor shows on any picture.
class Sketch {
public:
    Sketch() : image_(32, 32, QImage::Format_ARGB32) { image_.fill(Qt::transparent); }

    void Line(int x0, int y0, int x1, int y1) {
        Stroke(x0, y0, x1, y1, qRgba(255, 255, 255, 255), 1);
        Stroke(x0, y0, x1, y1, qRgba(0, 0, 0, 255), 0);
    }

    std::vector<uint8_t> Png() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image_.save(&buffer, "PNG");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

private:
    // A line by Bresenham's steps, widened by `rim` pixels on every side.
    void Stroke(int x0, int y0, int x1, int y1, QRgb colour, int rim) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            for (int ox = -rim; ox <= rim; ++ox)
                for (int oy = -rim; oy <= rim; ++oy)
                    if (image_.rect().contains(x0 + ox, y0 + oy)) image_.setPixel(x0 + ox, y0 + oy, colour);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }

    QImage image_;
};

TCursorImage SelectArea() {
    Sketch s;
    s.Line(15, 2, 15, 12), s.Line(15, 18, 15, 28), s.Line(2, 15, 12, 15), s.Line(18, 15, 28, 15);
    // A small frame below right of the cross: an area being marked.
    s.Line(20, 20, 29, 20), s.Line(29, 20, 29, 29), s.Line(29, 29, 20, 29), s.Line(20, 29, 20, 20);
    return TCursorImage{s.Png(), 15, 15};
}

TCursorImage StraightenArea() {
    Sketch s;
    s.Line(15, 2, 15, 12), s.Line(15, 18, 15, 28), s.Line(2, 15, 12, 15), s.Line(18, 15, 28, 15);
    // A tilted horizon line below right of the cross.
    s.Line(18, 29, 30, 22);
    return TCursorImage{s.Png(), 15, 15};
}

}  // namespace

void InitPaintHandler() {
    std::lock_guard guard(UnitInitLock());
    auto& cursors = Cursors();
    if (!cursors.empty()) return;
    cursors[crSelectArea] = SelectArea();
    cursors[crStraightenArea] = StraightenArea();
}

const TCursorImage* AreaCursor(int number) {
    std::lock_guard guard(UnitInitLock());
    const auto it = Cursors().find(number);
    return it == Cursors().end() ? nullptr : &it->second;
}

}  // namespace vx
