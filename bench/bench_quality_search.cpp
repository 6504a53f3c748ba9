// The target-size quality search alone on an 800 px photo: budgets that fit high, in the middle and low.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <thread>

#include "app/jpeg_size_search.h"
#include "imaging/resize_transform.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/rtl/parallel_for.h"

namespace {

// A photo-like 800 x 533 picture: smooth gradients with edges and grain.
const vx::TDibGraphic& Photo() {
    // Built on the first call and shared by later ones; the fixed seed gives the same grain in
    // every run, so timings compare.
    static vx::TDibGraphic p = [] {
        vx::TDibGraphic g;
        g.NewImage(800, 533, vx::ifTrueColor);
        std::mt19937 rng(5);
        std::normal_distribution<float> grain(0, 6);
        for (int y = 0; y < g.Height(); ++y) {
            uint8_t* row = g.ScanLine(y);
            for (int x = 0; x < g.Width(); ++x)
                for (int c = 0; c < 3; ++c) {
                    // Before grain the value lies between 18 and 238: 128, a wave of up to 90
                    // either way, and 20 added or taken by 40-pixel squares. Pixel (0,0) falls in
                    // a darker square, (40,0) in a lighter one. Grain can push it past a byte,
                    // hence the clamp before the cast.
                    const float v = 128 + 90 * std::sin(x * 0.013f + c) * std::cos(y * 0.021f - c) +
                                    ((x / 40 + y / 40) % 2 ? 20 : -20) + grain(rng);
                    row[x * 3 + c] = static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
                }
        }
        return g;
    }();
    return p;
}

void BM_QualitySearch(benchmark::State& state) {
    const int64_t budget = state.range(0) * 1024;
    // A second argument of 0 means all cores.
    vx::SetParallelThreads(state.range(1) ? static_cast<int>(state.range(1))
                                          : static_cast<int>(std::thread::hardware_concurrency()));
    int quality = 0;
    for (auto _ : state) {
        const vx::TSizeSearchResult r = vx::SearchJpegQuality(Photo(), budget, budget, {}, [](int) {});
        quality = r.Quality;
        benchmark::DoNotOptimize(r.File.data());
    }
    // Reports the quality from the last round beside the time.
    state.counters["quality"] = quality;
}
// Four budgets by two thread settings give eight runs, timed by wall clock because worker threads
// share the work.
BENCHMARK(BM_QualitySearch)
    ->ArgsProduct({{400, 200, 100, 50}, {1, 0}})
    ->ArgNames({"KB", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
