#pragma once
// Anti-aliasing of black-and-white pictures into grey, and pixel-format conversion with an optimised
// palette and Floyd-Steinberg error diffusion.
#include <functional>

#include "imaging/image_transform.h"

namespace vx {

class TAntiAliasTransform : public TImageTransform {
public:
    int Width = 0, Height = 0;  // 0: the source's size

    void Apply(TDibGraphic& picture) override;  // does nothing unless the picture is black and white
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TAntiAliasTransform"; }
};

class TImageFormatTransform : public TImageTransform {
public:
    TImageFormat ImageFormat = ifTrueColor;
    TLogPalette Palette;  // used for colour palette formats when OptimizedPalette is off (empty: the default)
    bool OptimizedPalette = true;
    bool Dither = true;

    void Apply(TDibGraphic& picture) override;  // does nothing when the picture already has ImageFormat
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TImageFormatTransform"; }
};

// A palette of at most `colours` entries for a picture (median cut over 5-bit channels). Progress 0..100.
TLogPalette OptimizePalette(const TDibGraphic& picture, int colours, const std::function<void(int)>& progress = {});

}  // namespace vx
