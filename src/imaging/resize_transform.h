#pragma once
// TResizeTransform: resampling with one of the six filters, or a plain stretch blit. Resample is the
// resampler over picture containers, used directly by the frame and feathering code.
#include "imaging/image_transform.h"
#include "imaging/resize_filters.h"

namespace vx {

// Resamples Source into Dest, which already has the target size and format. Palette and 32-bit sources
// are read, and non-24-bit destinations written, through the pixel reader and writer. Progress goes to
// `transform` when given.
void Resample(const TDibGraphic& source, TDibGraphic& dest, TFilterFunction filter, float support,
              TImageTransform* transform = nullptr);

class TResizeTransform : public TImageTransform {
public:
    int Width = 300;
    int Height = 200;
    bool Interpolate = false;
    bool ChangeFormat = false;
    TImageFormat ImageFormat = ifTrueColor;
    TInterpolationFilter Filter = ifTriangle;

    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TResizeTransform"; }
};

}  // namespace vx
