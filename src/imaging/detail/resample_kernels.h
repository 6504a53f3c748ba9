#pragma once
// Inner loops of the resampler, one set per code path. Each computes rows [y0, y1) of its pass.
#include "imaging/resample.h"

namespace vx::detail {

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
