#pragma once
// 256-bin histograms of a picture's red, green, blue and intensity, the intensity weighted as the grey
// transform weighs it: (299 r + 587 g + 114 b) div 1000.
#include <array>
#include <cstdint>

#include "platform/graphics/graphic.h"

namespace vx {

class TDibGraphic;

struct THistogram {
    std::array<uint32_t, 256> Red{};
    std::array<uint32_t, 256> Green{};
    std::array<uint32_t, 256> Blue{};
    std::array<uint32_t, 256> Intensity{};
    uint64_t Count = 0;
};

// Rows are counted on the pool, each thread into its own bins, so the sums are exact. Without
// `intensity` its bins stay 0.
THistogram BuildHistogram(const TDibGraphic& picture, bool intensity = true);

// The median rule of the automatic colour: from the lowest level that occurs, the first level L whose
// lower levels hold at least count div 2 pixels; L stops at 255.
int HistogramMedian(const std::array<uint32_t, 256>& bins, uint64_t count);

// The colour of the three channel medians; black for an empty picture.
TColor DominantColorOf(const TGraphic& picture);

}  // namespace vx
