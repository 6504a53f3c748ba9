/*
 * Counts red, green and blue in three 256-bin histograms and returns the colour built from their
 * medians, so the result may occur nowhere in the picture. A graphic that is no DIB is copied into
 * one first.
 */
#include "imaging/dominant_color.h"

#include <array>

#include "imaging/image_transform.h"

namespace vx {

TColor PictureDominantColor(const TGraphic& picture) {
    TDibGraphic copy;
    const TDibGraphic* dib = dynamic_cast<const TDibGraphic*>(&picture);
    if (!dib) {
        copy.Assign(picture);
        dib = &copy;
    }
    TDibGraphic scratch;
    const TBgrView rows = BgrRowsOf(*dib, scratch);
    std::array<std::array<uint64_t, 256>, 3> hist{};
    const int w = dib->Width(), h = dib->Height();
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = rows.Row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            ++hist[0][p[2]];
            ++hist[1][p[1]];
            ++hist[2][p[0]];
        }
    }
    // Widened before multiplying, so a large picture cannot overflow an int. One pixel gives half
    // 0, and the first loop alone finds its level.
    const uint64_t half = static_cast<uint64_t>(w) * h / 2;
    int median[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        int level = 0;
        while (level < 255 && hist[c][level] == 0) ++level;
        uint64_t below = 0;  // pixels from the lowest level up to level - 1
        while (level < 255 && below < half) below += hist[c][level++];
        median[c] = level;
    }
    return RGB(median[0], median[1], median[2]);
}

}  // namespace vx
