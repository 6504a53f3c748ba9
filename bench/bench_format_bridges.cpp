// The embedded-preview scan and the Photoshop reader, each beside what it must keep up with: the scan over a
// 25 MB file with a 1.5 MB preview near its end beside one read of the file plus one decode of the preview
// (ratio = Scan / (ReadFile + DecodePreview)); a 6000 x 4000 run-length PSD beside ImageMagick's
// `convert in.psd[0] ppm:-`; RunRawConverter on a 3000 x 2000 DNG beside `dcraw_emu` with the same options,
// and the whole RAW load (conversion, PPM, development) beside both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "imaging/dng_writer.h"
#include "imaging/embedded_jpeg.h"
#include "imaging/raw_graphic.h"
#include "platform/codecs/detail/psd_format.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/rtl/stream.h"

namespace {

// The folder has a fixed name and stays after the run, and an existing one is no error. PsdFile
// relies on this to find its picture again.
const std::string& Folder() {
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "vx-bench-bridges").string();
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

const std::vector<uint8_t>& Preview() {
    static const std::vector<uint8_t> jpeg = [] {
        std::mt19937 rng(7);
        std::vector<uint8_t> row(1700 * 3);
        vx::TJpegEncodeOptions o;
        o.Quality = 92;
        // The encoder asks for one row at a time, and every call refills and returns the same
        // buffer, so a row is valid only until the next call.
        return vx::EncodeJpegRows(1700, 1280, vx::TJpegInput::BGR, [&](int y) {
            // A slope of 3 per pixel plus noise of 0 to 63, wrapped to a byte. For i = 300, y = 0
            // the sum is 300 to 363, stored as 44 to 107. The noise compresses badly, which gives
            // the preview its size.
            for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>((i / 3 + y) * 3 + (rng() & 63));
            return row.data();
        }, o);
    }();
    return jpeg;
}

// 25 MB of sensor-like bytes with the preview 1 MB before the end.
const std::string& ScanFile() {
    static const std::string path = [] {
        const std::string p = Folder() + "/preview-near-end.raw";
        std::vector<uint8_t> bytes(25u << 20);
        std::mt19937 rng(3);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng() % 255);  // no FF: no false starts
        const std::vector<uint8_t>& jpeg = Preview();
        // Overwrites noise in place, so the file keeps its 26214400 bytes and the preview ends
        // exactly 1048576 bytes before the end. A preview of 1572864 bytes would start at
        // 23592960.
        std::copy(jpeg.begin(), jpeg.end(), bytes.end() - (1 << 20) - static_cast<std::ptrdiff_t>(jpeg.size()));
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

void Scan(benchmark::State& state) {
    // Fetched ahead of the loop, so building the file on the first call is not timed. Opening the
    // stream is, as it is part of what ReadFile does too.
    const std::string& path = ScanFile();
    for (auto _ : state) {
        vx::TFileStream s(path, vx::FileMode::OpenRead);
        vx::TDibGraphic target;
        int64_t start = 0, end = 0;
        if (!vx::FindEmbeddedJpeg(s, start, end, target, 172800, false)) state.SkipWithError("no preview found");
        benchmark::DoNotOptimize(target.Width());
    }
}
BENCHMARK(Scan)->Unit(benchmark::kMillisecond);

void ReadFile(benchmark::State& state) {
    const std::string& path = ScanFile();
    for (auto _ : state) benchmark::DoNotOptimize(vx::ReadFileBytes(path).size());
}
BENCHMARK(ReadFile)->Unit(benchmark::kMillisecond);

void DecodePreview(benchmark::State& state) {
    // The JPEG is already in memory, so this figure holds no file access and can be added to that
    // of ReadFile.
    const std::vector<uint8_t>& jpeg = Preview();
    for (auto _ : state) {
        vx::TDibGraphic g;
        vx::DecodeJpeg(jpeg, g);
        benchmark::DoNotOptimize(g.Width());
    }
}
BENCHMARK(DecodePreview)->Unit(benchmark::kMillisecond);

const std::string& PsdFile() {
    static const std::string path = [] {
        const std::string p = Folder() + "/big.psd";
        // A picture left by an earlier run is used as it is. After a change to the size or
        // compression below, big.psd has to be deleted for the change to take effect.
        if (!std::filesystem::exists(p))
            std::system(("convert -size 6000x4000 gradient:'#ff4000-#0040ff' -depth 8 -compress RLE '" + p + "'").c_str());
        return p;
    }();
    return path;
}

void PsdRle6000x4000(benchmark::State& state) {
    // Read once before the loop, so only the decoding is timed. The ImageMagick figure also holds
    // process start, file reading and PPM output.
    const std::vector<uint8_t> bytes = vx::ReadFileBytes(PsdFile());
    for (auto _ : state) benchmark::DoNotOptimize(vx::codecs::DecodePsd(bytes.data(), bytes.size()).width);
}
BENCHMARK(PsdRle6000x4000)->Unit(benchmark::kMillisecond);

void PsdPeerImageMagick(benchmark::State& state) {
    // [0] selects the merged picture of the PSD rather than its layers, and the quotes keep the
    // shell from treating the brackets as a pattern.
    const std::string command = "convert '" + PsdFile() + "[0]' ppm:- > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("convert failed");
}
// The fixed count replaces the library's own search for one, which would repeat a slow external
// command more often.
BENCHMARK(PsdPeerImageMagick)->Unit(benchmark::kMillisecond)->Iterations(3);

const std::string& DngFile() {
    static const std::string path = [] {
        const std::string p = Folder() + "/sensor.dng";
        // The RAW benchmarks all start from this file, so a failed write ends the whole program
        // rather than skipping one of them.
        if (!vx::testing::WriteDng(p, 3000, 2000)) std::abort();
        // the converter module beside the benchmarks' build
        vx::FindRawConverter(VX_BIN_DIR);
        return p;
    }();
    return path;
}

void RawConverter(benchmark::State& state) {
    const std::string& dng = DngFile();
    // The settings are used as constructed. The switches in RawPeerDcrawEmu stand for the same
    // choices, so a change of these defaults has to be repeated there or the two figures no longer
    // compare equal work.
    auto* model = vx::Construct<vx::TRawSettingsModel>();
    for (auto _ : state) {
        vx::TRawGraphic picture;
        // Each pass writes to the same out.ppm, while dcraw_emu has its own emu.ppm, so neither
        // touches the other's output.
        vx::RunRawConverter(picture, dng, Folder() + "/out.ppm", *model->Settings);
    }
    vx::FreeObject(model);
}
BENCHMARK(RawConverter)->Unit(benchmark::kMillisecond)->Iterations(3);

void RawPeerDcrawEmu(benchmark::State& state) {
    const std::string command = "dcraw_emu -q 3 -a -w -g 1.4285714 0 -b 1 -Z '" + Folder() + "/emu.ppm' '" + DngFile() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("dcraw_emu failed");
}
BENCHMARK(RawPeerDcrawEmu)->Unit(benchmark::kMillisecond)->Iterations(3);

void RawWholeLoad(benchmark::State& state) {
    const std::string& dng = DngFile();
    for (auto _ : state) {
        vx::TRawGraphic picture;
        picture.LoadFromFile(dng);
        benchmark::DoNotOptimize(picture.Width());
    }
}
BENCHMARK(RawWholeLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
