/*
 * Draws, moves and hit-tests the rectangle nodes of an outline. A node keeps two opposite corners,
 * in either order, and derives the other two handles from them. Draw and Shape both take their
 * bounds from Grown, which keeps the drawn figure and its mask in agreement. The list either sets
 * the pen from each node or leaves the canvas as the caller prepared it.
 */
#include "imaging/vector_nodes.h"

namespace vx {

namespace {
int Sign(int v) {
    return (v > 0) - (v < 0);
}
}  // namespace

void TLineHandler::AddPoints(TPoint& p1, TPoint& p2, const TPoint& delta) {
    p1.X += delta.X, p1.Y += delta.Y;
    p2.X += delta.X, p2.Y += delta.Y;
}

// Overwrites the canvas's pen and brush and does not restore them, so callers set their own again
// before drawing further.
void TLineHandler::DrawHandle(TCanvas& canvas, const TPoint& point, TColor penColor, TColor brushColor, int halfSize) {
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = penColor;
    canvas.Brush.Color = brushColor;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Rectangle(point.X - halfSize, point.Y - halfSize, point.X + halfSize, point.Y + halfSize);
}

// With halfSize 3 around x = 10, the values 7 to 12 hit and 13 misses.
bool TLineHandler::InHandle(const TPoint& point, int halfSize, const TPoint& test) {
    return test.X >= point.X - halfSize && test.X < point.X + halfSize && test.Y >= point.Y - halfSize &&
           test.Y < point.Y + halfSize;
}

TVectorGraphicsNode::TVectorGraphicsNode(TColor color, TPenStyle penStyle, int penWidth, TPoint first, TPoint second)
    : Color(color), PenStyle(penStyle), PenWidth(penWidth), First(first), Second(second) {}

void TVectorGraphicsNode::Offset(const TPoint& delta) {
    handler_.AddPoints(First, Second, delta);
}

void TVectorGraphicsNode::DrawHandles(TCanvas& canvas, TColor penColor, TColor brushColor, int halfSize) {
    for (const TPoint& p : {First, Second, TPoint{First.X, Second.Y}, TPoint{Second.X, First.Y}})
        handler_.DrawHandle(canvas, p, penColor, brushColor, halfSize);
}

int TVectorGraphicsNode::HitTest(int x, int y, int halfSize) {
    // Same corner order as in DrawHandles. Where handles overlap on a small node, the lowest
    // number wins.
    const TPoint handles[4] = {First, Second, TPoint{First.X, Second.Y}, TPoint{Second.X, First.Y}};
    for (int i = 0; i < 4; ++i)
        if (handler_.InHandle(handles[i], halfSize, TPoint{x, y})) return i + 1;
    return 0;
}

// Each corner moves away from the other, whichever way the node was dragged. Corners (10, 10) and
// (50, 30) with PenWidth 3 and grow 2 give d = 6 and the bounds (4, 4, 56, 36). An axis on which
// both corners coincide has sign 0 and does not grow.
TRect TVectorGraphicsNode::Grown(int grow) const {
    if (grow == 0) return Rect(First.X, First.Y, Second.X, Second.Y);
    const int d = grow * PenWidth;
    const int sx = Sign(Second.X - First.X), sy = Sign(Second.Y - First.Y);
    return Rect(First.X - d * sx, First.Y - d * sy, Second.X + d * sx, Second.Y + d * sy);
}

void TRectangleNode::Draw(TCanvas& canvas, int grow) {
    const TRect r = Grown(grow);
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

TShapeMask TRectangleNode::Shape(int width, int height, int grow) const {
    return TShapeMask::Rectangle(width, height, Grown(grow));
}

void TRoundRectangleNode::Draw(TCanvas& canvas, int grow) {
    const TRect r = Grown(grow);
    canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, Radius, Radius);
}

TShapeMask TRoundRectangleNode::Shape(int width, int height, int grow) const {
    return TShapeMask::RoundRect(width, height, Grown(grow), Radius, Radius);
}

void TVectorGraphicsList::Draw(TCanvas& canvas) {
    for (TVectorGraphicsNode* node : nodes_) {
        canvas.Pen.Color = node->Color;
        canvas.Pen.Style = node->PenStyle;
        canvas.Pen.Width = node->PenWidth;
        // A clear brush leaves the picture inside the outline visible.
        canvas.Brush.Style = TBrushStyle::bsClear;
        node->Draw(canvas, 0);
    }
}

void TVectorGraphicsList::DrawGrown(TCanvas& canvas, int grow) {
    for (TVectorGraphicsNode* node : nodes_) node->Draw(canvas, grow);
}

}  // namespace vx
