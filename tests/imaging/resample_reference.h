/*
 * Resizes a picture in two passes of weighted sums, giving bytes that tests can compare with.
 * Contributors turns one axis into a list of source indices and float weights for each output
 * position. Resample applies the column lists to make a picture of the new width and old height,
 * rounds it to bytes, then applies the row lists to that. The rounding between the passes and the
 * order of the additions are part of the result, so changing either changes the bytes.
 */
#pragma once
// The resampler written plainly, loop for loop as its definition reads: the judge of the fast code.
// Contributor lists keep their zero-weight entries; the horizontal pass runs row by row, the vertical
// pass column by column.
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/resize_filters.h"

namespace vx::reference {

struct Picture {  // top-down BGR, tightly packed
    int Width = 0, Height = 0;
    std::vector<uint8_t> Bits;
    uint8_t* At(int x, int y) { return Bits.data() + (static_cast<size_t>(y) * Width + x) * 3; }
};

struct Entry {
    int Index;
    float Weight;
};

// Needs dst of at least 2 when src is above 1, since scale would otherwise be 0 and is divided by.
// Shrinking widens the filter: 10 to 3 gives scale 2/9, so a support of 1 reaches 4.5 pixels each
// way.
inline std::vector<std::vector<Entry>> Contributors(int src, int dst, TFilterFunction filter, float support) {
    using X = long double;
    float scale;
    if (src == 1)
        scale = static_cast<float>(dst) / static_cast<float>(src);
    else
        scale = static_cast<float>(dst - 1) / static_cast<float>(src - 1);
    float width, fscale;
    if (scale < 1.0f) {
        width = static_cast<float>(X(support) / scale);
        fscale = static_cast<float>(X(1) / scale);
    } else {
        width = support;
        fscale = 1.0f;
    }
    std::vector<std::vector<Entry>> lists(dst);
    for (int i = 0; i < dst; ++i) {
        const float center = static_cast<float>(X(i) / scale);
        const int left = static_cast<int>(std::floor(X(center) - width));
        const int right = static_cast<int>(std::ceil(X(center) + width));
        for (int j = left; j <= right; ++j) {
            float weight;
            if (scale < 1.0f)
                weight = static_cast<float>(X(filter(static_cast<float>((X(center) - j) / fscale))) / fscale);
            else
                weight = filter(static_cast<float>(X(center) - j));
            if (weight == 0.0f) continue;
            int n;
            // The two edges mirror differently: with src 4, j = -1 reads pixel 1, but j = 4 reads
            // pixel 3, the last one again.
            if (j < 0)
                n = -j;
            else if (j >= src)
                n = src * 2 - j - 1;
            else
                n = j;
            // One reflection can still miss a short source. The index then stays out of range, so
            // the weight must be tested before a pixel is read.
            if (n < 0 || n >= src) weight = 0.0f;
            lists[i].push_back({n, weight});
        }
    }
    return lists;
}

inline uint8_t ToByte(float acc) {
    // Filters with negative lobes overshoot; clamping first keeps the cast within a byte.
    if (acc > 255.0f) return 255;
    if (acc < 0.0f) return 0;
    return static_cast<uint8_t>(std::nearbyintf(acc));  // halves to even
}

inline Picture Resample(Picture& src, int dw, int dh, TFilterFunction filter, float support) {
    Picture work{dw, src.Height, std::vector<uint8_t>(static_cast<size_t>(dw) * src.Height * 3)};
    const auto columns = Contributors(src.Width, dw, filter, support);
    for (int k = 0; k < src.Height; ++k) {
        for (int i = 0; i < dw; ++i) {
            float r = 0, g = 0, b = 0;
            for (const Entry& e : columns[i]) {
                if (e.Weight == 0.0f) continue;
                const uint8_t* p = src.At(e.Index, k);
                b = std::fmaf(p[0], e.Weight, b);
                g = std::fmaf(p[1], e.Weight, g);
                r = std::fmaf(p[2], e.Weight, r);
            }
            uint8_t* q = work.At(i, k);
            q[0] = ToByte(b), q[1] = ToByte(g), q[2] = ToByte(r);
        }
    }
    Picture dst{dw, dh, std::vector<uint8_t>(static_cast<size_t>(dw) * dh * 3)};
    const auto rows = Contributors(src.Height, dh, filter, support);
    for (int k = 0; k < dw; ++k) {
        for (int i = 0; i < dh; ++i) {
            float r = 0, g = 0, b = 0;
            for (const Entry& e : rows[i]) {
                if (e.Weight == 0.0f) continue;
                const uint8_t* p = work.At(k, e.Index);
                b = std::fmaf(p[0], e.Weight, b);
                g = std::fmaf(p[1], e.Weight, g);
                r = std::fmaf(p[2], e.Weight, r);
            }
            uint8_t* q = dst.At(k, i);
            q[0] = ToByte(b), q[1] = ToByte(g), q[2] = ToByte(r);
        }
    }
    return dst;
}

}  // namespace vx::reference
