/*
 * Resizes a 24-bit picture in two passes: rows are first resampled to the new width into an
 * intermediate picture, then its columns to the new height. For each pass BuildContributors lists
 * which source pixels feed each output and with what weight, and ToPassList compacts that list for
 * the pass function. Rows are worked on in parallel, while progress is reported as the groups
 * finish. The scalar or AVX2 functions are chosen once per call, so both passes use the same kind.
 */
#include "imaging/resample.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>

#include "imaging/detail/parallel_progress.h"
#include "imaging/detail/resample_kernels.h"
#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/parallel_for.h"

namespace vx {

namespace {

using X = long double;  // the extended precision of the original weight arithmetic

// Holds the kernel asked for, which may differ from the one used. It is atomic because it can be
// set while another thread resamples.
std::atomic<int> g_kernel{static_cast<int>(TResampleKernel::Auto)};

// The maximum differs between phases, so only the ratio is meaningful, rising by about a fifth in
// each of the first three phases and by two fifths in the last. A one-row source gives a maximum
// of 0 in the row phase, and the last phase can pass its maximum slightly: width 100 ends at 249
// of 247.
void Report(const TResampleProgress& progress, int64_t current, int64_t maximum) {
    if (progress) progress(current, maximum);
}

// Output i owns the entries from Offsets[i] up to, not including, Offsets[i + 1]. Dropping zero
// weights also removes the entries whose index lies outside the source, so the passes do not read
// there. An output left without entries keeps an empty range.
detail::TPassList ToPassList(const TContributorList& list) {
    detail::TPassList pass;
    const int count = static_cast<int>(list.Offsets.size()) - 1;
    pass.Offsets.reserve(list.Offsets.size());
    pass.Offsets.push_back(0);
    for (int i = 0; i < count; ++i) {
        for (int n = list.Offsets[i]; n < list.Offsets[i + 1]; ++n) {
            if (list.Weight[n] == 0.0f) continue;
            pass.Index.push_back(list.Index[n]);
            pass.Weight.push_back(list.Weight[n]);
        }
        pass.Offsets.push_back(static_cast<int32_t>(pass.Index.size()));
    }
    return pass;
}

}  // namespace

// Groups neighbouring outputs whose source pixels lie within maxSpan of each other. With a span of
// 384, outputs reading pixels 0 to 383 share a tile, and one that also needs pixel 384 starts the
// next.
void detail::BuildTiles(TPassList& list, int maxSpan) {
    list.Tiles.clear();
    list.TileOffset.assign(list.Index.size(), 0);
    list.MaxTileSpan = 0;
    const int count = static_cast<int>(list.Offsets.size()) - 1;
    int i = 0;
    while (i < count) {
        // Low starts at the largest value and High at -1, so the first index read replaces both.
        TPassList::Tile tile{i, i, INT32_MAX, -1};
        while (tile.End < count) {
            int lo = tile.Low, hi = tile.High;
            for (int n = list.Offsets[tile.End]; n < list.Offsets[tile.End + 1]; ++n)
                lo = std::min(lo, list.Index[n]), hi = std::max(hi, list.Index[n]);
            // The test for a non-empty tile guarantees progress: without it, one output wider than
            // maxSpan would leave the outer loop at the same i forever.
            if (tile.End > tile.First && hi - lo + 1 > maxSpan) break;  // a single output may exceed the span
            tile.Low = lo, tile.High = hi, ++tile.End;
        }
        if (tile.High < tile.Low) tile.Low = tile.High = 0;  // outputs without contributors
        // Offsets count from the tile's own start: index 105 in a tile with Low 100 gives 5 * 24 =
        // 120.
        for (int n = list.Offsets[tile.First]; n < list.Offsets[tile.End]; ++n)
            list.TileOffset[n] = (list.Index[n] - tile.Low) * 24;
        list.MaxTileSpan = std::max(list.MaxTileSpan, tile.High - tile.Low + 1);
        list.Tiles.push_back(tile);
        i = tile.End;
    }
}

namespace {

using PassFn = void (*)(const TBgrView&, const TBgrView&, const detail::TPassList&, int, int);

// Rows go to the pool in groups of eight (the vector code computes eight rows of the horizontal pass at
// once). reportDone(rows) runs on the caller's thread with the number of rows finished so far.
constexpr int kRowGroup = 8;

void RunRows(PassFn fn, const TBgrView& from, const TBgrView& to, const detail::TPassList& list, int rows,
             const std::function<void(int64_t rowsDone)>& reportDone) {
    // Rounded up so that a short last group still runs: 20 rows make 3 groups, the last covering
    // rows 16 to 19. The clamps to rows below keep it from running to 24.
    const int64_t groups = (rows + kRowGroup - 1) / kRowGroup;
    detail::ParallelWithProgress(
        groups, 1,
        [&](int64_t lo, int64_t hi) {
            fn(from, to, list, static_cast<int>(lo) * kRowGroup, std::min<int>(rows, static_cast<int>(hi) * kRowGroup));
        },
        [&](int64_t groupsDone) { reportDone(std::min<int64_t>(rows, groupsDone * kRowGroup)); });
}

}  // namespace

TContributorList BuildContributors(int sourceSize, int destSize, TFilterFunction filter, float support,
                                   const TResampleProgress& progress, int64_t progressBase, int64_t progressMax) {
    // Maps the first and last output onto the first and last source pixel: 5 pixels to 3 give 2 /
    // 4 = 0.5, so output 1 is centred on source pixel 2. A single source pixel needs its own
    // formula because sourceSize - 1 would be 0.
    const float scale = sourceSize == 1 ? static_cast<float>(destSize) / static_cast<float>(sourceSize)
                                        : static_cast<float>(destSize - 1) / static_cast<float>(sourceSize - 1);
    const bool shrinking = scale < 1.0f;
    // When shrinking, the filter is stretched so that every source pixel still counts: support 1
    // at scale 0.5 reaches 2 pixels to each side. Weights are divided by the same factor of 2,
    // which keeps their sum about level; they are not normalised afterwards.
    const float width = shrinking ? static_cast<float>(X(support) / scale) : support;
    const float fscale = shrinking ? static_cast<float>(X(1) / scale) : 1.0f;

    // Columns are independent: they are built on the pool and joined in order.
    struct Column {
        std::vector<int32_t> index;
        std::vector<float> weight;
    };
    std::vector<Column> columns(static_cast<size_t>(destSize));
    parallel_for(
        0, destSize,
        [&](int64_t lo, int64_t hi) {
            for (int64_t i = lo; i < hi; ++i) {
                Column& column = columns[static_cast<size_t>(i)];
                // Computed in extended precision and then narrowed to float. Changing where the
                // narrowing happens would shift weights and so, slightly, pixels.
                const float center = static_cast<float>(X(i) / scale);
                const int64_t left = static_cast<int64_t>(std::floor(X(center) - width));
                const int64_t right = static_cast<int64_t>(std::ceil(X(center) + width));
                for (int64_t j = left; j <= right; ++j) {
                    float weight;
                    if (shrinking) {
                        const float x = static_cast<float>((X(center) - j) / fscale);
                        weight = static_cast<float>(X(filter(x)) / fscale);
                    } else {
                        weight = filter(static_cast<float>(X(center) - j));
                    }
                    if (weight == 0.0f) continue;
                    // Positions beyond the edges are mirrored back. On the left -1 reads pixel 1,
                    // so pixel 0 is not repeated; on the right, with 10 pixels, 10 reads 9 and 11
                    // reads 8, so the last one is.
                    int64_t n = j;
                    if (j < 0)
                        n = -j;
                    else if (j >= sourceSize)
                        n = 2 * int64_t(sourceSize) - j - 1;
                    if (n < 0 || n >= sourceSize) weight = 0.0f;  // a tiny source: mirroring cannot reach inside
                    // An index that is still outside is stored with its zero weight, so a user of
                    // this list must skip zero weights before reading pixels.
                    column.index.push_back(static_cast<int32_t>(n));
                    column.weight.push_back(weight);
                }
            }
        },
        64);

    // Joining in output order makes the result independent of how the pool divided the work.
    // Progress is reported here, outside the pool's tasks.
    TContributorList list;
    list.Offsets.reserve(static_cast<size_t>(destSize) + 1);
    list.Offsets.push_back(0);
    for (int i = 0; i < destSize; ++i) {
        Report(progress, progressBase + i, progressMax);
        const Column& column = columns[static_cast<size_t>(i)];
        list.Index.insert(list.Index.end(), column.index.begin(), column.index.end());
        list.Weight.insert(list.Weight.end(), column.weight.begin(), column.weight.end());
        list.Offsets.push_back(static_cast<int32_t>(list.Index.size()));
    }
    return list;
}

void ResampleBgr(const TBgrView& source, const TBgrView& dest, TFilterFunction filter, float support,
                 const TResampleProgress& progress) {
    const int sw = source.Width, sh = source.Height, dw = dest.Width, dh = dest.Height;
    if (sw < 1 || sh < 1 || !source.Bits) throw EEnvisionError("Source graphic too small");
    // Two pixels are the least for a side: with one, destSize - 1 would make the scale 0 for any
    // source longer than one pixel, and the centres are divided by it.
    if (dw < 2 || dh < 2 || !dest.Bits) throw EEnvisionError("Destination graphic too small");

    const bool avx2 = ActiveResampleKernel() == TResampleKernel::Avx2;
    const PassFn horizontal = avx2 ? detail::HorizontalAvx2 : detail::HorizontalScalar;
    const PassFn vertical = avx2 ? detail::VerticalAvx2 : detail::VerticalScalar;

    // Every byte of the intermediate is written by the horizontal pass: no need to clear it.
    const std::unique_ptr<uint8_t[]> workBits(new uint8_t[static_cast<size_t>(dw) * 3 * static_cast<size_t>(sh)]);
    // The intermediate has the new width but the old height, with rows packed without padding.
    const TBgrView work{workBits.get(), static_cast<ptrdiff_t>(dw) * 3, dw, sh};

    {
        // The enclosing block frees the column list before the list for the rows is built.
        detail::TPassList columns =
            ToPassList(BuildContributors(sw, dw, filter, support, progress, 0, int64_t(dw - 1) * 5));
        // Only the AVX2 horizontal pass gets tiles; the vertical pass runs without them in either
        // case.
        if (avx2) detail::BuildTiles(columns, 384);
        int64_t reported = 0;
        RunRows(horizontal, source, work, columns, sh, [&](int64_t done) {
            // Rows finish in groups, so the loop catches up and reports each row once.
            for (; reported < done; ++reported) Report(progress, reported + sh, int64_t(sh - 1) * 5);
        });
    }

    const detail::TPassList rows =
        ToPassList(BuildContributors(sh, dh, filter, support, progress, 2 * int64_t(dh), int64_t(dh - 1) * 5));
    // The vertical pass runs by destination rows; its progress is reported in the original's terms of
    // columns done, in proportion.
    const int64_t columnBase = (3 * int64_t(dw)) / 2, columnMax = (5 * int64_t(dw - 1)) / 2;
    int64_t columnsReported = 0;
    RunRows(vertical, work, dest, rows, dh, [&](int64_t done) {
        // Reaches exactly dw when done equals dh, so no column is left unreported. With width 300
        // and height 100, 8 finished rows count as 24 columns.
        const int64_t columnsDone = int64_t(dw) * done / dh;
        for (; columnsReported < columnsDone; ++columnsReported)
            Report(progress, columnsReported + columnBase, columnMax);
    });
}

// Takes effect at the next ResampleBgr call. Availability is not checked here, because
// ActiveResampleKernel falls back by itself.
void SetResampleKernel(TResampleKernel kernel) {
    g_kernel = static_cast<int>(kernel);
}

bool ResampleKernelAvailable(TResampleKernel kernel) {
    switch (kernel) {
        case TResampleKernel::Avx2:
            return detail::CpuHasAvx2Fma();
        default:
            return true;
    }
}

// Auto and Avx2 behave alike: both use AVX2 where the processor has it and otherwise quietly use
// the scalar code. Only Scalar is a firm choice.
TResampleKernel ActiveResampleKernel() {
    const auto wanted = static_cast<TResampleKernel>(g_kernel.load());
    if (wanted == TResampleKernel::Scalar) return TResampleKernel::Scalar;
    return detail::CpuHasAvx2Fma() ? TResampleKernel::Avx2 : TResampleKernel::Scalar;
}

}  // namespace vx
