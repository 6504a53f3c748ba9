// Lossless transformations of a 6000 x 4000 JPEG (4:2:0, quality 90): ours on the DCT coefficients against
// Debian's jpegtran -copy all -trim in the same run. jpegtran runs as a process reading the file and writing
// to /dev/null, so its figure includes process start. The picture is made on the fly with ImageMagick and
// cjpeg unless VX_BENCH_JPEG names a file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/jpeg_lossless.h"
#include "platform/rtl/stream.h"

namespace {

struct Input {
    std::string path;
    std::vector<uint8_t> bytes;
};

// A photo-like picture from the Debian tools: ImageMagick's plasma through cjpeg.
const Input& TheInput() {
    static Input input = [] {
        Input in;
        if (const char* env = std::getenv("VX_BENCH_JPEG")) {
            in.path = env;
        } else {
            char name[] = "/tmp/vx_bench_lossless_XXXXXX";
            const int fd = mkstemp(name);
            if (fd < 0) return in;
            close(fd);
            static std::string made = name;
            std::atexit([] { unlink(made.c_str()); });
            const std::string command =
                "convert -seed 7 -size 6000x4000 plasma: ppm:- | cjpeg -quality 90 -outfile " + made;
            if (std::system(command.c_str()) != 0) return in;
            in.path = made;
        }
        in.bytes = vx::ReadFileBytes(in.path);
        return in;
    }();
    return input;
}

void BM_VxLossless(benchmark::State& state) {
    const Input& in = TheInput();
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
    const Input& in = TheInput();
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
