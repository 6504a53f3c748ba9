#pragma once
// Flips, rotation (quarter turns exact, other angles nearest neighbour) and crop.
#include "imaging/image_transform.h"

namespace vx {

class TFlipHorizontalTransform : public TImageTransform {
public:
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TFlipHorizontalTransform"; }
};

class TFlipVerticalTransform : public TImageTransform {
public:
    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TFlipVerticalTransform"; }
};

class TRotateTransform : public TImageTransform {
public:
    double Angle = 90.0;  // degrees; positive turns clockwise on screen
    TColor BackgroundColor = clWhite;

    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TRotateTransform"; }

    // The whole angle in 0..359 when Angle counts as whole, else -1.
    static int WholeAngle(double angle);
};

class TCropTransform : public TImageTransform {
public:
    int Top = 0, Left = 0, Bottom = 0, Right = 0;
    bool Absolute = false;  // false: Bottom and Right are margins

    void ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) override;
    std::string ClassName() const override { return "TCropTransform"; }
};

}  // namespace vx
