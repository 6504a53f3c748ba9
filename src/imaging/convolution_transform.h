/*
 * Declares a 3x3 convolution whose public kernel and divisor can be set directly, plus two presets
 * built on it. The presets reach the shared work through the protected Convolve or the inherited
 * ApplyOnDest.
 */
#pragma once
// 3x3 convolution and its sharpen and emboss presets.
#include <array>

#include "imaging/image_transform.h"

namespace vx {

class TConvolutionTransform : public TImageTransform {
public:
    // Row by row from the upper-left neighbour.
    std::array<int8_t, 9> Kernel{0, 0, 0, 0, 1, 0, 0, 0, 0};
    // 0 is treated as 1.
    int8_t Divisor = 1;

    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TConvolutionTransform"; }

protected:
    void Convolve(const TDibGraphic& source, TDibGraphic& dest);
};

class TSharpenTransform : public TConvolutionTransform {
public:
    TSharpenTransform();
    // Values above 100 act as 100; each run recomputes the centre weight and divisor from this.
    uint8_t Amount = 10;

    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TSharpenTransform"; }
};

class TEmbossTransform : public TConvolutionTransform {
public:
    TEmbossTransform();
    std::string ClassName() const override { return "TEmbossTransform"; }
};

}  // namespace vx
