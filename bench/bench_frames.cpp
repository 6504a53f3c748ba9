// The framing step of the main road: built-in designs 1 and 2 on a photo resized to 800 x 533, one thread
// and all cores, and the signature caption on the framed picture.
#include <benchmark/benchmark.h>

#include <thread>

#include "bench_jpeg_input.h"
#include "imaging/builtin_frames.h"
#include "imaging/frame_render.h"
#include "imaging/resize_transform.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/rtl/parallel_for.h"

#include <QGuiApplication>

namespace {

const vx::TDibGraphic* Photo() {
    // A plain pointer has no destructor to run, so the picture lives until the process ends and is
    // not torn down after main's QGuiApplication. A missing input is remembered as nullptr, which
    // both benchmarks check.
    static vx::TDibGraphic* photo = []() -> vx::TDibGraphic* {
        const vxbench::JpegInput& in = vxbench::BenchJpegInput();
        if (in.bytes.empty()) return nullptr;
        vx::TJpegGraphic jpeg;
        vx::TReadOnlyMemoryStream s(in.bytes.data(), static_cast<int64_t>(in.bytes.size()));
        jpeg.LoadFromStream(s);
        auto* p = new vx::TDibGraphic;
        // The decoder object ends with this initializer, so the pixels move on into a picture of
        // their own.
        p->Assign(jpeg);
        vx::TResizeTransform resize;
        // The shared 6000 x 4000 input scales to 800 x 533.33. Both sides are set outright, so a
        // picture of another shape named by VX_BENCH_JPEG is stretched to the same size and the
        // amount of framing work stays equal.
        resize.Width = 800;
        resize.Height = 533;
        resize.Interpolate = true;
        resize.Filter = vx::ifLanczos3;
        resize.Apply(*p);
        return p;
    }();
    return photo;
}

void BM_ApplyFrameDesign(benchmark::State& state) {
    const int model = static_cast<int>(state.range(0));
    const int threads = state.range(1) ? 1 : static_cast<int>(std::thread::hardware_concurrency());
    // The first call decodes and resizes, which is why it stays outside the loop.
    const vx::TDibGraphic* photo = Photo();
    if (!photo) {
        state.SkipWithError("no input picture");
        return;
    }
    vx::SetParallelThreads(threads);
    auto* design = vx::Construct<vx::TFrameDesign>();
    vx::BuildBuiltInFrameDesign(*design, model);
    // The photo is reached through a const pointer and can serve every pass without a copy. The
    // framed bitmap is new each time, so its allocation is part of the figure.
    for (auto _ : state) {
        vx::TBitmap framed;
        vx::ApplyFrameDesign(*design, *photo, framed);
        benchmark::DoNotOptimize(framed.Bits());
    }
    vx::FreeObject(design);
    // The label follows the count in use, so on a machine with one core both runs read "1 thread".
    state.SetLabel("design " + std::to_string(model) + (threads == 1 ? " 1 thread" : " all cores"));
}
BENCHMARK(BM_ApplyFrameDesign)
    ->ArgNames({"design", "one_thread"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

void BM_SignatureCaption(benchmark::State& state) {
    const vx::TDibGraphic* photo = Photo();
    if (!photo) {
        state.SkipWithError("no input picture");
        return;
    }
    vx::SetParallelThreads(static_cast<int>(std::thread::hardware_concurrency()));
    auto* design = vx::Construct<vx::TFrameDesign>();
    vx::BuildBuiltInFrameDesign(*design, 1);
    vx::TBitmap framed;
    // Framing happens once. The result is the untouched base that every pass below copies, and the
    // design is not needed after it.
    vx::ApplyFrameDesign(*design, *photo, framed);
    vx::FreeObject(design);
    auto* caption = vx::Construct<vx::TImageCaption>();
    // The year is written out, so the text and the work to draw it do not change with the date.
    caption->SetCaptionTextString("\xC2\xA9 2026 Vendrix");
    caption->CaptionsFont()->SetSize(7);
    caption->CaptionsFont()->SetStyle(vx::fsBold);
    caption->CaptionsFont()->SetColor(vx::clAutoColor);
    caption->SetRelativityWidth(640);
    caption->SetRelativityHeight(480);
    caption->SetRelativeSizes(true);
    caption->SetCaptionsBorder(vx::bsNone);
    caption->SetCaptionSpacing(0);
    caption->SetCaptionsPosition(vx::olLowerLeft);
    caption->SetCaptionOffsetX(10);
    caption->SetCaptionOffsetY(20);
    {
        // Drawn on a throwaway copy, which keeps framed free of a caption and the font loading out
        // of the first timed pass.
        vx::TBitmap first;
        first.Assign(framed);
        caption->Draw(&first);  // loads the font
    }
    for (auto _ : state) {
        // Without a fresh copy the captions would pile up on one picture. The copy is made with
        // the clock stopped, but the bitmap's release at the end of the pass is timed.
        state.PauseTiming();
        vx::TBitmap picture;
        picture.Assign(framed);
        state.ResumeTiming();
        caption->Draw(&picture);
        benchmark::DoNotOptimize(picture.Bits());
    }
    vx::FreeObject(caption);
}
BENCHMARK(BM_SignatureCaption)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 lets a value already in the environment win. This has to precede the
    // QGuiApplication, which picks its platform when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
