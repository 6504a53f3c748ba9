#pragma once
// Inner loops of the resampler, one set per code path. Each computes rows [y0, y1) of its pass.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "imaging/resample.h"

namespace vx::detail {

// The single-precision result of c + a * b, rounded once, without a call into libm on every step. The
// product of two floats is exact in double, so the double sum is rounded once; rounding that to float
// again gives the fused result unless the double sum fell exactly halfway between two floats (or into the
// float subnormal range), which the low 29 mantissa bits show; only then std::fmaf decides.
inline float FusedMultiplyAdd(float a, float b, float c) {
    const double s = double(a) * double(b) + double(c);
    uint64_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    if ((bits & 0x1FFFFFFFu) == 0x10000000u || (s != 0.0 && std::fabs(s) < 0x1p-125)) return std::fmaf(a, b, c);
    return static_cast<float>(s);
}

// Contributor lists with the zero-weight entries dropped (the passes skip them anyway).
struct TPassList {
    std::vector<int32_t> Offsets;
    std::vector<int32_t> Index;
    std::vector<float> Weight;

    // Runs of neighbouring outputs whose sources lie within a short span, so that the vector code can
    // transpose one span at a time and keep it in the first-level cache. TileOffset[n] is entry n's float
    // offset in its tile's transposed span: (Index[n] - Low) * 24.
    struct Tile {
        int First, End;  // outputs [First, End)
        int Low, High;   // source indices [Low, High]
    };
    std::vector<Tile> Tiles;
    std::vector<int32_t> TileOffset;
    int MaxTileSpan = 0;
};

// Fills Tiles and TileOffset of a list.
void BuildTiles(TPassList& list, int maxSpan);

void HorizontalScalar(const TBgrView& source, const TBgrView& work, const TPassList& list, int y0, int y1);
void VerticalScalar(const TBgrView& work, const TBgrView& dest, const TPassList& list, int y0, int y1);

bool CpuHasAvx2Fma();
void HorizontalAvx2(const TBgrView& source, const TBgrView& work, const TPassList& list, int y0, int y1);
void VerticalAvx2(const TBgrView& work, const TBgrView& dest, const TPassList& list, int y0, int y1);

}  // namespace vx::detail
