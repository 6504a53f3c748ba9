#pragma once
// Per-pixel colour transforms: negative, contrast and brightness on HSL lightness, gamma, grey.
#include "imaging/image_transform.h"

namespace vx {

// In place: inverts 24-bit pixels, the bytes of grey pictures, and the palette of colour palette pictures.
class TNegativeTransform : public TImageTransform {
public:
    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TNegativeTransform"; }
};

class TContrastTransform : public TImageTransform {
public:
    bool Increase = true;
    int Amount() const { return amount_; }
    void SetAmount(int amount);  // clamped to 0..100

    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TContrastTransform"; }

private:
    int amount_ = 5;
};

class TBrightnessTransform : public TImageTransform {
public:
    double Amount() const { return amount_; }
    void SetAmount(double amount);  // clamped to -100..100

    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TBrightnessTransform"; }

private:
    double amount_ = 5.0;
};

class TGammaTransform : public TImageTransform {
public:
    double Gamma() const { return gamma_; }
    void SetGamma(double gamma);  // clamped to 0.1..7.0

    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TGammaTransform"; }

private:
    double gamma_ = 1.0;
};

class TConvertToGrayTransform : public TImageTransform {
public:
    double RedWeight = 0.299;
    double GreenWeight = 0.587;
    double BlueWeight = 0.114;
    TImageFormat ImageFormat = ifGray256;

    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TConvertToGrayTransform"; }
};

}  // namespace vx
