/*
 * Plain data with defaults: the fields down to BlueScale are handed to the converter module, and
 * those after them steer the development of the picture it returns.
 */
#pragma once
// Camera RAW development settings, stored per file (a ".ZQRAW" sidecar) or per extension as a small model.
#include "framework/xom_model.h"
#include "imaging/colour_profile_settings.h"
#include "imaging/level_values.h"

namespace vx {

class TRawSettings : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TRawSettings() override;
    void AfterConstruction() override;

    bool AhdInterpolation = true;
    bool QuickInterpolation = false;
    bool HalfSize = false;
    bool AutoWB = true;
    bool CustomWB = true;
    float Gamma = 0.7f;
    float Brightness = 1.0f;
    float RedScale = 1.0f;
    float GreenScale = 1.0f;
    float BlueScale = 1.0f;
    // Owned by this object and null until AfterConstruction has run, as are ColorBalance and
    // LevelsColors.
    TLMXSettings* ICMSettings = nullptr;
    TAutoLevelColorValues* ColorBalance = nullptr;
    // 0 skips the brightness step.
    int AfterBrightness = 0;
    bool UseLevels = false;
    TAutoLevelColorValues* LevelsColors = nullptr;
    // Read only when UseLevels is set; likewise, the two bleeding values below need
    // ReduceColorBleeding.
    int LevelsValue = 0;
    bool ReduceColorBleeding = false;
    int ColorBleedingValue = 30;
    int ColorBleedingColor = -1;
};

class TRawSettingsModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit TRawSettingsModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
    ~TRawSettingsModel() override;
    void AfterConstruction() override;

    // Owned; created in AfterConstruction and freed by the destructor.
    TRawSettings* Settings = nullptr;
};

}  // namespace vx
