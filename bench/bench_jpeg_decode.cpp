// Decoding a 6000 x 4000 JPEG: our codec module against libjpeg-turbo called directly and against Debian's
// djpeg in the same run, on the shared benchmark picture (bench_jpeg_input.h). djpeg runs as a process writing to /dev/null, so its figure includes process
// start and PPM output; the direct libjpeg figure is the library's own speed.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_jpeg_input.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/rtl/stream.h"

namespace {

void BM_VxDecodeJpeg(benchmark::State& state) {
    const vxbench::JpegInput& in = vxbench::BenchJpegInput();
    for (auto _ : state) {
        vx::TDibGraphic g;
        vx::DecodeJpeg(in.bytes, g);
        benchmark::DoNotOptimize(g.Bits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.bytes.size()));
}

void BM_LibjpegTurboDirect(benchmark::State& state) {
    const vxbench::JpegInput& in = vxbench::BenchJpegInput();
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
    const vxbench::JpegInput& in = vxbench::BenchJpegInput();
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
