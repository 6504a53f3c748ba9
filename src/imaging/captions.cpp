/*
 * Draws text captions onto pictures by writing them three times enlarged over a copy of the area
 * beneath, then averaging that copy back down. Draw hands a bitmap straight to DrawOn and takes
 * other pictures through a 24-bit copy. DrawOn measures and wraps at picture scale, places the
 * rectangle, writes the text on the work bitmap and puts the result back by plain drawing,
 * per-pixel copying or screening. For a rotated caption the background is turned back first, the
 * text written level and both turned forward together. The list draws its captions in order, so
 * later ones see the pixels of earlier ones.
 */
#include "imaging/captions.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/colors.h"
#include "imaging/blend_graphic.h"
#include "imaging/detail/item_steps.h"
#include "imaging/effect_processor.h"
#include "imaging/geometry_transforms.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/sysutils.h"

namespace vx {

// The names stand in the order of the TBorderStyle values, bsRounded = 0 to bsNone = 3, so a new
// style has to go into both lists at the same place.
const TEnumType& BorderStyleType() {
    static const TEnumType type{"TBorderStyle", {"bsRounded", "bsRectangle", "bsEllipse", "bsNone"}};
    return type;
}

const TEnumType& AlignmentType() {
    static const TEnumType type{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    return type;
}

const TClassInfo& TImageCaption::StaticClass() {
    using C = TImageCaption;
    // Registration runs once, on the first call. The parent's StaticClass is evaluated as an
    // argument, so the parent's class information exists before this class is built on it.
    static const TClassInfo& info =
        TClassBuilder<C>("TImageCaption", &TPositionedObject::StaticClass())
            .Strings("CaptionText", &C::CaptionText, &C::SetCaptionText)
            .Obj<TPersistentFont>("CaptionsFont", &C::CaptionsFont, &C::SetCaptionsFont, true)
            .Int("CaptionsColor", &C::CaptionsColor, &C::SetCaptionsColor)
            .Enum<TBorderStyle>("CaptionsBorder", BorderStyleType(), &C::CaptionsBorder, &C::SetCaptionsBorder)
            .Int("CaptionsBorderWidth", &C::CaptionsBorderWidth, &C::SetCaptionsBorderWidth)
            .Int("CaptionsBorderColor", &C::CaptionsBorderColor, &C::SetCaptionsBorderColor)
            .Int("CaptionSpacing", &C::CaptionSpacing, &C::SetCaptionSpacing)
            .Bool("Outlined", &C::Outlined, &C::SetOutlined)
            .Int("OutlineColor", &C::OutlineColor, &C::SetOutlineColor)
            .Int("OutlineWidth", &C::OutlineWidth, &C::SetOutlineWidth)
            .Bool("TransparentFont", &C::TransparentFont, &C::SetTransparentFont)
            .Bool("WordWrap", &C::WordWrap, &C::SetWordWrap)
            .Enum<TAlignment>("TextAlignment", AlignmentType(), &C::TextAlignment, &C::SetTextAlignment)
            .Register();
    return info;
}

// SetCaptionsFont and DrawOn use font_ without a null test, so the font has to exist from here on.
// A font already present is kept, but its name and colour are set again.
void TImageCaption::AfterConstruction() {
    TPositionedObject::AfterConstruction();
    if (!font_) font_ = Construct<TPersistentFont>();
    font_->SetName("Arial");
    font_->SetColor(0xFFFFFF);
}

TImageCaption::~TImageCaption() {
    FreeObject(font_);
}

void TImageCaption::SetCaptionTextString(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The loop goes one step past the end so that a last line without a break is stored too.
    // "a\r\nb\n" gives "a" and "b": the pair counts as one break, and a closing break adds no
    // empty line. "a\n\nb" keeps its empty middle line.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            if (i < text.size() || i > start) lines.push_back(text.substr(start, i - start));
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    text_ = std::move(lines);
}

namespace {
// Box measures are tripled on the work bitmap and added to the text's; beyond this they could only overflow.
constexpr int64_t kMaxBoxMeasure = INT32_MAX / 8;

// With the limit at an eighth of the int range, callers can double or triple a checked value in
// plain int without overflow.
int CheckedBoxMeasure(int64_t value) {
    if (value > kMaxBoxMeasure || value < -kMaxBoxMeasure)
        throw EEnvisionError("The caption is too large to be drawn on this picture.");
    return static_cast<int>(value);
}
}  // namespace

int TImageCaption::CaptionCornerRadius(const TCanvas& canvas) const {
    // The first value is widened before the addition, so the sum of two large ints reaches the
    // range check intact instead of overflowing.
    return CheckedBoxMeasure(int64_t{ScaleRelativeValue(canvas, borderWidth_)} + ScaleRelativeValue(canvas, spacing_));
}

// Alignment only shifts the start of the line inside the rectangle. A line wider than the
// rectangle gets a negative offset: 120 wide in 100, it starts 20 to the left when right-aligned
// and 10 to the left when centred.
void TImageCaption::DrawOutlinedText(TCanvas& b, const TRect& rect, int y, const std::string& text,
                                     TAlignment alignment, const TCanvas& target) const {
    const int tw = b.TextWidth(text);
    int offset = 0;
    if (alignment == taRightJustify)
        offset = rect.Width() - tw;
    else if (alignment == taCenter)
        offset = (rect.Width() - tw) / 2;
    const int x = rect.Left + offset;
    // A transparent font skips the filled letters, leaving just the outline; without an outline as
    // well, the line draws nothing.
    if (!transparentFont_) b.TextOut(x, y, text);
    if (outlined_) {
        const TPen saved = b.Pen;
        b.Pen.Color = outlineColor_;
        b.Pen.Width = ScaleRelativeValue(target, outlineWidth_);
        // Text put out inside the path is recorded as letter contours instead of being painted,
        // and StrokePath then draws them with the outline pen. The pen is restored afterwards
        // because the caller's bitmap canvas is used again for the next line.
        b.BeginPath();
        b.TextOut(x, y, text);
        b.EndPath();
        b.StrokePath();
        b.Pen = saved;
    }
}

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;  // the corners a turn uncovers

void CheckWorkSize(int64_t width, int64_t height) {
    // Negative sides are refused before the casts, which would turn them into huge values. The
    // product can wrap only if a side is above INT32_MAX, and the last two tests refuse that case.
    if (width < 0 || height < 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > MaxPicturePixels() ||
        width > INT32_MAX || height > INT32_MAX)
        throw EEnvisionError("The caption is too large to be drawn on this picture.");
}

// A turn's bounding box is at most the sum of the sides square.
void CheckTurnSize(const TDibGraphic& picture) {
    // A 300 x 100 picture is checked as 400 x 400, whatever the angle, so a turn may be refused
    // although its real result would have been smaller.
    const int64_t side = static_cast<int64_t>(picture.Width()) + picture.Height();
    CheckWorkSize(side, side);
}

void Turn(TEffectProcessor& processor, TDibGraphic& picture, double angle, TColor background) {
    CheckTurnSize(picture);
    detail::ProcessorRotate(processor, picture, angle, background);
}

// An angle of 0 passes as well, so DrawOn tests for a turn separately. A negative result from
// WholeAngle counts as no quarter turn.
bool IsQuarterTurn(double angle) {
    const int whole = TRotateTransform::WholeAngle(angle);
    return whole >= 0 && whole % 90 == 0;
}

// B becomes R's part of the picture (black when screened), enlarged three times. Pixels of R outside the
// picture are black.
void CopyCaptionArea(TEffectProcessor& processor, const TDibGraphic& picture, const TRect& r, bool black, TBitmap& b) {
    CheckWorkSize(3 * static_cast<int64_t>(r.Width()), 3 * static_cast<int64_t>(r.Height()));
    TBitmap area;
    area.NewImage(r.Width(), r.Height(), ifTrueColor);
    if (!black) {
        // Only the overlap of R and the picture is copied. With R.Left = -10 the copy starts at
        // picture column 0 and lands 10 pixels, or 30 bytes, into the row; with no overlap x1 is
        // not above x0 and the row stays as created.
        const int x0 = std::max(0, r.Left), x1 = std::min(picture.Width(), r.Right);
        for (int y = std::max(0, r.Top); y < std::min(picture.Height(), r.Bottom); ++y) {
            uint8_t* row = area.ScanLine(y - r.Top);
            if (picture.ImageFormat() == ifTrueColor) {
                if (x1 > x0) std::copy_n(picture.ScanLine(y) + 3 * x0, 3 * (x1 - x0), row + 3 * (x0 - r.Left));
            } else {
                // Other formats have no three-byte pixels to copy, so each colour is looked up
                // singly.
                for (int x = x0; x < x1; ++x) area.SetPixelColor(x - r.Left, y - r.Top, picture.PixelColor(x, y));
            }
        }
    }
    detail::ProcessorResize(processor, area, [&](TResizeSettings& s) {
        s.Width = 3 * r.Width();
        s.Height = 3 * r.Height();
        s.Proportional = true;
    });
    // The enlarged image replaces whatever B held, which lets DrawOn call this again for the
    // larger rectangle of a turned caption.
    b.SwapImage(area);
}

// Not interpolated: the stretch averages each 3 x 3 block, so the enlarged copy of the picture comes back
// pixel for pixel and only the letters' edges are smoothed (a resampling filter would blur the picture
// under the caption).
void Shrink(TEffectProcessor& processor, TDibGraphic& picture, int width, int height) {
    detail::ProcessorResize(processor, picture, [&](TResizeSettings& s) {
        s.Width = width;
        s.Height = height;
        s.Proportional = true;
        s.ProportionalSetting = rsAuto;
        s.Interpolated = false;
        s.Filter = ifLanczos3;
    });
}

// Restores the canvas font on the way out.
struct FontScope {
    TCanvas& canvas;
    TFont saved;
    explicit FontScope(TCanvas& c) : canvas(c), saved(c.Font) {}
    // The destructor also covers the early returns and exceptions in DrawOn, so the picture's
    // canvas never keeps the caption's font.
    ~FontScope() { canvas.Font = saved; }
};

}  // namespace

void TImageCaption::Draw(TGraphic* target) {
    if (!Enabled() || !target || target->Empty()) return;
    if (auto* dib = dynamic_cast<TDibGraphic*>(target)) {
        DrawOn(*dib);
        return;
    }
    TBitmap copy;
    copy.Assign(*target);
    copy.ConvertTo(ifTrueColor);
    // The picture is assigned back only when DrawOn drew something, so a blank caption does not
    // cost another format its round trip through 24 bits.
    if (DrawOn(copy)) target->Assign(copy);
}

// Returns false when it stops before changing any pixel, which Draw relies on. Sizes or angles
// that cannot be handled raise an exception instead.
bool TImageCaption::DrawOn(TDibGraphic& picture) {
    if (picture.Empty()) return false;
    // The lines are tested together, so a caption made of several empty or blank lines counts as
    // no text.
    std::string joined;
    for (const std::string& line : text_) joined += line;
    if (Trim(joined).empty()) return false;
    // Wrapping works on a copy: its breaks depend on this picture's size, and text_ must keep the
    // lines as typed for the next picture.
    std::vector<std::string> lines = text_;

    TCanvas& canvas = picture.Canvas();
    const int W = ClipWidth(canvas), H = ClipHeight(canvas);
    TFont font = font_->ToFont();
    if (font_->Color() == clAutoColor) font.Color = GetContrastColor(TEffectProcessor().DominantColor(picture))[3];
    int size = ScaleFontToImage(canvas, font.Size);
    if (size < 3) size = 3;
    if (size > kMaxCaptionFontPoints) throw EEnvisionError("The caption's font is too large to be drawn.");
    font.Size = size;
    FontScope keepFont(canvas);
    // The font has to be on the canvas before wrapping and layout, since both measure their text
    // through this canvas.
    canvas.Font = font;

    const int m = CaptionCornerRadius(canvas);
    const int borderPen = 3 * CheckedBoxMeasure(ScaleRelativeValue(canvas, borderWidth_));
    TCanvasMeasure measure(canvas);
    const double turn = Rotation();
    // NaN compares unequal to 0 and would otherwise be taken for a turn.
    if (!std::isfinite(turn)) throw EEnvisionError("The caption's rotation is not a valid number.");
    // At exactly 90 or 270 degrees the lines run along the picture's height. On an 800 x 600
    // picture with m = 20 they wrap at 560, otherwise at 760.
    if (wordWrap_) WrapCaptionLines(lines, (turn == 90 || turn == 270 ? H : W) - 2 * m, measure);

    TCaptionLayout layout;
    layout.W = W;
    layout.H = H;
    layout.Margin = m;
    layout.OffsetX = ScaleRelativeValue(canvas, CaptionOffsetX());
    layout.OffsetY = ScaleRelativeValue(canvas, CaptionOffsetY());
    layout.ZeroSpacing = spacing_ == 0;
    layout.Position = CaptionsPosition();
    TRect r = LayoutCaptionText(lines, layout, measure);
    if (r.Width() <= 0 || r.Height() <= 0) return false;

    TEffectProcessor processor;
    TBitmap b;
    CopyCaptionArea(processor, picture, r, Watermarked(), b);
    // The tripled size of the level caption is kept because B is about to be replaced by a larger
    // area, and the text must still be written at this size.
    const int levelW = b.Width(), levelH = b.Height();

    // With a turn the coverage of the copied background travels beside B (white covered, black not), so
    // the corners a turn uncovers never reach the picture.
    std::unique_ptr<TBitmap> cover;
    if (turn != 0) {
        // This first turn serves only to find the size of the turned box; its pixels are
        // discarded. R then takes that size while its anchored edges stay put: a 100 x 40
        // rectangle ending at (500, 300), lower right, turned by 90 degrees becomes 40 x 100 with
        // Left = 460 and Top = 200.
        Turn(processor, b, turn, kMagenta);
        const int w3 = b.Width() / 3, h3 = b.Height() / 3;
        switch (CaptionsPosition()) {
            case olUpperLeft:
            case olUpperRight:
            case olUpperCentered:
                break;
            case olLowerLeft:
            case olLowerRight:
            case olLowerCentered:
                r.Top = r.Bottom - h3;
                break;
            case olCentered:
                r.Top = H / 2 - h3 / 2;
                break;
        }
        switch (CaptionsPosition()) {
            case olUpperLeft:
            case olLowerLeft:
                break;
            case olUpperRight:
            case olLowerRight:
                r.Left = r.Right - w3;
                break;
            // The three centred anchors share this case and are centred on the picture's width.
            default:
                r.Left = W / 2 - w3 / 2;
                break;
        }
        r.Right = r.Left + w3;
        r.Bottom = r.Top + h3;
        if (r.Width() <= 0 || r.Height() <= 0) return false;
        CopyCaptionArea(processor, picture, r, Watermarked(), b);
        cover = std::make_unique<TBitmap>();
        cover->NewImage(b.Width(), b.Height(), ifTrueColor);
        // The cover starts fully white and goes through the same turns as B, in the same order, so
        // both keep the same size and can be compared pixel by pixel.
        std::fill_n(cover->Bits(), cover->ImageSizeBytes(), uint8_t{255});
        Turn(processor, b, -turn, kMagenta);
        Turn(processor, *cover, -turn, clBlack);
    }

    // The caption is written level in the middle of the background turned back, where the first turn
    // took it from; without a turn (or with a quarter turn) that is all of B.
    const TRect inner = Rect((b.Width() - levelW) / 2, (b.Height() - levelH) / 2, (b.Width() - levelW) / 2 + levelW,
                             (b.Height() - levelH) / 2 + levelH);
    b.SetTransparent(false);
    TCanvas& bc = b.Canvas();
    bc.Brush.Color = color_ == clNone ? clWhite : color_;
    bc.Brush.Style = color_ == clNone ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
    bc.Font = font;
    // One point less than triple, so 12 points become 35; the lines were measured at the untripled
    // size.
    bc.Font.Size = std::max(7, 3 * size - 1);
    bc.Pen.Width = borderPen;
    bc.Pen.Color = borderColor_;
    // The shape call both fills and frames the box, so with bsNone the caption colour does not
    // show either.
    switch (border_) {
        case bsRounded:
            bc.RoundRect(inner.Left, inner.Top, inner.Right, inner.Bottom, 3 * m, 3 * m);
            break;
        case bsRectangle:
            bc.Rectangle(inner.Left, inner.Top, inner.Right, inner.Bottom);
            break;
        case bsEllipse:
            bc.Ellipse(inner.Left, inner.Top, inner.Right, inner.Bottom);
            break;
        case bsNone:
            break;
    }
    // Half the margin is taken before tripling: m = 15 gives 7, so the text starts 21 rows down.
    int y = inner.Top + 3 * (m / 2);
    for (const std::string& line : lines) {
        const TBrush brush = bc.Brush;
        // A clear brush keeps each line from painting a background box over the frame and the
        // picture copy.
        bc.Brush.Style = TBrushStyle::bsClear;
        DrawOutlinedText(bc, inner, y, line, alignment_, canvas);
        bc.Brush = brush;
        // The step is the height of "X" rather than of the line, so empty lines take up the same
        // space as the others.
        y += bc.TextHeight("X");
    }

    if (turn != 0) {
        Turn(processor, b, turn, kMagenta);
        Turn(processor, *cover, turn, clBlack);
    }
    // The proportional resize to a third: the long side exactly, the other in proportion.
    const int w3 = b.Width() / 3, h3 = b.Height() / 3;
    if (w3 < 2 || h3 < 2) return false;
    // A turn that is no quarter turn grows the bitmap; centred on R, the copied background lands back on
    // the pixels it came from.
    const bool centred = turn != 0 && !IsQuarterTurn(turn);
    // Called with the expected size before the shrink and with the real size after it. When
    // centred, a result 140 wide over an R that is 100 wide at 50 starts at 50 - 20 = 30.
    auto origin = [&](int fw, int fh) {
        return centred ? TPoint{r.Left + (r.Width() - fw) / 2, r.Top + (r.Height() - fh) / 2} : TPoint{r.Left, r.Top};
    };
    if (cover) {
        // Uncovered pixels take what lies below them (black when screened) before the shrink, so nothing
        // of the turn's corners bleeds into the caption's edge.
        const TPoint at = origin(w3, h3);
        for (int by = 0; by < b.Height(); ++by) {
            uint8_t* p = b.ScanLine(by);
            const uint8_t* c = cover->ScanLine(by);
            for (int bx = 0; bx < b.Width(); ++bx) {
                // The cover is grey, so one channel is enough to test.
                if (c[3 * bx] != 0) continue;
                // Each 3 x 3 block stands for one picture pixel: bx = 7 reads column at.X + 2.
                const uint32_t below = Watermarked() ? 0 : picture.PixelColor(at.X + bx / 3, at.Y + by / 3);
                p[3 * bx] = below & 255;
                p[3 * bx + 1] = (below >> 8) & 255;
                p[3 * bx + 2] = (below >> 16) & 255;
            }
        }
    }
    Shrink(processor, b, w3, h3);
    // Shrunk with the same settings to stay aligned with B. Averaging leaves partly covered edge
    // pixels above 0, so they are drawn; their uncovered share already holds the picture's own
    // colours.
    if (cover) Shrink(processor, *cover, w3, h3);
    const int fw = b.Width(), fh = b.Height();
    const TPoint at = origin(fw, fh);
    const int x0 = at.X, y0 = at.Y;

    if (Watermarked()) {
        // Turned: the uncovered pixels are black and screen to nothing, so no key colour is needed.
        if (cover) {
            TBitmap black;
            black.NewImage(picture.Width(), picture.Height(), ifTrueColor);
            // Drawing onto a black sheet of the picture's size lets the canvas clip a caption that
            // hangs over the edge.
            black.Canvas().Draw(x0, y0, b);
            BlendGraphicOnto(picture, black, 0, 0);
        } else {
            b.SetTransparent(true);
            BlendGraphicOnto(picture, b, x0, y0);
        }
        return true;
    }
    // Without a turn B is a full rectangle with the picture's own background in it, so it can be
    // drawn whole.
    if (!cover) {
        canvas.Draw(x0, y0, b);
        return true;
    }
    for (int yy = 0; yy < fh; ++yy) {
        const uint8_t* c = cover->ScanLine(yy);
        const uint8_t* p = b.ScanLine(yy);
        for (int x = 0; x < fw; ++x) {
            if (c[3 * x] == 0) continue;  // uncovered: the picture stays as it was
            const int px = x0 + x, py = y0 + yy;
            // A turned caption may reach beyond the picture, and this loop writes pixels directly,
            // so it clips for itself.
            if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) continue;
            picture.SetPixelColor(px, py, static_cast<uint32_t>(p[3 * x] | p[3 * x + 1] << 8 | p[3 * x + 2] << 16));
        }
    }
    return true;
}

// --- the list and the model

const TClassInfo& TImageCaptions::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TImageCaptions>("TImageCaptions", &TXOMClass::StaticClass()).Register();
    return info;
}

// With four captions the reports are 0, 0, 25, 50, 75, 100; an empty list reports 0 and 100 and
// never divides by n. The count is read once, so a progress handler must not remove captions.
void TImageCaptions::DrawAll(TGraphic* target, const TCaptionProgressEvent& onProgress) {
    const int n = Count();
    if (onProgress) onProgress(this, 0);
    for (int i = 0; i < n; ++i) {
        if (onProgress) onProgress(this, MulDiv(i, 100, n));
        GetItem(i)->Draw(target);
    }
    if (onProgress) onProgress(this, 100);
}

const TClassInfo& TImageCaptionModel::StaticClass() {
    using M = TImageCaptionModel;
    // Builds one setter for each font index. It assigns into the model's own font rather than
    // replacing the pointer, so ownership stays with the model; the index is captured by value
    // because the setter outlives this call.
    auto setFont = [](int i) {
        return [i](M& m, TPersistentFont* f) {
            if (i == 0) m.Font1()->Assign(f);
            if (i == 1) m.Font2()->Assign(f);
            if (i == 2) m.Font3()->Assign(f);
        };
    };
    static const TClassInfo& info = TClassBuilder<M>("TImageCaptionModel", &TXOMModel::StaticClass())
                                        .Obj<TImageCaptions>("Captions", &M::Captions, nullptr, true)
                                        .Obj<TPersistentFont>("Font1", &M::Font1, setFont(0), true)
                                        .Obj<TPersistentFont>("Font2", &M::Font2, setFont(1), true)
                                        .Obj<TPersistentFont>("Font3", &M::Font3, setFont(2), true)
                                        .Register();
    return info;
}

// Fonts already present are kept, but name, size and the first font's bold style are set again.
void TImageCaptionModel::AfterConstruction() {
    TXOMModel::AfterConstruction();
    CreateClassOnce(captions_, "Captions", 0, this);
    const int sizes[3] = {28, 22, 18};
    for (int i = 0; i < 3; ++i) {
        if (!fonts_[i]) fonts_[i] = Construct<TPersistentFont>();
        fonts_[i]->SetName("Arial");
        fonts_[i]->SetSize(sizes[i]);
    }
    fonts_[0]->SetStyle(fsBold);
}

void TImageCaptionModel::BeforeDestruction() {
    // The model frees its fonts before the base class teardown, and Font1 to Font3 return null
    // from then on.
    for (TPersistentFont*& f : fonts_) {
        FreeObject(f);
        f = nullptr;
    }
    TXOMModel::BeforeDestruction();
}

TImageCaptionModel::~TImageCaptionModel() = default;

}  // namespace vx
