#pragma once
// Shape nodes of the shadow outline: rectangles and rounded rectangles with corner handles and a hit test,
// held in a list that does not own them.
#include <memory>
#include <vector>

#include "platform/graphics/canvas.h"

namespace vx {

// Handle helper: moves corners and draws and tests square handles.
class TLineHandler {
public:
    static void AddPoints(TPoint& p1, TPoint& p2, const TPoint& delta);
    static void DrawHandle(TCanvas& canvas, const TPoint& point, TColor penColor, TColor brushColor, int halfSize);
    // Left and top edges inside, right and bottom edges outside.
    static bool InHandle(const TPoint& point, int halfSize, const TPoint& test);
};

class TVectorGraphicsNode {
public:
    TVectorGraphicsNode(TColor color, TPenStyle penStyle, int penWidth, TPoint first, TPoint second);
    virtual ~TVectorGraphicsNode() = default;

    TColor Color;
    TPenStyle PenStyle;
    int PenWidth;
    TPoint First, Second;

    // Draws with the canvas's pen and brush, grown outward by Grow pen widths.
    virtual void Draw(TCanvas& canvas, int grow) = 0;
    // The pixels Draw covers when pen and brush have one colour, on a width x height picture.
    virtual TShapeMask Shape(int width, int height, int grow) const = 0;
    virtual void Offset(const TPoint& delta);
    virtual void DrawHandles(TCanvas& canvas, TColor penColor, TColor brushColor, int halfSize);
    // 1..4 for the first handle (first corner, second corner, (x1, y2), (x2, y1)) holding the point, else 0.
    virtual int HitTest(int x, int y, int halfSize);

protected:
    // The corners grown outward by d pixels.
    TRect Grown(int grow) const;

private:
    TLineHandler handler_;
};

class TBoundingRectangle : public TVectorGraphicsNode {
public:
    using TVectorGraphicsNode::TVectorGraphicsNode;
};

class TRectangleNode : public TBoundingRectangle {
public:
    using TBoundingRectangle::TBoundingRectangle;
    void Draw(TCanvas& canvas, int grow) override;
    TShapeMask Shape(int width, int height, int grow) const override;
};

class TRoundRectangleNode : public TBoundingRectangle {
public:
    using TBoundingRectangle::TBoundingRectangle;
    int Radius = 50;
    void Draw(TCanvas& canvas, int grow) override;
    TShapeMask Shape(int width, int height, int grow) const override;
};

// An ordered list of nodes it does not own.
class TVectorGraphicsList {
public:
    void Add(TVectorGraphicsNode* node) { nodes_.push_back(node); }
    int Count() const { return static_cast<int>(nodes_.size()); }
    TVectorGraphicsNode* operator[](int i) const { return nodes_[static_cast<size_t>(i)]; }

    // Outlines: pen from each node, brush clear.
    void Draw(TCanvas& canvas);
    // Each node grown, with the canvas's current pen and brush.
    void DrawGrown(TCanvas& canvas, int grow);

private:
    std::vector<TVectorGraphicsNode*> nodes_;
};

}  // namespace vx
