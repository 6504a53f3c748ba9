/*
 * Recolours a 24-bit copy of the picture, then filters it, and hands it over when both passes are
 * done. The colour mode looks at one pixel at a time and so works in place; the filter needs
 * unchanged neighbours and reads from a second copy. Both passes share out their rows through
 * ForRows, and each row is written by itself. With neither pass chosen the picture still takes the
 * 24-bit copy.
 */
#include "imaging/dorlap_transforms.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/detail/work_bitmap.h"
#include "platform/rtl/numeric.h"

namespace vx {

namespace {

// 3x3 weights placed in the centre of the 5x5 grid.
constexpr TFilterPreset Small(std::array<int, 9> k, int divisor) {
    // The outer ring stays 0 from the empty initialiser; the middle weight k[4] lands on index 12,
    // the centre of the 5x5 grid.
    TFilterPreset p{{}, divisor};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.Weights[(r + 1) * 5 + c + 1] = k[r * 3 + c];
    return p;
}

// FilterPreset is the index. In entries 0 to 9 the weights add up to the divisor, so an even area
// keeps its level (entry 3: 84 / 84). Entries 10 and 12 add up to 0 and entry 11 to -1, so even
// areas turn black.
constexpr TFilterPreset kPresets[kFilterPresetCount] = {
    Small({0, 0, 0, 0, 1, 0, 0, 0, 0}, 1),
    Small({0, 0, 0, 0, 1, 1, 0, 1, 1}, 4),
    Small({1, 2, 1, 2, 20, 2, 1, 2, 1}, 32),
    {{1, 2, 4, 2, 1, 2, 4, 6, 4, 2, 4, 6, 8, 6, 4, 2, 4, 6, 4, 2, 1, 2, 4, 2, 1}, 84},
    Small({-1, -2, -1, -2, 28, -2, -1, -2, -1}, 16),
    Small({0, -1, 0, -1, 6, -1, 0, -1, 0}, 2),
    Small({-5, -5, -5, -5, 42, -5, -5, -5, -5}, 2),
    Small({-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1),
    Small({0, -1, 0, -1, 1, 1, 0, 1, 0}, 1),
    Small({0, 0, 0, 0, 1, 0, 0, 0, 0}, 1),
    Small({1, 1, 1, 1, -8, 1, 1, 1, 1}, 1),
    Small({4, 4, 4, 4, -33, 4, 4, 4, 4}, 1),
    Small({0, -1, -1, 0, 2, 0, 0, 0, 0}, 1),
};

// One pixel's channels (blue, green, red in memory) through the colour mode.
void ApplyMode(int mode, int strength, uint8_t* p) {
    // Held as ints so that a sum may leave 0 to 255 until the clamp at the end.
    int b = p[0], g = p[1], r = p[2];
    switch (mode) {
        case 1:
        case 2: {
            // Pushes the channels away from the pixel's own middle, or towards it. For 200, 100,
            // 50 the middle is 125; strength 1 shifts by 9, -3 and -9, so mode 1 gives 209, 97,
            // 41. The sign of the strength is dropped, and 0 changes nothing.
            const int mid = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
            const int s = std::abs(strength);
            auto shift = [&](int c) { return (s * (c - mid) * 16) / 128; };
            if (mode == 1)
                r += shift(r), g += shift(g), b += shift(b);
            else
                r -= shift(r), g -= shift(g), b -= shift(b);
            break;
        }
        case 3:
        case 4: {
            // Here the pivot is the fixed level 128: 228 shifts by 100 * 20 / 256 = 7, to 235 in
            // mode 3 and 221 in mode 4.
            auto shift = [](int c) { return ((c - 128) * 20) / 256; };
            if (mode == 3)
                r += shift(r), g += shift(g), b += shift(b);
            else
                r -= shift(r), g -= shift(g), b -= shift(b);
            break;
        }
        case 5:
            // Goes a quarter of the way to 250: 0 becomes 62, 250 stays, 255 drops to 253.
            r = (3 * r + 250) >> 2, g = (3 * g + 250) >> 2, b = (3 * b + 250) >> 2;
            break;
        case 6:
            r = (15 * r) >> 4, g = (15 * g) >> 4, b = (15 * b) >> 4;
            break;
        case 7:
            // This and the next five modes mix one eighth of another channel into one: green 80
            // with red 160 gives 90.
            g = (7 * g + r) / 8;
            break;
        case 8:
            b = (7 * b + r) / 8;
            break;
        case 9:
            r = (7 * r + g) / 8;
            break;
        case 10:
            b = (7 * b + g) >> 3;
            break;
        case 11:
            r = (7 * r + b) / 8;
            break;
        case 12:
            g = (7 * g + b) >> 3;
            break;
        default:
            return;
    }
    p[0] = ClampByte(b), p[1] = ClampByte(g), p[2] = ClampByte(r);
}

}  // namespace

const TFilterPreset& DorlapPreset(int index) {
    // An index out of range gets the nearest preset here, while Apply skips the filter for it.
    return kPresets[std::clamp(index, 0, kFilterPresetCount - 1)];
}

void TWrzDorlapTransform::Apply(TDibGraphic& picture) {
    if (picture.Empty()) return;
    BeginProgress();
    TDibGraphic work;
    detail::MakeTrueColorCopy(picture, work);
    const int w = work.Width(), h = work.Height();
    if (ColorMode != 0) {
        // Read once before the rows are shared out, so the virtual call is not made per pixel.
        const int mode = ColorMode, strength = ModeStrength();
        ForRows(h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                uint8_t* p = work.ScanLine(y);
                for (int x = 0; x < w; ++x, p += 3) ApplyMode(mode, strength, p);
            }
        });
    }
    if (FilterPreset != 0 && FilterPreset < kFilterPresetCount) {
        const TFilterPreset& preset = kPresets[FilterPreset];
        const int divisor = preset.Divisor == 0 ? 1 : preset.Divisor;
        // The ring is read only if it carries weight; of the presets that is entry 3 alone, the
        // others need 9 cells instead of 25.
        int radius = 1;
        for (int i = 0; i < 25; ++i) {
            const int row = i / 5, col = i % 5;
            const bool outer = row == 0 || row == 4 || col == 0 || col == 4;
            if (outer && preset.Weights[i] != 0) radius = 2;
        }
        TDibGraphic before;
        before.Assign(work);  // the filter reads the unchanged picture
        ForRows(h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                uint8_t* d = work.ScanLine(y);
                for (int x = 0; x < w; ++x, d += 3) {
                    int sum[3] = {0, 0, 0};
                    for (int dy = -radius; dy <= radius; ++dy) {
                        for (int dx = -radius; dx <= radius; ++dx) {
                            const int weight = preset.Weights[(dy + 2) * 5 + dx + 2];
                            int nx = x + dx, ny = y + dy;
                            // Outside the picture the centre pixel stands for its neighbour.
                            if (nx < 0 || nx >= w || ny < 0 || ny >= h) nx = x, ny = y;
                            const uint8_t* s = before.ScanLine(ny) + 3 * nx;
                            sum[0] += weight * s[0], sum[1] += weight * s[1], sum[2] += weight * s[2];
                        }
                    }
                    for (int c = 0; c < 3; ++c) d[c] = ClampByte(sum[c] / divisor);
                }
            }
        });
    }
    ReportPercent(100);
    detail::TakeResult(picture, work);
}

void TWrzDorlapTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

void TDorlapColorTransform::SetStrength(int strength) {
    strength_ = std::clamp(strength, -5, 5);
}

}  // namespace vx
