// Resampler throughput: 6000 x 4000 -> 800 x 533, each filter, one thread and all cores, on the fastest
// code path and on the scalar one.
#include <benchmark/benchmark.h>

#include <random>
#include <thread>
#include <vector>

#include "imaging/resample.h"
#include "platform/rtl/parallel_for.h"

namespace {

// Times one large reduction over and over, from a source picture built once and shared by the runs
// into a destination each run allocates for itself. Args lists the combinations, and BM_Resample
// turns each one's three numbers into a filter, a thread count and a kernel. The last two are
// process-wide settings, so they are set before the timed loop.
constexpr int kSourceWidth = 6000, kSourceHeight = 4000, kDestWidth = 800, kDestHeight = 533;

std::vector<uint8_t>& SourceBits() {
    static std::vector<uint8_t> bits = [] {
        std::vector<uint8_t> b(size_t(kSourceWidth) * kSourceHeight * 3);
        std::mt19937 rng(42);
        // The column number, cut to a byte, with its low five bits scrambled. At i = 3000 the
        // column is 1000, which cuts to 232, and the noise leaves a value from 224 to 255.
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>((i / 3 % kSourceWidth) ^ (rng() & 31));
        return b;
    }();
    return bits;
}

void BM_Resample(benchmark::State& state) {
    const auto filter = static_cast<vx::TInterpolationFilter>(state.range(0));
    const int threads = state.range(1) ? 1 : static_cast<int>(std::thread::hardware_concurrency());
    const auto kernel = state.range(2) ? vx::TResampleKernel::Scalar : vx::TResampleKernel::Auto;
    vx::SetParallelThreads(threads);
    vx::SetResampleKernel(kernel);
    std::vector<uint8_t>& src = SourceBits();
    std::vector<uint8_t> dst(size_t(kDestWidth) * kDestHeight * 3);
    // Rows are packed without padding: 18000 bytes in the source, 2400 in the destination.
    const vx::TBgrView in{src.data(), kSourceWidth * 3, kSourceWidth, kSourceHeight};
    const vx::TBgrView out{dst.data(), kDestWidth * 3, kDestWidth, kDestHeight};
    for (auto _ : state) {
        vx::ResampleBgr(in, out, vx::ResizeFilterTable[filter].Filter, vx::ResizeFilterTable[filter].Support);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetLabel(std::string(vx::ResizeFilterTable[filter].Name) + (threads == 1 ? " 1 thread" : " all cores") +
                   (kernel == vx::TResampleKernel::Scalar ? " scalar" : ""));
    // Counts source pixels, 24 million a round, so the rate is input read.
    state.SetItemsProcessed(state.iterations() * int64_t(kSourceWidth) * kSourceHeight);
    vx::SetResampleKernel(vx::TResampleKernel::Auto);
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"filter", "one_thread", "scalar"});
    for (int f = 0; f < vx::kInterpolationFilterCount; ++f)
        for (int one : {1, 0}) b->Args({f, one, 0});
    // The scalar kernel is measured for Lanczos3 alone, with one thread and with all cores.
    b->Args({vx::ifLanczos3, 1, 1});
    b->Args({vx::ifLanczos3, 0, 1});
}

BENCHMARK(BM_Resample)->Apply(Args)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
