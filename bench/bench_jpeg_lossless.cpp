// Lossless transformations of a 6000 x 4000 JPEG (4:2:0, quality 90): ours on the DCT coefficients against
// Debian's jpegtran -copy all -trim in the same run. jpegtran runs as a process reading the file and writing
// to /dev/null, so its figure includes process start. The picture is made on the fly unless VX_BENCH_JPEG
// names a file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "imaging/jpeg_lossless.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/rtl/stream.h"

namespace {

struct Input {
    std::string path;
    std::vector<uint8_t> bytes;
};

const Input& TheInput() {
    static Input input = [] {
        Input in;
        if (const char* env = std::getenv("VX_BENCH_JPEG")) {
            in.path = env;
            in.bytes = vx::ReadFileBytes(in.path);
            return in;
        }
        vx::TDibGraphic g;
        g.NewImage(6000, 4000, vx::ifTrueColor);
        std::mt19937 rng(7);
        for (int y = 0; y < 4000; ++y) {
            uint8_t* row = g.ScanLine(y);
            for (int x = 0; x < 6000; ++x) {
                const int n = int(rng() % 24);
                row[x * 3] = uint8_t((x / 24 + n) & 255);
                row[x * 3 + 1] = uint8_t((y / 16 + n) & 255);
                row[x * 3 + 2] = uint8_t(((x + y) / 40 + n) & 255);
            }
        }
        in.bytes = vx::EncodeJpeg(g);
        char name[] = "/tmp/vx_bench_lossless_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            if (write(fd, in.bytes.data(), in.bytes.size()) == static_cast<ssize_t>(in.bytes.size())) in.path = name;
            close(fd);
            static std::string made = name;
            std::atexit([] { unlink(made.c_str()); });
        }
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
