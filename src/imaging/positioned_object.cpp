/*
 * Turns a stored anchor, offsets and reference size into pixel values and rectangles on a given
 * target. GetPosition scales both offsets through ScaleRelativeValue, then settles the vertical
 * and the horizontal edges separately. It takes the object's width and height as finished numbers,
 * so any scaling of those has to happen before the call. The canvas overloads measure the clip box
 * and forward to the plain ones. Rotation is stored but plays no part in the rectangle.
 */
#include "imaging/positioned_object.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <limits>

#include "imaging/settings_enums.h"
#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/numeric.h"

namespace vx {

int PrimaryScreenHeight() {
    // qGuiApp is null until the application object exists, so a call made before that gets the
    // fallback too.
    if (qGuiApp) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->geometry().height();
    }
    return 768;
}

const TClassInfo& TPositionedObject::StaticClass() {
    using P = TPositionedObject;
    // The local static registers the class once, on the first call. Property names are separate
    // strings, so renaming a member does not rename its property.
    static const TClassInfo& info =
        TClassBuilder<P>("TPositionedObject", &TXOMObject::StaticClass())
            .Int("CaptionOffsetX", &P::CaptionOffsetX, &P::SetCaptionOffsetX)
            .Int("CaptionOffsetY", &P::CaptionOffsetY, &P::SetCaptionOffsetY)
            .Enum<TOffSetLocation>("CaptionsPosition", OffSetLocationType(), &P::CaptionsPosition,
                                   &P::SetCaptionsPosition)
            .Bool("RelativeSizes", &P::RelativeSizes, &P::SetRelativeSizes)
            .Int("RelativityHeight", &P::RelativityHeight, &P::SetRelativityHeight)
            .Int("RelativityWidth", &P::RelativityWidth, &P::SetRelativityWidth)
            .Float("Rotation", &P::Rotation, &P::SetRotation)
            .Bool("Watermarked", &P::Watermarked, &P::SetWatermarked)
            .Bool("Enabled", &P::Enabled, &P::SetEnabled)
            .Register();
    return info;
}

void TPositionedObject::AfterConstruction() {
    TXOMObject::AfterConstruction();
    offsetX_ = 10;
    offsetY_ = 10;
    position_ = olUpperRight;
    relativeSizes_ = false;
    // This default follows the machine's screen and replaces the header's 768, so the same
    // relative sizes can scale differently on another machine unless a height is set.
    relativityHeight_ = PrimaryScreenHeight();
    relativityWidth_ = 0;
    rotation_ = 0.0;
    watermarked_ = false;
    enabled_ = true;
}

namespace {
int RoundChecked(long double value) {
    // NaN compares false with both limits and would slip through, hence the finite test. The range
    // is checked before the cast, which is undefined for a value that does not fit.
    if (!std::isfinite(value) || value > std::numeric_limits<int32_t>::max() ||
        value < std::numeric_limits<int32_t>::min())
        throw EEnvisionError("The scaled size is out of range.");
    return static_cast<int>(Round(value));
}
}  // namespace

// The factor is the target's width over a reference side. On 1536 x 1024 with reference height 768
// and width 0, an offset of 10 becomes 10 * 1536 / 768 = 20.
int TPositionedObject::ScaleRelativeValue(int w, int h, int v) const {
    if (!relativeSizes_ || v == 0) return v;
    const int ref = w > h ? (relativityWidth_ != 0 ? relativityWidth_ : relativityHeight_) : relativityHeight_;
    if (ref == 0) return v;
    const int64_t exact = static_cast<int64_t>(v) * w;
    if (exact / ref > std::numeric_limits<int32_t>::max() || exact / ref < std::numeric_limits<int32_t>::min())
        throw EEnvisionError("The scaled size is out of range.");
    return MulDiv(v, w, ref);
}

// Here the target's height sets the factor. The half added before Round pushes results upwards:
// height 800 against 768 turns 10 into 10.42, then 10.92, which rounds to 11.
int TPositionedObject::ScaleRelativeSize(int w, int h, int v) const {
    if (!relativeSizes_ || v == 0) return v;
    const int ref = w > h ? relativityHeight_ : (relativityWidth_ != 0 ? relativityWidth_ : relativityHeight_);
    if (ref == 0) return v;
    return RoundChecked(static_cast<long double>(h) / ref * v + 0.5L);
}

// Compares the mean of the target's sides with the mean of the reference sides. On 1600 x 1200
// with reference height 768 and width 0, size 12 becomes 1400 / 768 * 12 + 0.5 = 22.4, so 22.
int TPositionedObject::ScaleFontToImage(int w, int h, int v) const {
    if (!relativeSizes_ || v == 0) return v;
    int a, b;
    if (w > h) {
        a = relativityHeight_;
        b = relativityWidth_;
    } else {
        a = relativityWidth_;
        b = relativityHeight_;
    }
    if (b == 0) b = a;
    const int m = MulDiv(w + h, 1, 2);
    // Two large sides can add up to more than 32 bits hold, while half of their sum fits an int
    // again.
    const int64_t sum = static_cast<int64_t>(a) + b;
    const int mr = sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min()
                       ? static_cast<int>(sum / 2)
                       : MulDiv(static_cast<int>(sum), 1, 2);
    if (mr == 0) return v;
    return RoundChecked(static_cast<long double>(m) / mr * v + 0.5L);
}

int TPositionedObject::ScaleRelativeValue(const TCanvas& canvas, int v) const {
    return ScaleRelativeValue(ClipWidth(canvas), ClipHeight(canvas), v);
}
int TPositionedObject::ScaleRelativeSize(const TCanvas& canvas, int v) const {
    return ScaleRelativeSize(ClipWidth(canvas), ClipHeight(canvas), v);
}
int TPositionedObject::ScaleFontToImage(const TCanvas& canvas, int v) const {
    return ScaleFontToImage(ClipWidth(canvas), ClipHeight(canvas), v);
}

void TPositionedObject::GetPosition(int w, int h, int width, int height, TRect& rect) const {
    // Relies on olLowerCentered being the highest anchor; one added after it would be ignored
    // here.
    if (position_ > olLowerCentered) return;
    const int ox = ScaleRelativeValue(w, h, offsetX_), oy = ScaleRelativeValue(w, h, offsetY_);
    switch (position_) {
        case olUpperLeft:
        case olUpperRight:
        case olUpperCentered:
            rect.Top = oy;
            rect.Bottom = rect.Top + height;
            break;
        case olLowerLeft:
        case olLowerRight:
        case olLowerCentered:
            rect.Bottom = h - oy;
            rect.Top = rect.Bottom - height;
            break;
        case olCentered:
            rect.Top = (h - height) / 2 + oy;
            rect.Bottom = rect.Top + height;
            break;
    }
    // Offsets move the object inwards from an edge, but right and down from the centre. With width
    // 200, target 1000 and offset 10, a right anchor spans 790 to 990 and a centred one 410 to
    // 610.
    switch (position_) {
        case olUpperLeft:
        case olLowerLeft:
            rect.Left = ox;
            rect.Right = rect.Left + width;
            break;
        case olUpperRight:
        case olLowerRight:
            rect.Right = w - ox;
            rect.Left = rect.Right - width;
            break;
        default:
            rect.Left = (w - width) / 2 + ox;
            rect.Right = rect.Left + width;
            break;
    }
}

void TPositionedObject::GetPosition(const TCanvas& canvas, int width, int height, TRect& rect) const {
    GetPosition(ClipWidth(canvas), ClipHeight(canvas), width, height, rect);
}

}  // namespace vx
