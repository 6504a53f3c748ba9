// Whole-process resize harness: vx-resize IN OUT SIZE FILTER
// Loads IN through an image item (every format the program registers), resizes its longest side to SIZE with the named
// filter (Triangle, Hermite, Bell, BSpline, Lanczos3, Mitchell), and writes OUT as a JPEG at quality 90. VX_THREADS=n
// limits the threads; VX_RESIZE_TIMES=1 prints the time of each step on stderr.
#include <strings.h>

#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "imaging/resize_transform.h"
#include "platform/codecs/format_table.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/parallel_for.h"
#include "platform/rtl/stream.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: vx-resize IN OUT SIZE FILTER\n  FILTER: Triangle Hermite Bell BSpline Lanczos3 Mitchell\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return Usage();
    // A failed load draws its reason as text, which needs the GUI layer; no window is shown.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication gui(qtArgc, argv);
    const std::string in = argv[1], out = argv[2];
    char* end = nullptr;
    const long size = std::strtol(argv[3], &end, 10);
    if (!end || *end || size < 2 || size > 1000000) {
        std::fprintf(stderr, "vx-resize: bad SIZE \"%s\"\n", argv[3]);
        return 2;
    }
    int filter = -1;
    for (int f = 0; f < vx::kInterpolationFilterCount; ++f)
        if (strcasecmp(argv[4], vx::ResizeFilterTable[f].Name) == 0) filter = f;
    if (filter < 0) {
        std::fprintf(stderr, "vx-resize: unknown FILTER \"%s\"\n", argv[4]);
        return Usage();
    }
    if (const char* threads = std::getenv("VX_THREADS"); threads && std::atoi(threads) > 0)
        vx::SetParallelThreads(std::atoi(threads));
    const bool times = std::getenv("VX_RESIZE_TIMES") != nullptr;

    try {
        vx::RegisterBuiltinGraphicFormats();
        vx::InitImageItems();
        const auto t0 = Clock::now();
        struct ItemDeleter {
            void operator()(vx::TImageItem* item) const { vx::FreeObject(item); }
        };
        std::unique_ptr<vx::TImageItem, ItemDeleter> item(vx::Construct<vx::TImageItem>());
        item->SetFileName(in);
        item->LoadImage(false, false, false);
        if (item->IsPlaceholder()) throw vx::EEnvisionError(item->PlaceholderReason());
        vx::TDibGraphic* picture = item->Picture();
        const auto t1 = Clock::now();

        const int w = picture->Width(), h = picture->Height();
        vx::TResizeTransform resize;
        resize.Interpolate = true;
        resize.Filter = static_cast<vx::TInterpolationFilter>(filter);
        const double scale = double(size) / double(w >= h ? w : h);
        resize.Width = w >= h ? int(size) : std::max(2, int(vx::Round(w * scale)));
        resize.Height = w >= h ? std::max(2, int(vx::Round(h * scale))) : int(size);
        resize.Apply(*picture);
        const auto t2 = Clock::now();

        vx::TJpegEncodeOptions options;
        options.Quality = 90;
        vx::WriteFileAtomic(out, vx::EncodeJpeg(*picture, options));
        const auto t3 = Clock::now();
        if (times)
            std::fprintf(stderr, "load %.1f ms, resize %.1f ms, encode %.1f ms (%dx%d -> %dx%d)\n", Ms(t0, t1),
                         Ms(t1, t2), Ms(t2, t3), w, h, resize.Width, resize.Height);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vx-resize: %s: %s\n", in.c_str(), e.what());
        return 1;
    }
    return 0;
}
