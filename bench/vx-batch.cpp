// Whole-process batch harness: the batch core of the main window, headless, through the same controller.
//   vx-batch [--size N] [--method 0|1|2] [--sharpen] [--frame 0|1|2] [--sign TEXT] [--budget KB] [--keep-meta]
//            [--prefix P] OUTDIR FILE...
// Prints one line per file: the output name, the quality chosen ("-" when none fits) and the bytes written.
// VX_THREADS=n limits the threads. Exits non-zero with a message when a file fails to load or raises.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/vendrix_controller.h"
#include "framework/settings_store.h"
#include "imaging/image_library_unit.h"
#include "imaging/jpeg_image.h"
#include "metadata/tag_dictionary.h"
#include "platform/codecs/format_table.h"
#include "platform/rtl/parallel_for.h"

namespace {

// Everything a window would ask is answered as a batch without a user would: no, skip, nothing to upload.
class ConsoleView : public vx::IVendrixView {
public:
    void ShowInfo(const std::string& text) override { std::fprintf(stderr, "vx-batch: %s\n", text.c_str()); }
    bool Confirm(const std::string&) override { return false; }
    void ShowOkCancel(const std::string&) override {}
    void InformOnce(const std::string&, const std::string& text) override {
        std::fprintf(stderr, "vx-batch: %s\n", text.c_str());
    }
    bool ChoosePictures(bool, std::vector<std::string>&) override { return false; }
    bool ChooseSaveFile(std::string&) override { return false; }
    bool UploadFiles(const std::vector<std::string>&) override { return false; }
    void SetQualityText(const std::string&) override {}
    void ProcessEvents() override {}
    void SetBusyCursor(bool) override {}
    void PictureChanged() override {}
    void BatchListChanged() override {}
    void ProgressStart(int) override {}
    void ProgressText(const std::string&) override {}
    void ProgressPos(int) override {}
    bool ProgressCancelled() override { return false; }
    void ProgressEnd() override {}
};

int Usage() {
    std::fprintf(stderr,
                 "usage: vx-batch [--size N] [--method 0|1|2] [--sharpen] [--frame 0|1|2] [--sign TEXT] [--budget KB]\n"
                 "                [--keep-meta] [--prefix P] OUTDIR FILE...\n");
    return 2;
}

bool Number(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    vx::TVendrixSettings s;
    s.Sharpen = false;
    s.KeepMeta = false;
    s.Sign.clear();
    s.Prefix.clear();
    s.FTPAfter = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        int frame = 1;
        const char* v = nullptr;
        if (a == "--size") {
            if (!(v = value()) || !Number(v, 10, 10000, s.Width)) return Usage();
        } else if (a == "--method") {
            if (!(v = value()) || !Number(v, 0, 2, s.ResizeMethod)) return Usage();
        } else if (a == "--sharpen") {
            s.Sharpen = true;
        } else if (a == "--frame") {
            if (!(v = value()) || !Number(v, 0, 2, frame)) return Usage();
            s.NoFrame = frame == 0;
            s.FrameModel1 = frame == 1;
            s.FrameModel2 = frame == 2;
        } else if (a == "--sign") {
            if (!(v = value())) return Usage();
            s.Sign = v;
        } else if (a == "--budget") {
            if (!(v = value()) || !Number(v, 10, 10000, s.SaveSize)) return Usage();
        } else if (a == "--keep-meta") {
            s.KeepMeta = true;
        } else if (a == "--prefix") {
            if (!(v = value())) return Usage();
            s.Prefix = v;
        } else if (a.starts_with("--")) {
            return Usage();
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() < 2) return Usage();
    s.OutputFolder = rest.front();
    rest.erase(rest.begin());
    if (const char* threads = std::getenv("VX_THREADS"); threads && std::atoi(threads) > 0)
        vx::SetParallelThreads(std::atoi(threads));

    // Captions measure their text with the desktop's fonts: a GUI application on the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    vx::RegisterBuiltinGraphicFormats();
    vx::InitTagDictionary();
    vx::InitJpegImage();
    vx::InitImageLibrary();
    int failures = 0;
    {
        ConsoleView view;
        vx::TLibraryPictureSteps steps;
        vx::TVendrixController c(view, steps);
        c.Settings = s;
        size_t done = 0;
        c.OnFileDone = [&](const vx::TVendrixController::TFileOutcome& o) {
            ++done;
            if (!o.Loaded) {
                std::fprintf(stderr, "vx-batch: %s: %s\n", o.Source.c_str(), o.Reason.c_str());
                ++failures;
            } else if (o.Skipped) {
                std::printf("%s - skipped\n", o.Target.c_str());
            } else if (o.Written.empty()) {
                std::printf("%s - 0\n", o.Target.c_str());
            } else {
                std::error_code ec;
                std::printf("%s %d %llu\n", o.Written.c_str(), o.Quality,
                            static_cast<unsigned long long>(std::filesystem::file_size(o.Written, ec)));
            }
        };
        for (const std::string& f : rest) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(f, ec)) {
                std::fprintf(stderr, "vx-batch: %s: no such file\n", f.c_str());
                ++failures;
            }
        }
        c.AddBatchFiles(rest, false);
        try {
            c.ApplyBatch();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vx-batch: %s\n", e.what());
            ++failures;
        }
        // A run refused as a whole (no pictures, an output folder that cannot be made) is a failure too.
        if (done < c.BatchList().size() || c.BatchList().empty()) ++failures;
    }
    vx::DoneImageLibrary();
    vx::DoneJpegImage();
    vx::DoneTagDictionary();
    return failures ? 1 : 0;
}
