#pragma once
// Convolution with a 7x7 kernel of which the centre 3x3, 5x5 or all of it is used, and its blur preset.
#include <array>
#include <cstdint>
#include <string>

#include "imaging/image_transform.h"

namespace vx {

class TConvolutionTransformEx : public TImageTransform {
public:
    TConvolutionTransformEx() = default;
    int Divisor = 1;
    int Bias = 0;
    // Row by row; with a smaller kernel size only the centre cells count.
    std::array<int16_t, 49> Kernel{};
    // 0 for 3x3, 1 for 5x5, 2 for 7x7; others raise EEnvisionError "Incorrect filter size".
    uint8_t KernelSize = 0;
    std::string Name = "Base filter";

    // Sets the centre 3x3 cells (row by row), clearing the rest.
    void SetKernel3(const std::array<int16_t, 9>& weights);

    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TConvolutionTransformEx"; }
};

class TBlurTransform : public TConvolutionTransformEx {
public:
    TBlurTransform();  // 1 2 1 / 2 4 2 / 1 2 1 over 16
    std::string ClassName() const override { return "TBlurTransform"; }
};

}  // namespace vx
