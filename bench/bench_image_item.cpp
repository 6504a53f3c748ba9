// The image item's load and save against the codec alone on the shared 6000 x 4000 JPEG:
//   load: LoadImageAutoRotate versus TJpegGraphic::LoadFromFile (the item adds file data and a quick
//         metadata read, no second decode and no pixel copy);
//   save: SaveImageAs with EXIF kept versus encoding the picture and writing those bytes atomically.
#include "bench_item_setup.h"
#include "bench_jpeg_input.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/rtl/stream.h"

namespace {

using vxbench::ItemPtr;

// A copy of the input with an Exif block (exiftool), so the save has metadata to carry.
const std::string& ExifSource() {
    static std::string path = [] {
        const std::string& in = vxbench::BenchJpegInput().path;
        if (in.empty()) return std::string();
        std::string out = "/tmp/vx_bench_item_exif.jpg";
        vx::WriteFileAtomic(out, vxbench::BenchJpegInput().bytes);
        if (!vxbench::TagWithExiftool(out, "-Model=Bench -DateTimeOriginal='2020:01:01 00:00:00'"))
            return std::string();
        return out;
    }();
    return path;
}

void BM_LoadJpegGraphic(benchmark::State& state) {
    const std::string& path = vxbench::BenchJpegInput().path;
    if (path.empty()) return state.SkipWithError("no input");
    for (auto _ : state) {
        vx::TJpegGraphic jpeg;
        jpeg.LoadFromFile(path);
        benchmark::DoNotOptimize(jpeg.Bits());
    }
}
BENCHMARK(BM_LoadJpegGraphic)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadImageAutoRotate(benchmark::State& state) {
    vxbench::InitItems();
    const std::string& path = vxbench::BenchJpegInput().path;
    if (path.empty()) return state.SkipWithError("no input");
    for (auto _ : state) {
        ItemPtr item(vx::Construct<vx::TImageItem>());
        item->SetFileName(path);
        item->LoadImageAutoRotate(false, false);
        benchmark::DoNotOptimize(item->Picture()->Bits());
    }
}
BENCHMARK(BM_LoadImageAutoRotate)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the item adds to the decode: medium, file data, a quick metadata read and the photo date.
void BM_RefreshFileInfo(benchmark::State& state) {
    vxbench::InitItems();
    const std::string& path = vxbench::BenchJpegInput().path;
    if (path.empty()) return state.SkipWithError("no input");
    for (auto _ : state) {
        ItemPtr item(vx::Construct<vx::TImageItem>());
        item->SetFileName(path);
        item->RefreshFileInfo(false);
        benchmark::DoNotOptimize(item->FileSize());
    }
}
BENCHMARK(BM_RefreshFileInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeAndWriteAtomic(benchmark::State& state) {
    const std::string& path = vxbench::BenchJpegInput().path;
    if (path.empty()) return state.SkipWithError("no input");
    vx::TJpegGraphic jpeg;
    jpeg.LoadFromFile(path);
    jpeg.Quality = 90;
    for (auto _ : state) {
        vx::TMemoryStream encoded;
        jpeg.SaveToStream(encoded);
        vx::WriteFileAtomic("/tmp/vx_bench_item_plain.jpg", encoded.Memory(), static_cast<size_t>(encoded.Size()));
    }
    std::remove("/tmp/vx_bench_item_plain.jpg");
}
BENCHMARK(BM_EncodeAndWriteAtomic)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveImageAsWithExif(benchmark::State& state) {
    vxbench::InitItems();
    const std::string& source = ExifSource();
    if (source.empty()) return state.SkipWithError("no input with EXIF (exiftool missing?)");
    ItemPtr item(vx::Construct<vx::TImageItem>());
    item->SetFileName(source);
    item->LoadImage(false, false, false);
    item->SetFileName("/tmp/vx_bench_item_saved.jpg");
    for (auto _ : state) item->SaveImageAs(source, "", 90, true, false, false);
    std::remove("/tmp/vx_bench_item_saved.jpg");
}
BENCHMARK(BM_SaveImageAsWithExif)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save without the EXIF-thumbnail rebuild that SaveImageAs adds when EXIF is kept.
void BM_SaveImageToFileWithExif(benchmark::State& state) {
    vxbench::InitItems();
    const std::string& source = ExifSource();
    if (source.empty()) return state.SkipWithError("no input with EXIF (exiftool missing?)");
    ItemPtr item(vx::Construct<vx::TImageItem>());
    item->SetFileName(source);
    item->LoadImage(false, false, false);
    for (auto _ : state)
        vx::SaveImageToFile(item.get(), *item->Picture(), source, "/tmp/vx_bench_item_saved2.jpg", true, false, 90, 3,
                            false, vx::tcLZW);
    std::remove("/tmp/vx_bench_item_saved2.jpg");
}
BENCHMARK(BM_SaveImageToFileWithExif)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return vxbench::RunWithGui(argc, argv);
}
