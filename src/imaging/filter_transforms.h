#pragma once
// Threshold mask, triangle ("Gaussian") blur and noise on 24-bit pictures.
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/image_transform.h"

namespace vx {

// Pixels whose red exceeds Threshold become white; others stay. 24-bit pictures only.
class TMaskTransform : public TImageTransform {
public:
    uint8_t Threshold = 25;
    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TMaskTransform"; }
};

// Most weights a blur kernel may have; a larger radius is refused before anything is allocated.
inline constexpr int kMaxBlurKernel = 2001;

// Separable blur with triangle weights r - |i| (r = Radius + 1). 24-bit pictures only. A pass switched off
// hands its input through unchanged.
class TGaussianBlurTransform : public TImageTransform {
public:
    double Radius = 2.0;
    bool VerticalPass = true;
    bool HorizontalPass = true;
    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TGaussianBlurTransform"; }
};

// The normalised weights of a radius, i = -n..n; raises EEnvisionError for a radius that is not finite or
// whose kernel would exceed kMaxBlurKernel weights. A negative radius counts as 0.
std::vector<float> BlurKernel(double radius);

// Adds c + Random(Amount) - Amount div 2 to every channel (blue, green, red), limited to 0..255.
class TNoiseTransform : public TImageTransform {
public:
    uint8_t Amount = 100;
    void Seed(uint32_t seed) { random_.seed(seed); }
    // Uniform over 0..n-1; 0 for n of 0.
    int Random(int n);
    void Apply(TDibGraphic& picture) override;
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TNoiseTransform"; }

private:
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace vx
