// Lossless transformations of a 6000 x 4000 JPEG (4:2:0, quality 90): ours on the DCT coefficients against
// Debian's jpegtran -copy all -trim in the same run. jpegtran runs as a process reading the file and writing
// to /dev/null, so its figure includes process start. The picture is the shared one of bench_jpeg_input.h.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_jpeg_input.h"
#include "imaging/jpeg_lossless.h"

namespace {

void BM_VxLossless(benchmark::State& state) {
    const vxbench::JpegInput& in = vxbench::BenchJpegInput();
    const auto op = static_cast<vx::TLosslessOperation>(state.range(0));
    for (auto _ : state) {
        std::vector<uint8_t> out = vx::LosslessTransformJpeg(in.bytes.data(), in.bytes.size(), op);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.bytes.size()));
}

const char* JpegtranSwitch(int op) {
    static const char* switches[] = {"-flip horizontal", "-flip vertical", "-transpose", "-transverse",
                                     "-rotate 90",       "-rotate 180",    "-rotate 270"};
    return switches[op];
}

void BM_Jpegtran(benchmark::State& state) {
    const vxbench::JpegInput& in = vxbench::BenchJpegInput();
    if (in.path.empty()) {
        state.SkipWithError("no input file");
        return;
    }
    const std::string command = std::string("jpegtran -copy all -trim ") + JpegtranSwitch(int(state.range(0))) +
                                " -outfile /dev/null " + in.path;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("jpegtran failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.bytes.size()));
}

// Flip horizontally, rotate 90 and rotate 180: a mirror, a transposition and both mirrors.
BENCHMARK(BM_VxLossless)->Arg(0)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Jpegtran)->Arg(0)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
