#pragma once
// TCanvas: drawing on a picture container's 24-bit (or 32-bit) rows. Fills, outlines and clipping go through
// the shape masks of shape_mask.h, so that they line up to the pixel; lines, text and outlined text paths are
// drawn by QPainter on a QImage that shares the rows (QImage::Format_BGR888), clipped to the same mask.
// Palette pictures can be drawn on too: each colour drawn is stored as the nearest palette entry.
// Nothing here is antialiased except text drawn with TextOut.
//
// Fonts: Size is in points and becomes MulDiv(Size, 96, 72) pixels (a 96 dpi screen). "Arial" resolves
// through fontconfig (Liberation Sans).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/dib_graphic.h"
#include "platform/graphics/shape_mask.h"
#include "platform/graphics/stretch_blit.h"

namespace vx {

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TBrushStyle { bsSolid, bsClear };

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;  // below 1 counts as 1
    TPenStyle Style = TPenStyle::psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TFont {
    std::string Name = "Arial";
    int Size = 8;  // points
    TColor Color = clBlack;
    unsigned Style = 0;  // TFontStyle bits
    // Pixel height of the em at 96 dpi.
    int PixelHeight() const;
    // Sets Size from a pixel height (the platform's negative Height).
    void SetPixelHeight(int pixels);
    friend bool operator==(const TFont&, const TFont&) = default;
};

class TCanvas {
public:
    explicit TCanvas(TDibGraphic& target);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The picture drawn on. On a palette picture every drawn colour becomes its nearest palette entry.
    TDibGraphic& Target() { return *target_; }
    int Width() const { return target_->Width(); }
    int Height() const { return target_->Height(); }

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TStretchMode StretchMode = TStretchMode::COLORONCOLOR;

    // Clipping. Without a clip mask everything inside the picture is drawn.
    void SetClipMask(const TShapeMask& mask);
    void ResetClip();
    bool HasClip() const { return clip_.has_value(); }
    // The current clip as a mask (the whole picture without a clip).
    TShapeMask ClipMask() const;
    // The clip box: bounds of the clip, or the whole picture.
    TRect ClipRect() const;

    // Pixels as TColor ($00BBGGRR); outside the picture -1 and nothing.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // Shapes. The brush fills the inside, the pen draws a border of its width inside the rectangle.
    void FillRect(const TRect& rect);  // brush only
    void FrameRect(const TRect& rect);  // a 1-pixel border in the brush colour
    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    void Ellipse(int left, int top, int right, int bottom);
    void Polygon(const std::vector<TPoint>& points);
    void FillMask(const TShapeMask& mask, TColor color);

    // Lines with the pen; LineTo excludes the end point for 1-pixel pens.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }

    // Text with its top-left corner at (x, y). A solid brush fills the text's extent first.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    TPoint TextExtent(const std::string& text);  // X = width, Y = height

    // Paths: between BeginPath and EndPath, TextOut, Rectangle, Ellipse, RoundRect, Polygon and LineTo add
    // outlines to the path instead of drawing. StrokePath draws the path's outline with the pen, FillPath
    // fills it with the brush (winding rule), StrokeAndFillPath both; each empties the path.
    void BeginPath();
    void EndPath();
    void AbortPath();
    void StrokePath();
    void FillPath();
    void StrokeAndFillPath();
    bool InPath() const { return pathOpen_; }

    // Pictures. A graphic whose Transparent() is set is drawn with its colour key (a container's
    // EffectiveTransparentColor). StretchDraw uses StretchMode.
    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    // Repeats the graphic from rect's top-left corner in steps of its size while inside rect.
    void TileDraw(const TRect& rect, const TGraphic& graphic);
    // Draws every pixel of the graphic that is not the key colour.
    void DrawKeyed(int x, int y, const TGraphic& graphic, TColor key);
    void StretchDrawKeyed(const TRect& rect, const TGraphic& graphic, TColor key);

private:
    struct PathState;
    // Runs a QPainter drawing on the rows (a 24-bit copy for palette pictures, written back through the
    // pixel writer where it changed).
    template <typename Fn>
    void PaintWithQt(Fn draw);
    void CopyFrom(const TDibGraphic& picture, int x, int y, std::optional<uint32_t> key);
    void PaintMask(const TShapeMask& mask, TColor color);
    TShapeMask Clipped(TShapeMask mask) const;

    TDibGraphic* target_;
    std::optional<TShapeMask> clip_;
    TPoint penPos_;
    bool pathOpen_ = false;
    std::unique_ptr<PathState> path_;
};

}  // namespace vx
