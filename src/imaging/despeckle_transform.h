#pragma once
// Despeckling of black-and-white pictures: a pixel unlike its neighbours takes their value.
#include <cstdint>

#include "imaging/image_transform.h"

namespace vx {

class TDespeckleTransform : public TImageTransform {
public:
    // 0: flip pixels unlike all eight neighbours; 2: unlike at least two of the four beside them;
    // any other: unlike all four beside them.
    uint8_t Level = 1;
    // Pixels changed by the last run.
    int ChangedCount = 0;

    // Other pixel formats are copied unchanged.
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TDespeckleTransform"; }
};

}  // namespace vx
