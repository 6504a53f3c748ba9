// Decoding a 6000 x 4000 JPEG: our codec module against libjpeg-turbo called directly and against Debian's
// djpeg in the same run. The picture is made on the fly (noise over gradients, quality 90, 4:2:0) unless
// VX_BENCH_JPEG names a file. djpeg runs as a process writing to /dev/null, so its figure includes process
// start and PPM output; the direct libjpeg figure is the library's own speed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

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
        char name[] = "/tmp/vx_bench_jpeg_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            if (write(fd, in.bytes.data(), in.bytes.size()) != static_cast<ssize_t>(in.bytes.size())) in.path.clear();
            close(fd);
            in.path = name;
            static std::string made = name;
            std::atexit([] { unlink(made.c_str()); });
        }
        return in;
    }();
    return input;
}

void BM_VxDecodeJpeg(benchmark::State& state) {
    const Input& in = TheInput();
    for (auto _ : state) {
        vx::TDibGraphic g;
        vx::DecodeJpeg(in.bytes, g);
        benchmark::DoNotOptimize(g.Bits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.bytes.size()));
}

void BM_LibjpegTurboDirect(benchmark::State& state) {
    const Input& in = TheInput();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, in.bytes.data(), in.bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        const size_t stride = size_t(cinfo.output_width) * 3;
        out.resize(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[4];
            for (int k = 0; k < 4; ++k)
                rows[k] = out.data() + stride * std::min<size_t>(cinfo.output_scanline + k, cinfo.output_height - 1);
            jpeg_read_scanlines(&cinfo, rows, 4);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Djpeg(benchmark::State& state) {
    const Input& in = TheInput();
    if (in.path.empty() || std::system("command -v djpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("djpeg not available");
        return;
    }
    const std::string cmd = "djpeg -outfile /dev/null " + in.path;
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("djpeg failed");
            return;
        }
    }
}

BENCHMARK(BM_VxDecodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LibjpegTurboDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
