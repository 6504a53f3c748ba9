#pragma once
// Pictures for the main-road tests: a photo-like pattern (gradients, edges and seeded noise) that JPEG
// sizes respond to as they do for photos, and files of it made through the codecs.
#include <cstdint>
#include <random>
#include <string>

#include "platform/codecs/jpeg_codec.h"
#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/stream.h"

namespace vx::testing {

inline TDibGraphic PhotoLike(int width, int height, unsigned seed = 1, bool grey = false) {
    TDibGraphic p;
    p.NewImage(width, height, grey ? ifGray256 : ifTrueColor);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-24, 24);
    const int bpp = grey ? 1 : 3;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = p.ScanLine(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bpp; ++c) {
                int v = (x * 255) / std::max(1, width) + ((x / 8 + y / 8) % 2) * 40 + c * 30 + noise(rng);
                row[x * bpp + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
    }
    return p;
}

inline void WriteJpegFile(const std::string& path, const TDibGraphic& p, int quality = 92) {
    TJpegEncodeOptions o;
    o.Quality = quality;
    WriteFileAtomic(path, EncodeJpeg(p, o));
}

}  // namespace vx::testing
