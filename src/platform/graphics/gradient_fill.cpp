// GradientFill in its rectangle modes, with 16-bit channel interpolation.
#include "platform/graphics/gradient_fill.h"

#include <algorithm>

#include "platform/graphics/canvas.h"

namespace vx {

// Paints rectangles named by pairs of vertex indices with a linear blend between the two vertices'
// colours, writing into the canvas's target picture. The indices are checked before the first
// pixel is touched, so a bad one leaves the picture as it was. For each rectangle the corners are
// put in order, the area is cut to the picture and the clip as a mask, and the runs of that mask
// are filled row by row. Rectangles are painted in list order, so a later one covers an earlier
// one where they overlap.
bool GradientFill(TCanvas& canvas, const std::vector<TTriVertex>& vertices, const std::vector<TGradientRect>& rects,
                  TGradientFillMode mode) {
    for (const auto& r : rects)
        if (r.UpperLeft >= vertices.size() || r.LowerRight >= vertices.size()) return false;
    TDibGraphic& g = canvas.Target();
    if (g.Empty()) return true;
    const TShapeMask clip = canvas.ClipMask();
    const bool horizontal = mode == TGradientFillMode::GRADIENT_FILL_RECT_H;
    const int bpp = g.ImageFormat() == ifTrueColor32 ? 4 : 3;
    const bool palette = IsPaletteFormat(g.ImageFormat());
    for (const auto& gr : rects) {
        TTriVertex u = vertices[gr.UpperLeft], l = vertices[gr.LowerRight];
        // The colours follow their corners along the gradient's axis.
        if (horizontal ? u.X > l.X : u.Y > l.Y) std::swap(u, l);
        const int left = std::min(u.X, l.X), right = std::max(u.X, l.X);
        const int top = std::min(u.Y, l.Y), bottom = std::max(u.Y, l.Y);
        // Skipping empty rectangles also keeps n above zero for the division in channel.
        if (left >= right || top >= bottom) continue;
        const int64_t n = horizontal ? right - left : bottom - top;
        auto channel = [&](uint16_t a, uint16_t b, int64_t k) {
            // The difference is signed, as a channel may fall along the axis: from 0xFF00 to 0
            // with n = 4, step k = 1 gives 65280 - 16320 = 48960, and the byte is 191.
            return static_cast<uint8_t>((int64_t(a) + (int64_t(b) - int64_t(a)) * k / n) >> 8);
        };
        TShapeMask area = TShapeMask::Rectangle(g.Width(), g.Height(), TRect{left, top, right, bottom});
        area.Intersect(clip);
        for (int y = 0; y < area.Height(); ++y) {
            uint8_t* row = g.ScanLine(y);
            for (const auto& run : area.RowRuns(y)) {
                for (int x = run.X0; x < run.X1; ++x) {
                    const int64_t k = horizontal ? x - left : y - top;
                    const uint8_t b = channel(u.Blue, l.Blue, k), gg = channel(u.Green, l.Green, k),
                                  r = channel(u.Red, l.Red, k);
                    if (palette) {
                        g.SetPixelColor(x, y, uint32_t(b) | (uint32_t(gg) << 8) | (uint32_t(r) << 16));
                        continue;
                    }
                    // Reached only by the 24- and 32-bit formats; the fourth byte of a 32-bit
                    // pixel keeps its value.
                    uint8_t* p = row + size_t(x) * bpp;
                    p[0] = b, p[1] = gg, p[2] = r;
                }
            }
        }
    }
    return true;
}

}  // namespace vx
