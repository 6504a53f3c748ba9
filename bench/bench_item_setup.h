#pragma once
// What the image item benchmarks share: the item's registries, an owning pointer, inputs tagged by
// exiftool, and a main with the QGuiApplication that text drawing needs.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "platform/codecs/format_table.h"

namespace vxbench {

struct ItemDeleter {
    void operator()(vx::TImageItem* item) const { vx::FreeObject(item); }
};
using ItemPtr = std::unique_ptr<vx::TImageItem, ItemDeleter>;

inline void InitItems() {
    static bool done = [] {
        vx::RegisterBuiltinGraphicFormats();
        vx::InitImageItems();
        return true;
    }();
    (void)done;
}

// Writes the exiftool arguments into the file; false when exiftool failed (or is missing). A tagged file
// is removed at exit.
inline bool TagWithExiftool(const std::string& path, const std::string& arguments) {
    const std::string cmd = "exiftool -q -overwrite_original " + arguments + " " + path;
    if (std::system(cmd.c_str()) != 0) return false;
    static std::vector<std::string> made;
    if (made.empty())
        std::atexit([] {
            for (const std::string& f : made) std::remove(f.c_str());
        });
    made.push_back(path);
    return true;
}

inline int RunWithGui(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication gui(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace vxbench
