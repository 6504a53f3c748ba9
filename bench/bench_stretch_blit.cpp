// The stretch blit on the main road's sizes: a 6000 x 4000 picture reduced to 800 x 533 (the resize without
// interpolation uses HALFTONE for 24-bit pictures), and the nearest-neighbour copy of the same reduction;
// one thread (argument 1) and all cores (argument 0).
#include <benchmark/benchmark.h>

#include <random>
#include <thread>

#include "platform/graphics/stretch_blit.h"
#include "platform/rtl/parallel_for.h"

namespace {

const vx::TDibGraphic& Source() {
    static vx::TDibGraphic g = [] {
        vx::TDibGraphic s;
        s.NewImage(6000, 4000, vx::ifTrueColor);
        std::mt19937 rng(3);
        for (int y = 0; y < 4000; ++y) {
            uint8_t* row = s.ScanLine(y);
            for (int x = 0; x < 18000; ++x) row[x] = uint8_t(rng());
        }
        return s;
    }();
    return g;
}

void Run(benchmark::State& state, vx::TStretchMode mode) {
    const vx::TDibGraphic& src = Source();
    const int saved = vx::ParallelThreads();
    const int threads = static_cast<int>(state.range(0));
    vx::SetParallelThreads(threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()));
    vx::TDibGraphic dst;
    dst.NewImage(800, 533, vx::ifTrueColor);
    for (auto _ : state) {
        vx::StretchBlit(dst, vx::TRect{0, 0, 800, 533}, src, vx::TRect{0, 0, 6000, 4000}, mode);
        benchmark::DoNotOptimize(dst.Bits());
    }
    vx::SetParallelThreads(saved);
}

void BM_HalftoneReduce(benchmark::State& state) { Run(state, vx::TStretchMode::HALFTONE); }
void BM_NearestReduce(benchmark::State& state) { Run(state, vx::TStretchMode::COLORONCOLOR); }

BENCHMARK(BM_HalftoneReduce)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NearestReduce)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
