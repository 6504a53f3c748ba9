// Crops to an aspect ratio and the canvas-size effect.
#include <algorithm>

#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/numeric.h"

namespace vx {

// Takes the largest centred rectangle of ratio a:b that fits the picture. One side is kept whole
// and the other derived from it; if that one overshoots, the roles are exchanged. A 4000 x 3000
// picture at 1:1 first gives 4000 x 4000, which is too high, so it becomes 3000 x 3000 with Left
// 500 and Right 3500. The negated tests below also refuse NaN.
void TEffectProcessor::CropRectForRatio(const TGraphic& picture, bool orientationAware, double a, double b,
                                        TRect& rect) {
    // A ratio side of 0 would divide by zero; a negative one gives no rectangle.
    if (!(a > 0) || !(b > 0)) throw EEnvisionError("Invalid aspect ratio");
    const int w = picture.Width();
    const int h = picture.Height();
    double x = a, y = b;
    // An upright picture gets the ratio turned with it: 3:2 on 3000 x 4000 is worked out as 2:3.
    if (orientationAware && h > w) std::swap(x, y);
    int64_t cw, ch;
    if (x < y) {
        cw = Round(h / y * x), ch = h;
        if (w < cw) cw = w, ch = Round(w / x * y);
    } else {
        cw = w, ch = Round(w / x * y);
        if (h < ch) cw = Round(h / y * x), ch = h;
    }
    rect.Left = static_cast<int>(Round((w - cw) / 2.0));
    rect.Top = static_cast<int>(Round((h - ch) / 2.0));
    // The far edges mirror the near ones, so both margins stay equal. When the remainder is odd,
    // the rectangle comes out one pixel wider or narrower than cw.
    rect.Right = w - rect.Left;
    rect.Bottom = h - rect.Top;
}

void TEffectProcessor::CropToRatio(TImageItem* item, bool orientationAware, double a, double b) {
    if (!item) return;
    TRect rect;
    // A bad ratio throws here, before the item's picture is touched.
    CropRectForRatio(*item->Picture(), orientationAware, a, b, rect);
    Crop(item, rect);
    EffectApplied(item);
}

void TEffectProcessor::CanvasSize(TImageItem* item, int width, int height, TColor color, TWindDirection anchor,
                                  bool keepCanvas, bool forceResize) {
    if (!item) return;
    // Refused before anything changes: no canvas, or one no picture may hold.
    if (width < 1 || height < 1) throw EEnvisionError("Destination graphic too small");
    // The product is taken in 64 bits because it can exceed an int: 50000 x 50000 is
    // 2,500,000,000.
    if (uint64_t(width) * uint64_t(height) > MaxPicturePixels()) throw EEnvisionError("Destination graphic too large");
    BeginEffect(*item->Picture(), EffectNames(efCanvasSize));
    {
        const TDibGraphic& picture = *item->Picture();
        // Both sides must fit. A picture of 800 x 600 on a canvas of 1000 x 500 is resized first,
        // and forceResize does so even when it would fit.
        const bool fits = !forceResize && width >= picture.Width() && height >= picture.Height();
        if (!fits) {
            auto* settings = Construct<TResizeSettings>();
            settings->Width = width;
            settings->Height = height;
            settings->Proportional = false;
            settings->MaintainRatio = true;
            try {
                TEffectProcessor inner;
                inner.Resize(item, settings);
            } catch (...) {
                FreeObject(settings);
                throw;
            }
            FreeObject(settings);
        }
    }
    TDibGraphic& picture = *item->Picture();
    // Measured only now, since the resize above may have changed the size that the anchor offsets
    // depend on.
    const int w = picture.Width(), h = picture.Height();
    // The picture's top left corner on the canvas. It turns negative where the picture is the
    // larger one, and the copy below clips that part.
    int x = 0, y = 0;
    switch (anchor) {
        case wdCenter:
            x = width / 2 - w / 2, y = height / 2 - h / 2;
            break;
        case wdN:
            x = width / 2 - w / 2, y = 0;
            break;
        case wdE:
            x = width - w, y = height / 2 - h / 2;
            break;
        case wdS:
            x = width / 2 - w / 2, y = height - h;
            break;
        case wdW:
            x = 0, y = height / 2 - h / 2;
            break;
        case wdNE:
            x = width - w, y = 0;
            break;
        case wdSE:
            x = width - w, y = height - h;
            break;
        case wdSW:
            x = 0, y = height - h;
            break;
        case wdNW:
            x = 0, y = 0;
            break;
    }
    // With keepCanvas no border is painted: the colour and the anchor have no effect, and only the
    // resize above can have changed the picture.
    if (!keepCanvas) {
        TBitmap canvas;
        canvas.NewImage(width, height, ifTrueColor);
        canvas.SetPelsPerMeter(picture.XPelsPerMeter(), picture.YPelsPerMeter());
        const uint32_t packed = ColorToPacked(color);
        for (int row = 0; row < height; ++row) {
            uint8_t* p = canvas.ScanLine(row);
            for (int col = 0; col < width; ++col, p += 3) {
                p[0] = uint8_t(packed), p[1] = uint8_t(packed >> 8), p[2] = uint8_t(packed >> 16);
            }
        }
        TDibGraphic scratch;
        const TBgrView rows = BgrRowsOf(picture, scratch);
        // Clips the copy to the canvas. With x = -10, w = 120 and width = 100 it runs from column
        // 0 to 100 and starts at source column 10. The x0 < x1 test keeps an empty span from
        // becoming a huge unsigned count.
        const int x0 = std::max(0, x), x1 = std::min(width, x + w);
        for (int row = std::max(0, y); row < std::min(height, y + h) && x0 < x1; ++row)
            std::copy_n(rows.Row(row - y) + size_t(x0 - x) * 3, size_t(x1 - x0) * 3,
                        canvas.ScanLine(row) + size_t(x0) * 3);
        picture.Assign(canvas);
    }
    EffectApplied(item);
}

void TEffectProcessor::Reload(TImageItem* item, const std::string& fileName, bool halfSize) {
    if (!item || !FileExists(fileName)) return;
    // A copy of the name is needed, because the item is pointed at the other file while it loads.
    // The own name goes back before RefreshFileInfo, so the refresh runs under that name while the
    // pixels come from fileName.
    const std::string own = item->FileName();
    item->SetFileName(fileName);
    item->UnloadImage();
    item->LoadImageAutoRotate(false, halfSize);
    item->SetFileName(own);
    item->RefreshFileInfo(true);
}

}  // namespace vx
