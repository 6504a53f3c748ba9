#pragma once
// TFeathering: soft drop shadows. A shadow shape (rectangle or rounded rectangle) fades from the shadow
// colour into the back colour over a given width, outside or inside the picture, in one of nine
// directions; MergeByMask mixes two pictures by a grey mask.
#include "imaging/directions.h"
#include "imaging/vector_nodes.h"
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TFeathering {
public:
    // Replaces Target by Source with its shadow of Size pixels (Source may be Target). Nothing without a
    // target. A Size beyond what the picture can carry is cut down (see the .cpp).
    void Execute(const TGraphic& source, TDibGraphic* target, int size, TColor backColor, TColor shadowColor,
                 TWindDirection direction, TShadowPosition position, bool grow);
    // Target becomes Source inside the shapes and Color outside, with a graded edge of Steps pixels.
    void Feather(TVectorGraphicsList& shapes, const TGraphic& source, TDibGraphic* target, TColor color, int steps,
                 bool smooth, bool invert);
    // Style 0 solid, 1 tiled texture, 2 stretched texture; the shapes' outlines drawn on top.
    void BuildBackground(TVectorGraphicsList& shapes, const TDibGraphic& source, const TGraphic* texture, TColor color,
                         int style, TDibGraphic& bitmap);
    // The shapes white on black, each ring k outside them grey MulDiv(255, Steps - k, Steps).
    void BuildMask(TVectorGraphicsList& shapes, const TDibGraphic& source, const TDibGraphic* background,
                   TDibGraphic& mask, int steps, bool smooth, bool invert);
    // Per pixel with m the mask's red: m = 255 gives A, else (a * m + b * (255 - m)) div 255.
    void MergeByMask(const TDibGraphic& a, const TDibGraphic& b, const TDibGraphic& mask, TDibGraphic& target);

private:
    // As Feather and MergeByMask, leaving out the pixels of Skip (when given), which the caller covers.
    void FeatherExcept(TVectorGraphicsList& shapes, const TGraphic& source, TDibGraphic* target, TColor color,
                       int steps, bool smooth, bool invert, const TRect* skip);
    void MergeExcept(const TDibGraphic& a, const TDibGraphic& b, const TDibGraphic& mask, TDibGraphic& target,
                     const TRect* skip);
};

// The plain path copies every input and merges the whole picture; the default reads 24-bit inputs in
// place and skips what the picture covers. Both give the same pixels (a test holds them to it).
void SetFeatheringPlainPath(bool plain);
bool FeatheringPlainPath();

}  // namespace vx
