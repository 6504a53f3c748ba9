/*
 * Draws a frame design onto a picture. RenderFrameLayers feeds the output of each layer into the
 * next, and RenderFrameLayer turns one layer's settings into sizes, a shape region, a composed
 * bitmap, an optional shadow and finally the accent, which is the same routine run once more on
 * the framed part. ApplyFrameDesign adds captions and then watermarks on top of the finished
 * frame. Sizes come from stored designs, so they are checked before they are converted to int or
 * used to create a bitmap. A canvas clip set for one drawing step is reset before the next, since
 * later steps draw on the same target.
 */
#include "imaging/frame_render.h"

#include <cmath>
#include <cstring>

#include "framework/colors.h"
#include "imaging/blend_modes.h"
#include "imaging/colour_transforms.h"
#include "imaging/detail/item_steps.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "imaging/feathering.h"
#include "imaging/resize_transform.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/sysutils.h"

namespace vx {

// --- helpers

std::unique_ptr<TDibGraphic> LoadPictureFromStream(const TMemoryStream& stream, const std::string& ext) {
    // No bytes means no picture, which callers treat as an unset mask or texture. Bytes with an
    // unknown extension are an error instead.
    if (stream.Bytes().empty()) return nullptr;
    std::unique_ptr<TDibGraphic> picture;
    if (UpperCase(ext) == ".GIF")
        picture = std::make_unique<TGifGraphic>();
    else
        picture = CreateGraphicForFile("test" + ext);
    if (!picture)
        throw EInvalidGraphic(Format("Graphic files of %s format are not supported or not registered", {ext}));
    // Reads straight from the layer's bytes without copying them, and leaves the position of the
    // const stream alone.
    TReadOnlyMemoryStream in(stream.Bytes().data(), static_cast<int64_t>(stream.Bytes().size()));
    picture->LoadFromStream(in);
    return picture;
}

std::vector<std::vector<uint8_t>> BuildColorKeyMask(TDibGraphic& bitmap, TColor keyColor, int tolerance) {
    const TColor key = SystemColorToRgb(keyColor);
    const int c[3] = {GetRValue(key), GetGValue(key), GetBValue(key)};
    int lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        // The tolerance is a percentage of each key channel, not of the full range. For white and
        // 5 percent it is 13, so values from 242 up match; a key channel of 0 gets no tolerance
        // and must match exactly.
        lo[i] = c[i] - MulDiv(c[i], tolerance, 100);
        hi[i] = c[i] + MulDiv(c[i], tolerance, 100);
    }
    // This changes the caller's bitmap, because the loop below reads three bytes per pixel.
    if (bitmap.ImageFormat() != ifTrueColor) bitmap.ConvertTo(ifTrueColor);
    // Indexed by column first, mask[x][y], as CopyMaskedPixels expects.
    std::vector<std::vector<uint8_t>> mask(static_cast<size_t>(bitmap.Width()),
                                           std::vector<uint8_t>(static_cast<size_t>(bitmap.Height()), 0));
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            // Scan lines store blue, green, red, so the order is turned round to match lo and hi.
            const int v[3] = {p[2], p[1], p[0]};
            bool in = true;
            for (int i = 0; i < 3; ++i) in = in && v[i] >= lo[i] && v[i] <= hi[i];
            mask[x][y] = in ? 1 : 0;
        }
    }
    return mask;
}

void CopyMaskedPixels(TDibGraphic& dest, const TDibGraphic& source, std::vector<std::vector<uint8_t>>& mask) {
    // Limited to the area shared by both pictures and the mask, so differing sizes leave the rest
    // of dest unchanged.
    const int w = std::min({dest.Width(), source.Width(), static_cast<int>(mask.size())});
    for (int x = 0; x < w; ++x) {
        const int h = std::min({dest.Height(), source.Height(), static_cast<int>(mask[x].size())});
        for (int y = 0; y < h; ++y)
            if (mask[x][y]) dest.SetPixelColor(x, y, source.PixelColor(x, y));
    }
    // The mask is used up by the call; a second call with it would copy nothing.
    mask.clear();
}

void CenterSquareRect(TRect& r) {
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    if (w <= h) {
        // Takes half the difference from each end of the longer side. A 100 x 60 rectangle loses
        // 20 left and right and becomes 60 x 60; with an odd difference, such as 101 x 60, the
        // result is one pixel off square.
        const int d = static_cast<int>(Round(h / 2.0) - Round(w / 2.0));
        r.Top += d;
        r.Bottom -= d;
    } else {
        const int d = static_cast<int>(Round(w / 2.0) - Round(h / 2.0));
        r.Left += d;
        r.Right -= d;
    }
}

void TileGraphic(TCanvas& canvas, const TGraphic& graphic) {
    if (graphic.Width() <= 0 || graphic.Height() <= 0) return;
    canvas.TileDraw(canvas.ClipRect(), graphic);
}

void ExcludeShapeClip(TCanvas& canvas) {
    // A full mask XORed with the current clip gives its complement, so drawing then reaches just
    // the area outside the shape. The caller sets the shape as the clip first and resets it
    // afterwards.
    TShapeMask all = TShapeMask::Full(canvas.Width(), canvas.Height());
    all.Xor(canvas.ClipMask());
    canvas.SetClipMask(all);
}

// --- one layer

namespace {

void CheckSide(double v) {
    // Infinity and NaN would pass through the arithmetic below into conversions to int, which are
    // undefined for them.
    if (!std::isfinite(v)) throw EEnvisionError("The frame layer's sizes are not valid numbers.");
}

void CheckBitmapSize(long double w, long double h) {
    // Written as !(w >= 0) because comparisons with NaN are false, so NaN is refused along with
    // negative sizes. The checks use floating point, where the product cannot overflow as it could
    // in int.
    if (!(w >= 0) || !(h >= 0) || w > INT32_MAX || h > INT32_MAX || w * h > static_cast<long double>(MaxPicturePixels()))
        throw EEnvisionError("The framed picture would be too large.");
}

// The picture's offset inside a target that an outer shadow of effective width S grew.
TPoint ShadowOffset(TWindDirection direction, int s) {
    // A diagonal caller passes the whole growth as s, the others half of it. If the target grew by
    // 20, wdNW gives (20, 20), while wdN has s = 10 and gives (10, 20).
    switch (direction) {
        case wdCenter:
            return {s, s};
        case wdN:
            return {s, 2 * s};
        case wdE:
            return {0, s};
        case wdS:
            return {s, 0};
        case wdW:
            return {2 * s, s};
        case wdNE:
            return {0, s};
        case wdSE:
            return {0, 0};
        case wdSW:
            return {s, 0};
        case wdNW:
            return {s, s};
    }
    return {0, 0};
}

bool Diagonal(TWindDirection d) {
    return d == wdNE || d == wdSE || d == wdSW || d == wdNW;
}

void FillBitmap(TBitmap& b, int w, int h, TColor color) {
    b.NewImage(w, h, ifTrueColor);
    // An empty bitmap has no first row to fill, so the size is tested before ScanLine(0).
    if (w <= 0 || h <= 0) return;
    uint8_t* first = b.ScanLine(0);
    for (int x = 0; x < w; ++x) {
        first[3 * x] = static_cast<uint8_t>(GetBValue(color));
        first[3 * x + 1] = static_cast<uint8_t>(GetGValue(color));
        first[3 * x + 2] = static_cast<uint8_t>(GetRValue(color));
    }
    // Copying the finished first row sets each further row at once, padding included.
    for (int y = 1; y < h; ++y) std::memcpy(b.ScanLine(y), first, b.RowBytes());
}

void StretchOrTile(TCanvas& canvas, const TGraphic& texture, TFrameTextureStyle style) {
    if (texture.Width() <= 0 || texture.Height() <= 0) return;
    // Both ways draw into the current clip, so the caller chooses the area by setting the clip
    // beforehand.
    if (style == ftsStretch)
        canvas.StretchDraw(canvas.ClipRect(), texture);
    else
        TileGraphic(canvas, texture);
}

// The layer's effect run on a picture through a temporary image item; the picture comes back also when
// the effect fails.
void RunLayerEffect(const TBaseFramer& layer, TDibGraphic& picture) {
    // A stored design only changes the picture: effects that write, load or rename files are refused, so
    // framing a picture never reaches a path the design names.
    const TEffect effect = layer.Effect()->Effect();
    // The test comes before the effect runs, so a refused effect leaves the picture unchanged.
    if (!EffectChangesPicture(effect) || effect == efConvertFile || effect == efSave || effect == efLoad)
        throw EEnvisionError("The effect \"" + EffectNames(effect) + "\" cannot fill a frame.");
    detail::OnItem(picture, [&](TImageItem* item) { layer.Effect()->ApplyEffect(item); });
}

}  // namespace

// Draws one layer around source into target. The source is read until late in the routine, so it
// must be a different picture from target. With grow the bitmap gets larger by the frame; without
// it the longer side is kept and the picture shrinks inside. A null accent ends the work after the
// shadow.
void RenderFrameLayer(const TBaseFramer& layer, const TDibGraphic& source, TBitmap& target, bool grow,
                      TFramingMethod method, TColor autoColor, const TBaseFramer* accent) {
    const int W = source.Width(), H = source.Height();
    // 1. Colours.
    const TColor FC = layer.FrameColor() == clAutoColor ? autoColor : layer.FrameColor();
    const TColor SC = layer.ShadowColor() == clAutoColor ? autoColor : layer.ShadowColor();
    // An automatic back colour is derived from the resolved shadow colour, so SC has to be settled
    // first; GC depends on FC in the same way.
    const TColor SB = layer.ShadowBackColor() == clAutoColor ? GetContrastColor(SC)[1] : layer.ShadowBackColor();
    const TColor GC = layer.GradientColor() == clAutoColor ? GetContrastColor(FC)[1] : layer.GradientColor();

    // 2-5. Side sizes and the shadow width.
    auto own = [&](double v) { return v == -1.0 ? layer.FrameSize() : v; };
    double L = own(layer.FrameSizeLeft()), T = own(layer.FrameSizeTop()), R = own(layer.FrameSizeRight()),
           B = own(layer.FrameSizeBottom());
    for (double v : {L, T, R, B}) CheckSide(v);
    // Percentages use the shorter side, so a given value yields the same pixel width on a
    // landscape and a portrait of equal dimensions.
    const int S = H < W ? H : W;
    if (layer.FrameUnit() == fuPercent) {
        L = L * S / 100;
        T = T * S / 100;
        R = R * S / 100;
        B = B * S / 100;
    }
    int D = layer.ShadowUnit() == fuPixels ? layer.ShadowSize() : MulDiv(S, layer.ShadowSize(), 100);
    const bool customMask = layer.FrameStyle() == fsCustomMask;
    if (customMask) {
        // A custom mask lies within the picture's own area, so there are no sides and the bitmap
        // is not enlarged.
        L = T = R = B = 0;
    } else {
        // Each side is capped at a quarter of its dimension, so two opposite sides leave at least
        // half for the picture. On 800 x 600 that is 200 left and right, 150 top and bottom.
        L = std::min(L, double(W / 4));
        R = std::min(R, double(W / 4));
        T = std::min(T, double(H / 4));
        B = std::min(B, double(H / 4));
        D = std::min({D, W / 2, H / 2});
    }
    if (method == fmRatio) {
        // On 800 x 600 with sides of 30, top and bottom become 30 * 600 / 800 = 22.5. The grown
        // frame is then 860 x 645, still 4:3.
        if (W > H) {
            T = T * H / W;
            B = B * H / W;
        } else if (H > 0) {
            L = L * W / H;
            R = R * W / H;
        }
    }

    // 6. The frame bitmap's size.
    double NW, NH;
    int fw, fh;
    if (layer.TransparantFrame()) {
        NW = W;
        NH = H;
        fw = W;
        fh = H;
    } else if (grow) {
        // Rounds the sum of two sides, while the inner rectangle below rounds them one by one, so
        // the two can differ by a pixel.
        NW = W + static_cast<double>(Round(L + R));
        NH = H + static_cast<double>(Round(T + B));
        CheckBitmapSize(NW, NH);
        fw = static_cast<int>(NW);
        fh = static_cast<int>(NH);
    } else {
        if (W > H) {
            // The long side stays and the short one follows from the shrunken picture. With 800 x
            // 600 and L + R = 60 the picture becomes 740 x 555 and the bitmap 800 x 615.
            NW = W;
            NH = (L + R) + (W - (L + R)) * H / W;
        } else {
            NH = H;
            NW = (T + B) + (H - (T + B)) * W / H;
        }
        // Must come before the casts, since converting a double outside the range of int is
        // undefined.
        CheckBitmapSize(NW, NH);
        fw = static_cast<int>(NW);
        fh = static_cast<int>(NH);
        const double frac = W > H ? NH - std::trunc(NH) : NW - std::trunc(NW);
        // A fractional short side is settled by one pixel. For a landscape of 800, a height of
        // 615.7 takes one pixel off the width, while 615.3 raises the height to 616.
        if (Round(frac) == 1) {
            if (W > H) {
                --fw;
                --NW;
            } else {
                --fh;
                --NH;
            }
        } else if (frac > 0) {
            if (W > H) {
                ++fh;
                NH = fh;
            } else {
                ++fw;
                NW = fw;
            }
        }
    }
    CheckBitmapSize(fw, fh);
    if (D < 0) D = 0;

    TBitmap F;
    FillBitmap(F, fw, fh, FC);
    // 7. Gradient (gdCircular has no drawing: the frame keeps FrameColor).
    if (layer.FrameFillStyle() == ffsGradient)
        DrawGradient(F.Canvas(), FC, GC, Rect(0, 0, fw, fh), layer.GradientDirection(), layer.GradientPosition());

    // 8. The inner rectangle and the picture origin.
    TRect inner = Rect(static_cast<int>(Round(L)), static_cast<int>(Round(T)),
                       static_cast<int>(Trunc(NW - static_cast<double>(Round(R)))),
                       static_cast<int>(Trunc(NH - static_cast<double>(Round(B)))));
    // Saved before inner may be cut down to a square. The picture is still drawn from this corner,
    // so a circle or square shows its middle part.
    const TPoint origin{inner.Left, inner.Top};

    // 9. The picture scaled into it (a 24-bit picture that fits already is drawn as it is).
    TDibGraphic scaled;
    // Points at the source until a scaled or converted copy is needed, which avoids copying a
    // picture that fits already.
    const TDibGraphic* P = &source;
    if (!layer.TransparantFrame() &&
        (inner.Width() != W || inner.Height() != H || source.ImageFormat() != ifTrueColor)) {
        if (inner.Width() < 0 || inner.Height() < 0) throw EEnvisionError("The frame is wider than the picture.");
        scaled.Assign(source);
        if (scaled.ImageFormat() != ifTrueColor) scaled.ConvertTo(ifTrueColor);
        // Even a grown frame can need scaling: with W = 200 and sides of 22.4 the bitmap is 245
        // wide, but the sides round to 22 each and leave 201.
        if (inner.Width() != W || inner.Height() != H) {
            TResizeTransform fit;
            fit.Width = inner.Width();
            fit.Height = inner.Height();
            fit.Apply(scaled);
        }
        P = &scaled;
    }
    // 10-11. Shape and its region.
    const TFrameStyle style = layer.FrameStyle();
    if (style == fsSquare || style == fsRoundedSquare || style == fsCircle) CenterSquareRect(inner);
    // The corner size is the mean of the two opposite sides, so a thicker frame gets rounder
    // corners.
    const int cornerW = static_cast<int>(Round((L + R) / 2)), cornerH = static_cast<int>(Round((T + B) / 2));
    TShapeMask region;
    // Takes the size as arguments because the same shape is needed for the frame bitmap here and
    // later for the target's canvas.
    auto regionFor = [&](int w, int h) {
        if (style == fsRoundedRectangle || style == fsRoundedSquare)
            return TShapeMask::RoundRect(w, h, inner, cornerW, cornerH);
        if (style == fsCircle || style == fsEllipse) return TShapeMask::Ellipse(w, h, inner);
        return TShapeMask::Rectangle(w, h, inner);
    };
    region = regionFor(fw, fh);

    // 12. Composition.
    if (layer.TransparantFrame() || customMask) {
        // M tells frame from picture: it starts in a plain colour, and the area for the picture is
        // painted black, either from the region or from the mask picture.
        TBitmap M;
        FillBitmap(M, fw, fh, layer.TransparantFrame() ? FC : clWhite);
        if (layer.TransparantFrame() && layer.FrameFillStyle() == ffsTexture) {
            if (auto texture = LoadPictureFromStream(layer.TextureStream(), layer.FrameTextureExt())) {
                M.Canvas().ResetClip();
                StretchOrTile(M.Canvas(), *texture, layer.TextureStyle());
            }
        }
        if (layer.TransparantFrame() && layer.FrameFillStyle() == ffsEffect) {
            // The frame shows the effect copy of the picture, stretched over the whole bitmap.
            F.Canvas().ResetClip();
            F.Canvas().StretchDraw(Rect(0, 0, fw, fh), source);
            RunLayerEffect(layer, F);
        }
        TColor key = FC;
        if (customMask) {
            key = clWhite;
            // The mask is stretched to the frame bitmap whatever its own proportions. Without mask
            // bytes M becomes black throughout, and MaskInvert plays no part.
            if (auto mask = LoadPictureFromStream(layer.MaskStream(), layer.CustomMaskExt())) {
                TDibGraphic m;
                m.Assign(*mask);
                TResizeTransform fit;
                fit.Width = fw;
                fit.Height = fh;
                fit.Apply(m);
                if (layer.MaskInvert()) TNegativeTransform().Apply(m);
                M.Canvas().Draw(0, 0, m);
            } else {
                M.Canvas().FillMask(TShapeMask::Full(fw, fh), clBlack);
            }
        } else {
            M.Canvas().FillMask(region, clBlack);
        }
        if (layer.FrameFillStyle() == ffsEffect) {
            if (customMask) {
                // Mask pixels with each channel at 242 or more take the colour from F; the others
                // keep the source pixel.
                auto keyed = BuildColorKeyMask(M, clWhite, 5);
                target.Assign(source);
                target.ConvertTo(ifTrueColor);
                CopyMaskedPixels(target, F, keyed);
            } else {
                // F already holds the effect copy here, so the untouched picture is drawn back
                // inside the shape and the effect stays visible around it.
                F.Canvas().SetClipMask(region);
                F.Canvas().Draw(0, 0, source);
                F.Canvas().ResetClip();
                target.Assign(F);
            }
        } else {
            // The picture covers F completely; ScreenMask then combines it with M, using the key
            // colour chosen above.
            F.Canvas().Draw(0, 0, source);
            TBlender blender;
            TDibGraphic screened;
            blender.ScreenMask(F, M, screened, key);
            target.Assign(screened);
        }
    } else {
        // The plain frame bitmap becomes the target without copying. F is not used after this.
        target.SwapImage(F);
    }

    // 13. Picture, texture, shadow.
    TCanvas& tc = target.Canvas();
    if (!customMask && !layer.TransparantFrame()) {
        // The clip cuts the picture to the shape, so the frame's fill stays visible outside it.
        tc.SetClipMask(regionFor(target.Width(), target.Height()));
        tc.Draw(origin.X, origin.Y, *P);
        tc.ResetClip();
    }
    if (!layer.TransparantFrame() && layer.FrameFillStyle() == ffsTexture) {
        // A layer set to texture but without texture bytes keeps its plain frame colour.
        if (auto texture = LoadPictureFromStream(layer.TextureStream(), layer.FrameTextureExt())) {
            tc.SetClipMask(regionFor(target.Width(), target.Height()));
            ExcludeShapeClip(tc);
            StretchOrTile(tc, *texture, layer.TextureStyle());
            tc.ResetClip();
        }
    }
    if (!customMask && !layer.TransparantFrame() && layer.FrameFillStyle() == ffsEffect) {
        // The frame area shows the effect copy of the picture, enlarged to the whole bitmap.
        TDibGraphic effected;
        // The effect works on a copy, because P may point at the caller's source, which must stay
        // unchanged.
        effected.Assign(*P);
        RunLayerEffect(layer, effected);
        tc.SetClipMask(regionFor(target.Width(), target.Height()));
        ExcludeShapeClip(tc);
        tc.StretchDraw(tc.ClipRect(), effected);
        tc.ResetClip();
    }
    // How far the shadow step pushed the framed picture from its place. It stays zero unless an
    // outer shadow enlarged the bitmap, and the accent below depends on it.
    TPoint moved{0, 0};
    if (layer.DropShadow() && D > 0) {
        // The width is noted before the call, since the target is both input and output of the
        // feathering and its old size is gone afterwards.
        const int before = target.Width();
        TFeathering().Execute(target, &target, D, SB, SC, layer.ShadowDirection(), layer.ShadowPosition(), grow);
        if (layer.ShadowPosition() == spOuter && grow) {
            const int grown = target.Width() - before;
            moved = ShadowOffset(layer.ShadowDirection(), Diagonal(layer.ShadowDirection()) ? grown : grown / 2);
        }
    }

    // 14. The accent frames the picture where it now lies, centred on it.
    if (accent) {
        // Starts from the rectangle after any squaring, so the accent of a circle follows the
        // square around it.
        TRect at = inner;
        at.Left += moved.X;
        at.Right += moved.X;
        at.Top += moved.Y;
        at.Bottom += moved.Y;
        if (at.Width() <= 0 || at.Height() <= 0) return;
        // The area is copied out first, because the accent is drawn back into the same target it
        // was taken from.
        TBitmap part;
        part.NewImage(at.Width(), at.Height(), ifTrueColor);
        for (int y = 0; y < at.Height(); ++y)
            for (int x = 0; x < at.Width(); ++x) part.SetPixelColor(x, y, target.PixelColor(at.Left + x, at.Top + y));
        TBitmap framed;
        // Passing no accent ends the recursion after this one level.
        RenderFrameLayer(*accent, part, framed, grow, method, autoColor, nullptr);
        // Half the growth goes to each side. A part of 100 pixels framed to 110 is placed 5 pixels
        // further left and so covers the inner edge of the main frame.
        const double dx = (framed.Width() - part.Width()) / 2.0, dy = (framed.Height() - part.Height()) / 2.0;
        tc.ResetClip();
        tc.Draw(at.Left - static_cast<int>(Round(dx)), at.Top - static_cast<int>(Round(dy)), framed);
    }
}

void RenderWithAccent(const TFramer& layer, const TDibGraphic& source, TBitmap& target, bool grow,
                      TFramingMethod method, TColor autoColor) {
    RenderFrameLayer(layer, source, target, grow, method, autoColor,
                     layer.UseAccentFramer() ? layer.AccentFramer() : nullptr);
}

// Source is left unchanged and target ends up with the finished picture; with no layers it is a
// plain copy.
void RenderFrameLayers(const TFramers& framers, const TDibGraphic& source, TBitmap& target, TFramingStyle style,
                       TFramingMethod method, const TFrameProgressEvent& onProgress) {
    auto report = [&](int percent) {
        if (onProgress) onProgress(const_cast<TFramers*>(&framers), percent);
    };
    TEffectProcessor processor;
    report(0);
    const int W0 = source.Width(), H0 = source.Height();
    target.Assign(source);
    if (target.Empty()) {
        report(100);
        return;
    }
    TColor autoColor = 0;
    const int n = framers.Count();
    for (int i = 0; i < n; ++i)
        if (framers.GetItem(i)->UsesAutoColor()) {
            // Target still equals the source here, so one colour is taken from the unframed
            // picture and used for each layer. Without an automatic colour this work is skipped.
            autoColor = processor.DominantColor(target);
            break;
        }
    for (int i = 0; i < n; ++i) {
        TBitmap copy;
        copy.SwapImage(target);  // the layer draws Target anew from it
        // Reported before the layer is drawn: three layers give 30, 60 and 90.
        report(MulDiv(i + 1, 90, n));
        try {
            RenderWithAccent(*framers.GetItem(i), copy, target, true, method, autoColor);
        } catch (...) {
            target.SwapImage(copy);  // a refused layer leaves the picture framed so far
            throw;
        }
    }
    report(95);
    // The frames enlarge the picture while they are drawn, and frFit scales the result back
    // afterwards. Because the proportions are kept, one side can end up smaller than W0 or H0.
    if (style == frFit && (target.Width() != W0 || target.Height() != H0)) {
        detail::ProcessorResize(processor, target, [&](TResizeSettings& s) {
            s.Width = W0;
            s.Height = H0;
            s.Proportional = true;
        });
    }
    report(100);
}

void ApplyFrameDesign(const TFrameDesign& design, const TDibGraphic& source, TBitmap& target,
                      const TFrameProgressEvent& onProgress) {
    // Without an item, captions and watermarks are drawn straight onto the target.
    ApplyFrameDesign(design, source, target, nullptr, nullptr, onProgress);
}

namespace {
// Runs a processor step on a temporary copy of the item that holds Target's pixels, which come back
// also when the step fails.
template <typename Step>
void OnItemCopy(TImageItem& item, TBitmap& target, Step step) {
    auto* copy = Construct<TImageItem>();
    try {
        // The step runs on this copy, so the caller's item keeps its own picture.
        copy->AssignProps(&item, true);
        // The pixels are moved, not copied, so target holds no usable picture until one of the
        // swaps below brings them back.
        copy->SetPicture(std::make_unique<TDibGraphic>(std::move(target)));
        TEffectProcessor processor;
        step(processor, copy);
    } catch (...) {
        target.SwapImage(*copy->Picture());
        FreeObject(copy);
        throw;
    }
    target.SwapImage(*copy->Picture());
    FreeObject(copy);
}
}  // namespace

// Captions and watermarks come after the layers and their final resize, so they are not scaled
// with the frame. Watermarks come last and lie over the captions.
void ApplyFrameDesign(const TFrameDesign& design, const TDibGraphic& source, TBitmap& target, TImageItem* item,
                      TOptions* options, const TFrameProgressEvent& onProgress) {
    // Progress covers the frame layers alone and has reached 100 before any caption is drawn.
    RenderFrameLayers(*design.Framers(), source, target, design.FramingStyle(), design.FramingMethod(), onProgress);
    if (target.Empty()) return;
    const TImageCaptions& captions = *design.Captions();
    const TImageWatermarks& watermarks = *design.Watermarks();
    if (captions.Count() > 0) {
        // With an item the captions go through the processor on a copy that carries the item's
        // properties; options matters in this branch only.
        if (item)
            OnItemCopy(*item, target, [&](TEffectProcessor& p, TImageItem* copy) { p.Caption(copy, captions, options); });
        else
            design.Captions()->DrawAll(&target);
    }
    if (watermarks.Count() > 0) {
        if (item)
            OnItemCopy(*item, target, [&](TEffectProcessor& p, TImageItem* copy) { p.Watermark(copy, watermarks); });
        else
            DrawWatermarks(watermarks, &target);
    }
}

}  // namespace vx
