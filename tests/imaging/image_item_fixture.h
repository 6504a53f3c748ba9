#pragma once
// A sandbox for image-item tests: fresh settings, a temporary folder, the program's formats, recorded message
// boxes, and pictures written by our own encoders or by outside tools.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/message_dialogs.h"
#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "platform/codecs/format_table.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/rtl/stream.h"
#include "testing/settings_sandbox.h"
#include "testing/temp_dir.h"

namespace vx::testing {

// Text drawing (the placeholder's reason) needs a QGuiApplication.
inline void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_imaging";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

struct ItemDeleter {
    void operator()(TImageItem* item) const { FreeObject(item); }
};
using ItemPtr = std::unique_ptr<TImageItem, ItemDeleter>;

inline ItemPtr NewItem(const std::string& fileName = "") {
    ItemPtr item(Construct<TImageItem>());
    item->SetFileName(fileName);
    return item;
}

// A true-colour picture whose pixel (x, y) is (x * 7, y * 5, 128).
inline TDibGraphic Gradient(int w, int h) {
    TDibGraphic p;
    p.NewImage(w, h, ifTrueColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.SetPixelColor(x, y, ColorToPacked(RGB(x * 7, y * 5, 128)));
    return p;
}

inline void WriteJpeg(const std::string& path, int w = 40, int h = 30, int quality = 90) {
    TJpegGraphic jpeg;
    TDibGraphic g = Gradient(w, h);
    jpeg.Assign(g);
    jpeg.Quality = quality;
    jpeg.SaveToFile(path);
}

inline std::vector<uint8_t> Bytes(const std::string& path) {
    return ReadFileBytes(path);
}

// Every entry of the folder, hidden ones included.
inline std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ImageItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        RegisterBuiltinGraphicFormats();
        ResetReadResolutionSetting();
        RegisterGraphicFormats();
        SetMessageService(&messages);
    }
    void TearDown() override {
        SetMessageService(nullptr);
        SetSaveReadOnlyQuestion(nullptr);
    }
    std::string File(const std::string& name) const { return dir.file(name); }

    SettingsSandbox settings;
    TempDir dir;
    TRecordingMessageService messages;
};

}  // namespace vx::testing
