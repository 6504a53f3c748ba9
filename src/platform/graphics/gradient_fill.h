#pragma once
// The stand-in for GradientFill in its two rectangle modes. Vertices carry 16-bit channels (an 8-bit value
// shifted left by 8). In horizontal mode a rectangle between vertices U and L is filled column by column:
// column x of the n = right - left columns takes, per channel,
//     c16 = cU + (cL - cU) * (x - left) / n        (64-bit integers, division truncating toward zero)
// and the pixel's byte is c16 >> 8; vertical mode does the same row by row. The left/top edge therefore has
// U's colour exactly and the far edge stops one step short of L's. A rectangle given with its corners
// swapped is normalised, the colours following their corners. Pixels outside the canvas or its clip are not
// touched.
#include <cstdint>
#include <vector>

namespace vx {

class TCanvas;

struct TTriVertex {
    int X = 0, Y = 0;
    uint16_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

struct TGradientRect {
    uint32_t UpperLeft = 0, LowerRight = 0;  // vertex indices
};

enum class TGradientFillMode { GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V };

// Returns false (drawing nothing) when a rectangle names a vertex that does not exist.
bool GradientFill(TCanvas& canvas, const std::vector<TTriVertex>& vertices, const std::vector<TGradientRect>& rects,
                  TGradientFillMode mode);

}  // namespace vx
