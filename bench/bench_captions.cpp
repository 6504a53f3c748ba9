// BuildCaptionText for a loaded camera JPEG with EXIF and IPTC: the default signature, and a template that
// uses every macro family.
#include "bench_item_setup.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/rtl/stream.h"

namespace {

// A 640 x 480 JPEG tagged by exiftool; "" when exiftool is missing.
const std::string& CameraJpeg() {
    // The initializer runs once, on the first call, and both benchmarks share its result. A failed
    // tagging is remembered as "" in the same way, so exiftool is not tried again.
    static std::string path = [] {
        std::string out = "/tmp/vx_bench_caption.jpg";
        vx::TDibGraphic g;
        g.NewImage(640, 480, vx::ifTrueColor);
        vx::TJpegGraphic jpeg;
        jpeg.Assign(g);
        jpeg.SaveToFile(out);
        if (!vxbench::TagWithExiftool(out,
                                      "-Make=Canon -Model='EOS 5D' -ExposureTime=1/60 -FNumber=8 "
                                      "-DateTimeOriginal='2005:03:07 10:00:00' -IPTC:Caption-Abstract=Harbour "
                                      "-IPTC:By-line=Ann"))
            return std::string();
        return out;
    }();
    return path;
}

// InitItems comes first because loading needs the registered formats. Construction and loading
// stay ahead of the loop, so only BuildCaptionText is timed, on one item that keeps its metadata
// between passes.
void Caption(benchmark::State& state, const std::string& text) {
    vxbench::InitItems();
    if (CameraJpeg().empty()) return state.SkipWithError("exiftool is missing");
    vxbench::ItemPtr item(vx::Construct<vx::TImageItem>());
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
    // BENCHMARK_MAIN would leave no place for the QGuiApplication, which has to exist before the
    // benchmarks run.
    return vxbench::RunWithGui(argc, argv);
}
