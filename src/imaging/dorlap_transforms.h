#pragma once
// Colour modes and preset 3x3/5x5 filters on a 24-bit working copy of the picture.
#include <array>
#include <cstdint>

#include "imaging/image_transform.h"

namespace vx {

// A preset's weights row by row in a 5x5 grid (3x3 presets sit in its centre) and its divisor.
struct TFilterPreset {
    std::array<int, 25> Weights;
    int Divisor;
};
inline constexpr int kFilterPresetCount = 13;
const TFilterPreset& DorlapPreset(int index);  // index 0..12

class TWrzDorlapTransform : public TImageTransform {
public:
    // 0 none; 1 to 12 the presets (others do nothing).
    uint8_t FilterPreset = 0;
    // 0 none; 1 saturate, 2 desaturate, 3 and 4 contrast up and down, 5 lighten, 6 darken, 7 to 12 tints.
    uint8_t ColorMode = 0;

    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TWrzDorlapTransform"; }

protected:
    virtual int ModeStrength() const { return 1; }
};

class TDorlapColorTransform : public TWrzDorlapTransform {
public:
    int Strength() const { return strength_; }
    void SetStrength(int strength);  // limited to -5..5
    std::string ClassName() const override { return "TDorlapColorTransform"; }

protected:
    int ModeStrength() const override { return strength_; }

private:
    int strength_ = 1;
};

}  // namespace vx
