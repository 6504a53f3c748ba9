/*
 * Gives the imaging tests a one-colour picture to start from and a way to read a pixel back as
 * separate channels.
 */
#pragma once
// Small pictures for the imaging tests.
#include <ostream>

#include "platform/graphics/dib_graphic.h"

namespace vx::testing {

// One pixel's channels, for comparing and printing.
struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Rgb& c) {
        return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

// Red is the third byte and blue the lowest: 0x0A141E gives (10, 20, 30).
inline Rgb At(const TDibGraphic& p, int x, int y) {
    const uint32_t c = p.PixelColor(x, y);
    return {int(c >> 16) & 255, int(c >> 8) & 255, int(c) & 255};
}

// PixelColor and SetPixelColor use the packed order, hence the conversion from TColor.
inline TDibGraphic Solid(int w, int h, TColor c) {
    TDibGraphic p;
    p.NewImage(w, h, ifTrueColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.SetPixelColor(x, y, ColorToPacked(c));
    return p;
}

}  // namespace vx::testing
