// The main window's resize and sharpen through the effect processor against the two transforms called
// directly: a 24 MP photo's half-size load (3000 x 2000) to 800 px, Lanczos3 and the plain stretch, one
// thread and all cores. And the automatic colour of an 800 x 533 picture on one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <thread>

#include "imaging/convolution_transform.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "imaging/resize_transform.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/parallel_for.h"

namespace {

// Half of 6000 x 4000 on each side. kSide bounds the longer side, so the result is 800 x 533.
constexpr int kWidth = 3000, kHeight = 2000, kSide = 800;

const vx::TDibGraphic& Photo() {
    static vx::TDibGraphic photo = [] {
        vx::TDibGraphic p;
        p.NewImage(kWidth, kHeight, vx::ifTrueColor);
        std::mt19937 rng(7);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = p.ScanLine(y);
            // x counts bytes, so x / 3 is the pixel and its three channels share one gradient
            // value. The noise touches only the low five bits: at x = 300, y = 20 the gradient is
            // 120 and the result stays within 96 to 127. The fixed seed gives every run the same
            // picture.
            for (int x = 0; x < kWidth * 3; ++x) row[x] = static_cast<uint8_t>((x / 3 + y) ^ (rng() & 31));
        }
        return p;
    }();
    return photo;
}

void Setup(benchmark::State& state) {
    // The second argument is the one_thread flag. Each benchmark here sets the thread count
    // itself, so it does not depend on what ran before it.
    vx::SetParallelThreads(state.range(1) ? 1 : static_cast<int>(std::thread::hardware_concurrency()));
}

std::string Label(benchmark::State& state) {
    return std::string(state.range(0) ? "Lanczos3" : "stretch") + (state.range(1) ? " 1 thread" : " all cores");
}

void BM_ProcessorResizeSharpen(benchmark::State& state) {
    Setup(state);
    vx::InitEffectProcessor();
    vx::BuildEffectTable();
    auto* item = vx::Construct<vx::TImageItem>();
    auto* settings = vx::Construct<vx::TResizeSettings>();
    vx::TEffectProcessor processor;
    for (auto _ : state) {
        // Resize and Sharpen replace the item's pixels, so each pass needs a fresh 3000 x 2000
        // copy, made while the clock is stopped. The settings are written again too, so nothing a
        // pass does to them can carry over.
        state.PauseTiming();
        auto picture = std::make_unique<vx::TDibGraphic>();
        picture->Assign(Photo());
        item->SetPicture(std::move(picture));
        settings->Width = settings->Height = kSide;
        settings->Proportional = true;
        settings->ProportionalSetting = vx::rsAuto;
        settings->Interpolated = state.range(0) != 0;
        settings->Filter = vx::ifLanczos3;
        state.ResumeTiming();
        processor.Resize(item, settings);
        processor.Sharpen(item, 30);
        benchmark::DoNotOptimize(item->Picture()->Bits());
    }
    state.SetLabel(Label(state));
    // Objects made by Construct are released with FreeObject, and before the processor's shared
    // state is taken down.
    vx::FreeObject(settings);
    vx::FreeObject(item);
    vx::DoneEffectProcessor();
}

void BM_BareTransforms(benchmark::State& state) {
    Setup(state);
    vx::TDibGraphic picture;
    for (auto _ : state) {
        state.PauseTiming();
        picture.Assign(Photo());
        state.ResumeTiming();
        vx::TResizeTransform resize;
        resize.Width = kSide;
        // The same proportional fit worked out by hand: 2000 / 3000 * 800 = 533.33, rounded to
        // 533. The cast makes the division fractional; in integers it would give 0.
        resize.Height = static_cast<int>(vx::Round(static_cast<long double>(kHeight) / kWidth * kSide));
        resize.Interpolate = state.range(0) != 0;
        resize.Filter = vx::ifLanczos3;
        resize.Apply(picture);
        vx::TSharpenTransform sharpen;
        sharpen.Amount = 30;
        sharpen.Apply(picture);
        benchmark::DoNotOptimize(picture.Bits());
    }
    state.SetLabel(Label(state));
}

// Registers four runs. The order of the values is a contract with Setup and Label: range(0) picks
// the filter and range(1) the thread count.
void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"lanczos", "one_thread"});
    for (int lanczos : {1, 0})
        for (int one : {1, 0}) b->Args({lanczos, one});
}

// Wall time is needed here, since by default the library counts the CPU time of the main thread
// only and work on other threads would go missing.
BENCHMARK(BM_ProcessorResizeSharpen)->Apply(Args)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareTransforms)->Apply(Args)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DominantColor(benchmark::State& state) {
    vx::SetParallelThreads(1);
    vx::TDibGraphic picture;
    picture.NewImage(800, 533, vx::ifTrueColor);
    std::mt19937 rng(3);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        // Each byte is the low eight bits of its own random number, so neighbouring pixels have
        // nothing in common, unlike the gradient in Photo.
        for (int x = 0; x < 800 * 3; ++x) row[x] = static_cast<uint8_t>(rng());
    }
    vx::TEffectProcessor processor;
    for (auto _ : state) benchmark::DoNotOptimize(processor.DominantColor(picture));
    state.SetLabel("800 x 533, 1 thread");
}

BENCHMARK(BM_DominantColor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
