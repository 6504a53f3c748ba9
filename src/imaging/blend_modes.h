#pragma once
// TBlender: two pictures combined pixel by pixel in one of 28 modes, with opacity, channel mask and a
// key colour; screen blends for watermarks and overlays; gradients drawn and multiplied over pictures.
#include <cstdint>

#include "imaging/directions.h"
#include "imaging/image_transform.h"
#include "platform/graphics/canvas.h"

namespace vx {

enum TBlendMode : uint8_t {
    bmNormal,
    bmAverage,
    bmMultiply,
    bmScreen,
    bmDarken,
    bmLighten,
    bmDifference,
    bmNegation,
    bmExclusion,
    bmOverlay,
    bmHardLight,
    bmSoftLight,
    bmSoftLight2,
    bmColorDodge,
    bmColorBurn,
    bmInverseColorDodge,
    bmInverseColorBurn,
    bmSoftDodge,
    bmSoftBurn,
    bmReflect,
    bmGlow,
    bmFreeze,
    bmHeat,
    bmAdditive,
    bmSubtractive,
    bmInterpolation,
    bmStamp,
    bmXor
};
constexpr int kBlendModeCount = 28;

// A channel function: A from the bottom picture, B from the top one.
using TBlendFunction = uint8_t (*)(int a, int b);

class TBlender : public TImageTransform {
public:
    std::string ClassName() const override { return "TBlender"; }

    // The mode's function (the mode taken modulo 128), or null for 28..127.
    static TBlendFunction GetBlendFunction(int mode);

    // Target becomes a 24-bit picture of the blend; a mode without a function leaves it as it was.
    // KeyColor and Replacement are TColor values or -1; Channels: red 1, green 2, blue 4; Opacity 0..256.
    void Blend(int mode, const TGraphic& bottom, const TGraphic& top, TDibGraphic& target, TColor keyColor,
               TColor replacement, uint8_t channels, int opacity);
    void BlendCore(const TGraphic& bottom, const TGraphic& top, TBlendFunction function, TDibGraphic& target,
                   TColor keyColor, TColor replacement, uint8_t channels, int opacity);
    // A screen blend that keeps the bottom pixel wherever the top pixel is KeyColor.
    void ScreenKeyed(const TGraphic& bottom, const TGraphic& top, TDibGraphic& target, TColor keyColor, int opacity);
    // Overlay (resized to Base's size) screened over Base, its pure white replaced by Color.
    void ScreenMask(const TGraphic& base, const TGraphic& overlay, TDibGraphic& target, TColor color);
    // Blend into a temporary, then Dest takes it (Dest may be Bottom or Top).
    void BlendInto(int mode, const TGraphic& bottom, const TGraphic& top, TDibGraphic& dest, TColor keyColor,
                   TColor replacement, uint8_t channels, int opacity);
    // A gradient of Source's size multiplied over Source into Target; nothing without both.
    void GradientOverlay(const TGraphic* source, TDibGraphic* target, TColor fromColor, TColor toColor,
                         TGradientDirection direction, int position);
};

// Draws a gradient into Rect: FromColor at the near edge, their mean at Position percent of Rect's right
// (bottom) coordinate, ToColor at twice Position and beyond. gdCircular draws nothing.
void DrawGradient(TCanvas& canvas, TColor fromColor, TColor toColor, const TRect& rect, TGradientDirection direction,
                  int position);

}  // namespace vx
