#pragma once
// Per-channel level transforms: automatic contrast, automatic levels, sepia and colour balance. The level
// lists are object-model classes, as effect objects and RAW settings store them.
#include <array>
#include <memory>

#include "imaging/image_transform.h"
#include "imaging/level_values.h"

namespace vx {

// Value changed by Percent per cent of itself (up from 1, down below 0), limited to 0..255.
double AdjustByPercent(int percent, double value);

namespace detail {
struct LevelListDeleter {
    void operator()(TAutoLevelColorValues* list) const;
};
}  // namespace detail
using TLevelList = std::unique_ptr<TAutoLevelColorValues, detail::LevelListDeleter>;

// Stretches each channel from its lowest to its highest value; a flat channel becomes 255, 0 stays 0.
class TAutoContrastTransform : public TImageTransform {
public:
    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TAutoContrastTransform"; }
};

class TAutoLevelTransform : public TImageTransform {
public:
    TAutoLevelTransform();
    double LowPercent = 1.0;
    double HighPercent = 99.0;
    double Strength = 1.0;
    // The per-cent adjustment of channels without an entry in Colors.
    int LevelPercent = 0;
    TAutoLevelColorValues& Colors() { return *colors_; }

    // What the last run found: index 0 overall intensity, 1 red, 2 green, 3 blue.
    const std::array<int, 4>& LowLevels() const { return low_; }
    const std::array<double, 4>& Factors() const { return factor_; }

    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TAutoLevelTransform"; }

private:
    TLevelList colors_;
    std::array<int, 4> low_{};
    std::array<double, 4> factor_{1.0, 1.0, 1.0, 1.0};
};

class TSephiaTransform : public TImageTransform {
public:
    TSephiaTransform();  // levels red 120, green 100, blue 70
    TAutoLevelColorValues& Levels() { return *levels_; }
    double RedWeight = 0.299;
    double GreenWeight = 0.587;
    double BlueWeight = 0.114;

    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TSephiaTransform"; }

private:
    TLevelList levels_;
};

class TColorBalanceTransform : public TImageTransform {
public:
    TColorBalanceTransform();  // levels red, green and blue 100
    TAutoLevelColorValues& Levels() { return *levels_; }

    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TColorBalanceTransform"; }

private:
    TLevelList levels_;
};

}  // namespace vx
