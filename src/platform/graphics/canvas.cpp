// The canvas: shape fills and outlines through shape masks, lines and text through QPainter on the shared rows.
#include "platform/graphics/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <QString>
#include <algorithm>

#include "platform/rtl/numeric.h"

namespace vx {

struct TCanvas::PathState {
    QPainterPath path;
};

namespace {

// The image borrows the graphic's pixel memory, so the graphic must keep its buffer for as long as
// the image lives. Any format other than ifTrueColor32 is read as three bytes a pixel, so a
// palette graphic has to be converted before it comes here.
QImage WrapRows(TDibGraphic& g) {
    const QImage::Format f = g.ImageFormat() == ifTrueColor32 ? QImage::Format_RGB32 : QImage::Format_BGR888;
    return QImage(g.Bits(), g.Width(), g.Height(), static_cast<qsizetype>(g.RowStride()), f);
}

QColor ToQColor(TColor c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Runs are half open: X0 = 2 and X1 = 5 cover the pixels 2, 3 and 4, a rectangle of width 3. Rows
// are walked from the top down because QRegion::setRects needs its rectangles sorted that way and
// free of overlap.
QRegion ToRegion(const TShapeMask& mask) {
    std::vector<QRect> rects;
    for (int y = 0; y < mask.Height(); ++y)
        for (const auto& r : mask.RowRuns(y)) rects.emplace_back(r.X0, y, r.X1 - r.X0, 1);
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

Qt::PenStyle ToQtPenStyle(TPenStyle s) {
    switch (s) {
        case TPenStyle::psDash:
            return Qt::DashLine;
        case TPenStyle::psDot:
            return Qt::DotLine;
        case TPenStyle::psDashDot:
            return Qt::DashDotLine;
        case TPenStyle::psDashDotDot:
            return Qt::DashDotDotLine;
        case TPenStyle::psClear:
            return Qt::NoPen;
        default:
            return Qt::SolidLine;
    }
}

QFont ToQFont(const TFont& f) {
    QFont font(QString::fromStdString(f.Name));
    // Qt rejects pixel sizes of zero or less, so those become 1.
    font.setPixelSize(std::max(1, f.PixelHeight()));
    font.setBold(f.Style & fsBold);
    font.setItalic(f.Style & fsItalic);
    font.setUnderline(f.Style & fsUnderline);
    font.setStrikeOut(f.Style & fsStrikeOut);
    font.setHintingPreference(QFont::PreferFullHinting);
    // The platform's text calls do not kern; widths of words measured apart must add up.
    font.setKerning(false);
    return font;
}

// A pixel container view of any graphic.
const TDibGraphic& AsDib(const TGraphic& graphic, TDibGraphic& scratch) {
    // A graphic that already is a pixel container is returned itself and scratch stays untouched.
    // Otherwise the result refers to scratch, which the caller must keep alive while it uses the
    // result.
    if (auto* dib = dynamic_cast<const TDibGraphic*>(&graphic)) return *dib;
    scratch.Assign(graphic);
    return scratch;
}

}  // namespace

// Points to pixels at a fixed 96 pixels per inch, whatever the screen: Size 9 gives 12 pixels, and
// SetPixelHeight(12) gives Size 9 back.
int TFont::PixelHeight() const {
    return MulDiv(Size, 96, 72);
}
void TFont::SetPixelHeight(int pixels) {
    Size = MulDiv(pixels, 72, 96);
}

// Only the address is kept, so the target must outlive the canvas.
TCanvas::TCanvas(TDibGraphic& target) : target_(&target) {}
// Defined below PathState, because destroying path_ needs the complete type.
TCanvas::~TCanvas() = default;

template <typename Fn>
void TCanvas::PaintWithQt(Fn draw) {
    TDibGraphic& g = *target_;
    // True colour rows can be painted in place. The clip is set on the painter before draw runs,
    // so the callers' drawing code need not think about it.
    if (!IsPaletteFormat(g.ImageFormat())) {
        QImage image = WrapRows(g);
        QPainter painter(&image);
        if (clip_) painter.setClipRegion(ToRegion(*clip_));
        draw(painter);
        return;
    }
    // Palette rows have no format in WrapRows, so Qt paints a true colour copy and the changes are
    // carried back.
    TDibGraphic copy;
    copy.Assign(g);
    copy.ConvertTo(ifTrueColor);
    {
        // The inner scope ends the painter before the copy's pixels are read.
        QImage image = WrapRows(copy);
        QPainter painter(&image);
        if (clip_) painter.setClipRegion(ToRegion(*clip_));
        draw(painter);
    }
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) {
            const uint32_t c = copy.PixelColor(x, y);
            // Writing only the changed pixels leaves the others with the palette index they had,
            // even where two entries hold the same colour.
            if (c != g.PixelColor(x, y)) g.SetPixelColor(x, y, c);
        }
}

// Replaces an earlier clip; it does not narrow it.
void TCanvas::SetClipMask(const TShapeMask& mask) {
    clip_ = mask;
}
void TCanvas::ResetClip() {
    clip_.reset();
}

TShapeMask TCanvas::ClipMask() const {
    TShapeMask m = TShapeMask::Full(Width(), Height());
    if (clip_) m.Intersect(*clip_);
    return m;
}

// The bounding box of the clip, which may hold pixels that the clip itself excludes.
TRect TCanvas::ClipRect() const {
    if (!clip_) return TRect{0, 0, Width(), Height()};
    return ClipMask().Bounds();
}

TShapeMask TCanvas::Clipped(TShapeMask mask) const {
    if (clip_) mask.Intersect(*clip_);
    return mask;
}

// The bounds are tested here because the answer outside the canvas is -1, which is no colour.
TColor TCanvas::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
    return PackedToColor(target_->PixelColor(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (clip_ && !clip_->Contains(x, y)) return;
    target_->SetPixelColor(x, y, ColorToPacked(color));
}

// Does not look at the clip, so callers pass their mask through Clipped first. Rows and runs are
// still cut to the graphic, since a mask may be larger than the target.
void TCanvas::PaintMask(const TShapeMask& mask, TColor color) {
    TDibGraphic& g = *target_;
    if (IsPaletteFormat(g.ImageFormat())) {
        // The nearest entry is looked up once for the whole mask, not for each pixel.
        const int index = g.NearestPaletteIndex(ColorToPacked(color));
        for (int y = 0; y < std::min(mask.Height(), g.Height()); ++y)
            for (const auto& run : mask.RowRuns(y))
                for (int x = std::max(run.X0, 0); x < std::min(run.X1, g.Width()); ++x) g.SetPixelIndex(x, y, index);
        return;
    }
    // Both true colour formats store blue, green, red in this order; the fourth byte of a 32-bit
    // pixel keeps its value.
    const int bpp = g.ImageFormat() == ifTrueColor32 ? 4 : 3;
    const uint8_t b = uint8_t(GetBValue(color)), gg = uint8_t(GetGValue(color)), r = uint8_t(GetRValue(color));
    for (int y = 0; y < std::min(mask.Height(), g.Height()); ++y) {
        uint8_t* row = g.ScanLine(y);
        for (const auto& run : mask.RowRuns(y)) {
            const int x1 = std::min(run.X1, g.Width());
            for (int x = std::max(run.X0, 0); x < x1; ++x) {
                uint8_t* p = row + size_t(x) * bpp;
                p[0] = b, p[1] = gg, p[2] = r;
            }
        }
    }
}

void TCanvas::FillMask(const TShapeMask& mask, TColor color) {
    PaintMask(Clipped(mask), color);
}

void TCanvas::FillRect(const TRect& rect) {
    if (Brush.Style == TBrushStyle::bsClear) return;
    PaintMask(Clipped(TShapeMask::Rectangle(Width(), Height(), rect)), Brush.Color);
}

// Uses the brush colour and a width of 1, not the pen, and unlike FillRect it draws with a clear
// brush too.
void TCanvas::FrameRect(const TRect& rect) {
    PaintMask(Clipped(RectangleOutline(Width(), Height(), rect, 1)), Brush.Color);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    const TRect r{left, top, right, bottom};
    // While a path is open the shape only joins it, and no pixel changes until the path is filled
    // or stroked. QRectF needs a corner and a positive size, so swapped corners are put in order:
    // (10, 10, 4, 2) becomes a rectangle at (4, 2), 6 wide and 8 high.
    if (pathOpen_) {
        path_->path.addRect(
            QRectF(std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top)));
        return;
    }
    // The fill comes first so that the outline lies on top of it.
    if (Brush.Style != TBrushStyle::bsClear)
        PaintMask(Clipped(TShapeMask::Rectangle(Width(), Height(), r)), Brush.Color);
    if (Pen.Style != TPenStyle::psClear)
        PaintMask(Clipped(RectangleOutline(Width(), Height(), r, Pen.Width)), Pen.Color);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cw, int ch) {
    const TRect r{left, top, right, bottom};
    if (pathOpen_) {
        // cw and ch are the full width and height of the corner ellipse while Qt takes radii,
        // hence the halves: cw = 8 gives a radius of 4.
        path_->path.addRoundedRect(
            QRectF(std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top)),
            cw / 2.0, ch / 2.0);
        return;
    }
    if (Brush.Style != TBrushStyle::bsClear)
        PaintMask(Clipped(TShapeMask::RoundRect(Width(), Height(), r, cw, ch)), Brush.Color);
    if (Pen.Style != TPenStyle::psClear)
        PaintMask(Clipped(RoundRectOutline(Width(), Height(), r, cw, ch, Pen.Width)), Pen.Color);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    const TRect r{left, top, right, bottom};
    if (pathOpen_) {
        path_->path.addEllipse(
            QRectF(std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top)));
        return;
    }
    if (Brush.Style != TBrushStyle::bsClear) PaintMask(Clipped(TShapeMask::Ellipse(Width(), Height(), r)), Brush.Color);
    if (Pen.Style != TPenStyle::psClear) PaintMask(Clipped(EllipseOutline(Width(), Height(), r, Pen.Width)), Pen.Color);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    if (pathOpen_) {
        QPolygonF poly;
        for (auto& p : points) poly << QPointF(p.X, p.Y);
        // The first point is added again because addPolygon does not close the outline by itself.
        poly << QPointF(points[0].X, points[0].Y);
        path_->path.addPolygon(poly);
        return;
    }
    if (Brush.Style != TBrushStyle::bsClear)
        PaintMask(Clipped(TShapeMask::Polygon(Width(), Height(), points, false)), Brush.Color);
    if (Pen.Style == TPenStyle::psClear) return;
    // Starting at the last point makes the first LineTo draw the closing edge. Thin lines leave
    // out their end pixel, which the next edge then draws as its start. The pen position is put
    // back, so a polygon does not move the pen for a later LineTo.
    const TPoint saved = penPos_;
    MoveTo(points.back().X, points.back().Y);
    for (auto& p : points) LineTo(p.X, p.Y);
    penPos_ = saved;
}

void TCanvas::MoveTo(int x, int y) {
    penPos_ = {x, y};
    if (pathOpen_) path_->path.moveTo(x, y);
}

void TCanvas::LineTo(int x, int y) {
    // The pen moves before any early return, so a clear pen or an empty target still leaves the
    // position at the new point.
    const TPoint from = penPos_;
    penPos_ = {x, y};
    if (pathOpen_) {
        path_->path.lineTo(x, y);
        return;
    }
    if (Pen.Style == TPenStyle::psClear || target_->Empty()) return;
    // Thin solid lines avoid Qt, and with it the full copy PaintWithQt makes of a palette graphic.
    // SetPixel tests the clip for each pixel.
    if (Pen.Width <= 1 && Pen.Style == TPenStyle::psSolid) {
        // Bresenham, end point excluded.
        int x0 = from.X, y0 = from.Y;
        const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
        // dy is negative so that one error term serves both axes, and both tests use the same e2,
        // which allows a diagonal step. From (0, 0) to (3, 1) err starts at 2 and the pixels are
        // (0, 0), (1, 0) and (2, 1). A line of no length draws nothing.
        int err = dx + dy;
        while (x0 != x || y0 != y) {
            SetPixel(x0, y0, Pen.Color);
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
        return;
    }
    const QPen pen(ToQColor(Pen.Color), std::max(1, Pen.Width), ToQtPenStyle(Pen.Style), Qt::RoundCap, Qt::RoundJoin);
    PaintWithQt([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(pen);
        // The half pixel moves both ends from pixel corners to pixel centres.
        painter.drawLine(QPointF(from.X + 0.5, from.Y + 0.5), QPointF(x + 0.5, y + 0.5));
    });
}

// The width is the advance, the distance to where following text would start. The height is the
// font's line height and does not depend on the text, so an empty string has it too.
TPoint TCanvas::TextExtent(const std::string& text) {
    QFontMetrics fm(ToQFont(Font));
    return TPoint{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

int TCanvas::TextWidth(const std::string& text) {
    return TextExtent(text).X;
}
int TCanvas::TextHeight(const std::string& text) {
    return TextExtent(text).Y;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    const QFont font = ToQFont(Font);
    const QFontMetrics fm(font);
    const QString s = QString::fromStdString(text);
    if (pathOpen_) {
        // y is the top of the text but Qt places text by its baseline, so the ascent is added: y =
        // 10 with an ascent of 12 gives a baseline at 22.
        path_->path.addText(QPointF(x, y + fm.ascent()), font, s);
        // In a path the pen moves on by the same advance that TextWidth reports; text painted
        // directly leaves it alone.
        penPos_ = {x + fm.horizontalAdvance(s), y};
        return;
    }
    if (target_->Empty()) return;
    // A brush that is not clear paints the box behind the text, so this must come before the
    // glyphs.
    if (Brush.Style != TBrushStyle::bsClear)
        FillMask(TShapeMask::Rectangle(Width(), Height(), TRect{x, y, x + fm.horizontalAdvance(s), y + fm.height()}),
                 Brush.Color);
    const QColor colour = ToQColor(Font.Color);
    PaintWithQt([&](QPainter& painter) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(x, y + fm.ascent()), s);
    });
}

// Drops any earlier path. With the winding rule, overlapping shapes that run the same way fill as
// one area, where the odd-even rule would leave a hole. The new path does not take over the pen
// position, so lines need a MoveTo first.
void TCanvas::BeginPath() {
    path_ = std::make_unique<PathState>();
    path_->path.setFillRule(Qt::WindingFill);
    pathOpen_ = true;
}

// Only stops the recording; the path stays for one later fill or stroke. Those calls also end an
// open path themselves.
void TCanvas::EndPath() {
    pathOpen_ = false;
}

void TCanvas::AbortPath() {
    pathOpen_ = false;
    path_.reset();
}

namespace {

// Rasterises a path's area into a mask: the same pixel-centre rule as the shapes.
TShapeMask PathMask(int w, int h, const QPainterPath& path) {
    TShapeMask mask(w, h);
    // Qt groups overlapping subpaths into one polygon here, so an inner outline, as in the letter
    // o, still cuts its hole although each polygon is rasterised apart. Unite then collects the
    // separate pieces.
    for (const QPolygonF& poly : path.toFillPolygons()) {
        std::vector<std::pair<double, double>> pts;
        pts.reserve(poly.size());
        for (const QPointF& p : poly) pts.emplace_back(p.x(), p.y());
        mask.Unite(TShapeMask::PolygonF(w, h, pts, path.fillRule() == Qt::WindingFill));
    }
    return mask;
}

}  // namespace

// Widens the path into the area its line would cover and fills that area like any other mask. Any
// pen style but psClear therefore gives a solid line.
void TCanvas::StrokePath() {
    if (!path_) return;
    pathOpen_ = false;
    if (Pen.Style != TPenStyle::psClear && !target_->Empty()) {
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(1, Pen.Width));
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        QPainterPath outline = stroker.createStroke(path_->path);
        // The widened outline can cross itself; the winding rule keeps those crossings filled.
        outline.setFillRule(Qt::WindingFill);
        PaintMask(Clipped(PathMask(Width(), Height(), outline)), Pen.Color);
    }
    // The path is used up even when a clear pen or an empty target drew nothing.
    path_.reset();
}

void TCanvas::FillPath() {
    if (!path_) return;
    pathOpen_ = false;
    if (Brush.Style != TBrushStyle::bsClear && !target_->Empty())
        PaintMask(Clipped(PathMask(Width(), Height(), path_->path)), Brush.Color);
    path_.reset();
}

void TCanvas::StrokeAndFillPath() {
    if (!path_) return;
    // FillPath uses up the path, so a copy is kept for the stroke, which comes second to lie on
    // top of the fill.
    auto saved = std::make_unique<PathState>(*path_);
    FillPath();
    path_ = std::move(saved);
    StrokePath();
}

// Copies unscaled with the picture's top left corner at (x, y), leaving out pixels equal to key.
// The area is cut to the canvas, the clip and the picture's rectangle, which keeps the source
// positions in range: with x = -5, canvas column 0 reads picture column 5.
void TCanvas::CopyFrom(const TDibGraphic& picture, int x, int y, std::optional<uint32_t> key) {
    TDibGraphic& g = *target_;
    const bool palette = IsPaletteFormat(g.ImageFormat());
    const TShapeMask area =
        Clipped(TShapeMask::Rectangle(Width(), Height(), TRect{x, y, x + picture.Width(), y + picture.Height()}));
    const int bpp = g.ImageFormat() == ifTrueColor32 ? 4 : 3;
    const bool srcTrue = picture.ImageFormat() == ifTrueColor || picture.ImageFormat() == ifTrueColor32;
    const int sbpp = picture.ImageFormat() == ifTrueColor32 ? 4 : 3;
    for (int row = 0; row < area.Height(); ++row) {
        const auto& runs = area.RowRuns(row);
        // Must come before the ScanLine calls, because row - y lies outside the picture for such
        // rows: with y = 10, row 0 would ask for row -10.
        if (runs.empty()) continue;
        uint8_t* d = g.ScanLine(row);
        const uint8_t* s = picture.ScanLine(row - y);
        for (const auto& run : runs) {
            for (int px = run.X0; px < run.X1; ++px) {
                uint32_t c;
                if (srcTrue) {
                    const uint8_t* sp = s + size_t(px - x) * sbpp;
                    // Packs the bytes with the first one lowest, the form the key is compared in
                    // and the writes below take apart again.
                    c = uint32_t(sp[0]) | (uint32_t(sp[1]) << 8) | (uint32_t(sp[2]) << 16);
                } else {
                    c = picture.PixelColor(px - x, row - y);
                }
                if (key && c == *key) continue;
                if (palette) {
                    g.SetPixelColor(px, row, c);
                    continue;
                }
                uint8_t* dp = d + size_t(px) * bpp;
                dp[0] = uint8_t(c), dp[1] = uint8_t(c >> 8), dp[2] = uint8_t(c >> 16);
            }
        }
    }
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
    TDibGraphic scratch;
    const TDibGraphic& dib = AsDib(graphic, scratch);
    if (dib.Empty() || target_->Empty()) return;
    std::optional<uint32_t> key;
    // Transparency is asked of the graphic as passed in, the key colour of its pixel form.
    if (graphic.Transparent()) key = ColorToPacked(dib.EffectiveTransparentColor());
    CopyFrom(dib, x, y, key);
}

void TCanvas::DrawKeyed(int x, int y, const TGraphic& graphic, TColor key) {
    TDibGraphic scratch;
    const TDibGraphic& dib = AsDib(graphic, scratch);
    if (dib.Empty() || target_->Empty()) return;
    CopyFrom(dib, x, y, ColorToPacked(key));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
    TDibGraphic scratch;
    const TDibGraphic& dib = AsDib(graphic, scratch);
    // Transparent graphics always take the keyed way, where StretchMode has no effect.
    if (graphic.Transparent()) {
        StretchDrawKeyed(rect, dib, dib.EffectiveTransparentColor());
        return;
    }
    if (dib.Empty() || target_->Empty() || rect.IsEmpty()) return;
    if (rect.Width() == dib.Width() && rect.Height() == dib.Height()) {
        CopyFrom(dib, rect.Left, rect.Top, std::nullopt);
        return;
    }
    // Scaled into a temporary image first, so that CopyFrom can apply the clip and handle a
    // palette target.
    TDibGraphic stretched;
    stretched.NewImage(rect.Width(), rect.Height(), ifTrueColor);
    StretchBlit(stretched, TRect{0, 0, rect.Width(), rect.Height()}, dib, TRect{0, 0, dib.Width(), dib.Height()},
                StretchMode);
    CopyFrom(stretched, rect.Left, rect.Top, std::nullopt);
}

void TCanvas::StretchDrawKeyed(const TRect& rect, const TGraphic& graphic, TColor key) {
    TDibGraphic scratch;
    const TDibGraphic& dib = AsDib(graphic, scratch);
    if (dib.Empty() || target_->Empty() || rect.IsEmpty()) return;
    // Nearest neighbour keeps the key colour exact.
    TDibGraphic stretched;
    stretched.NewImage(rect.Width(), rect.Height(), ifTrueColor);
    StretchBlit(stretched, TRect{0, 0, rect.Width(), rect.Height()}, dib, TRect{0, 0, dib.Width(), dib.Height()},
                TStretchMode::COLORONCOLOR);
    CopyFrom(stretched, rect.Left, rect.Top, ColorToPacked(key));
}

void TCanvas::TileDraw(const TRect& rect, const TGraphic& graphic) {
    TDibGraphic scratch;
    const TDibGraphic& dib = AsDib(graphic, scratch);
    // An empty graphic must stop here, since its size is the step of the loops below and a step of
    // zero would never reach the end.
    if (dib.Empty() || target_->Empty() || rect.IsEmpty()) return;
    // The clip is narrowed to rect while the tiles are drawn, which cuts those that stick out, and
    // is put back afterwards, also when a copy throws. With a rect from 0 to 100 and a tile 40
    // wide, tiles start at 0, 40 and 80, and the last shows 20 columns.
    std::optional<TShapeMask> saved = clip_;
    TShapeMask area = TShapeMask::Rectangle(Width(), Height(), rect);
    if (clip_) area.Intersect(*clip_);
    clip_ = area;
    std::optional<uint32_t> key;
    if (graphic.Transparent()) key = ColorToPacked(dib.EffectiveTransparentColor());
    try {
        for (int y = rect.Top; y < rect.Bottom; y += dib.Height())
            for (int x = rect.Left; x < rect.Right; x += dib.Width()) CopyFrom(dib, x, y, key);
    } catch (...) {
        clip_ = saved;
        throw;
    }
    clip_ = saved;
}

}  // namespace vx
