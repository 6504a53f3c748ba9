#pragma once
// The target-size rules the effect processor's resize applies (proportional by the long side, the width or
// the height, optionally kept within both sides), over the resize transform. Frames, captions and
// watermarks resize their working pictures so.
#include "imaging/resize_transform.h"

namespace vx::detail {

enum class TFitSide { Auto, Width, Height };

struct TFitRequest {
    int Width = 640, Height = 480;
    bool Proportional = true;
    TFitSide Side = TFitSide::Auto;
    bool MaintainRatio = false;
    bool Interpolated = false;
    TInterpolationFilter Filter = ifLanczos3;
};

// The size the rules give a pw x ph picture.
void FitSize(const TFitRequest& request, int pw, int ph, int& tw, int& th);
// Resizes the picture in place; an empty picture or a request of 0 x 0 changes nothing.
void FitResize(TDibGraphic& picture, const TFitRequest& request);

}  // namespace vx::detail
