#pragma once
// Shape masks: the one rasteriser behind clipping and painting. A mask is a set of pixels kept as sorted,
// disjoint runs per row, bounded by a width and height. Shapes follow the platform's rectangle convention
// (right and bottom exclusive); a pixel belongs to a curved shape when its centre lies inside the curve.
// The canvas fills, outlines and clips through these masks, so an outline drawn with a shape and a clip
// built from the same shape cover the same pixels.
#include <cstdint>
#include <vector>

#include "platform/graphics/graphic.h"

namespace vx {

class TShapeMask {
public:
    struct Run {
        int X0, X1;  // [X0, X1)
        friend constexpr bool operator==(const Run&, const Run&) = default;
    };

    TShapeMask() = default;
    TShapeMask(int width, int height);  // empty

    static TShapeMask Full(int width, int height);
    static TShapeMask Rectangle(int width, int height, const TRect& rect);
    // Corner ellipses cornerWidth wide and cornerHeight high (each limited to the rectangle's size).
    static TShapeMask RoundRect(int width, int height, const TRect& rect, int cornerWidth, int cornerHeight);
    // The ellipse inscribed in rect.
    static TShapeMask Ellipse(int width, int height, const TRect& rect);
    // Alternate (even-odd) or winding fill of a closed polygon.
    static TShapeMask Polygon(int width, int height, const std::vector<TPoint>& points, bool winding = false);
    // A polygon with fractional vertices (paths, thick lines).
    static TShapeMask PolygonF(int width, int height, const std::vector<std::pair<double, double>>& points,
                               bool winding);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const;
    bool Contains(int x, int y) const;
    // The smallest rectangle holding every pixel (empty rectangle when the mask is empty).
    TRect Bounds() const;
    int64_t PixelCount() const;
    const std::vector<Run>& RowRuns(int y) const { return rows_[static_cast<size_t>(y)]; }

    // Region combinations (the other mask is read within this mask's size).
    TShapeMask& Unite(const TShapeMask& other);
    TShapeMask& Intersect(const TShapeMask& other);
    TShapeMask& Exclude(const TShapeMask& other);  // this minus other
    TShapeMask& Xor(const TShapeMask& other);
    TShapeMask& Offset(int dx, int dy);
    TShapeMask& Invert();  // the bounds minus the mask

    friend bool operator==(const TShapeMask&, const TShapeMask&) = default;

    // Adds a run to a row (used by rasterisers; runs may arrive in any order and overlap).
    void AddRun(int y, int x0, int x1);

private:
    void Normalize(int y);
    int width_ = 0, height_ = 0;
    std::vector<std::vector<Run>> rows_;
};

// The outline of a shape drawn with a pen of the given width inside its rectangle: the shape minus the
// same shape shrunk by the width on every side.
TShapeMask RectangleOutline(int width, int height, const TRect& rect, int penWidth);
TShapeMask RoundRectOutline(int width, int height, const TRect& rect, int cornerWidth, int cornerHeight, int penWidth);
TShapeMask EllipseOutline(int width, int height, const TRect& rect, int penWidth);

}  // namespace vx
