// BuildCaptionText for a loaded camera JPEG with EXIF and IPTC: the default signature, and a template that
// uses every macro family.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "platform/codecs/format_table.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/rtl/stream.h"

namespace {

struct ItemDeleter {
    void operator()(vx::TImageItem* item) const { vx::FreeObject(item); }
};

// A 640 x 480 JPEG tagged by exiftool; "" when exiftool is missing.
const std::string& CameraJpeg() {
    static std::string path = [] {
        std::string out = "/tmp/vx_bench_caption.jpg";
        vx::TDibGraphic g;
        g.NewImage(640, 480, vx::ifTrueColor);
        vx::TJpegGraphic jpeg;
        jpeg.Assign(g);
        jpeg.SaveToFile(out);
        const std::string cmd =
            "exiftool -q -overwrite_original -Make=Canon -Model='EOS 5D' -ExposureTime=1/60 "
            "-FNumber=8 -DateTimeOriginal='2005:03:07 10:00:00' -IPTC:Caption-Abstract=Harbour "
            "-IPTC:By-line=Ann " +
            out;
        if (std::system(cmd.c_str()) != 0) return std::string();
        static std::string made = out;
        std::atexit([] { std::remove(made.c_str()); });
        return out;
    }();
    return path;
}

void Caption(benchmark::State& state, const std::string& text) {
    vx::RegisterBuiltinGraphicFormats();
    vx::InitImageItems();
    if (CameraJpeg().empty()) return state.SkipWithError("exiftool is missing");
    std::unique_ptr<vx::TImageItem, ItemDeleter> item(vx::Construct<vx::TImageItem>());
    item->SetFileName(CameraJpeg());
    item->LoadImageAutoRotate(false, false);
    for (auto _ : state) benchmark::DoNotOptimize(item->BuildCaptionText(text, nullptr, 0, 1));
}

void BM_CaptionSignature(benchmark::State& state) {
    Caption(state, "\xC2\xA9 %yyyy Vendrix");
}
BENCHMARK(BM_CaptionSignature)->Unit(benchmark::kMicrosecond);

void BM_CaptionEveryFamily(benchmark::State& state) {
    Caption(state,
            "%ImageName %ImageDimension %dd.%mm.%yyyy %PersonalName\r\n%EXIFExists%ImageEXIF%/EXIFExists "
            "%exif:Model %exif:ExposureTime %exifmakernote:FirmwareVersion %iptc:ImageCaption %xmp:dc:title "
            "#system:yyyy %IsPortrait(portrait)%/IsPortrait");
}
BENCHMARK(BM_CaptionEveryFamily)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication gui(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
