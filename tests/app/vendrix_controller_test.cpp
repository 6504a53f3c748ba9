#include "app/vendrix_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/jpeg_size_search.h"
#include "app_fixtures.h"
#include "framework/settings_store.h"
#include "metadata/tif.h"
#include "platform/codecs/format_table.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/stream.h"
#include "scripted_view.h"
#include "testing/settings_sandbox.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using testing::PhotoLike;
using testing::ScriptedView;
namespace fs = std::filesystem;

// The library's steps, with the frame calls recorded.
class RecordingSteps : public TLibraryPictureSteps {
public:
    std::vector<std::pair<int, std::string>> Frames;
    void Frame(TDibGraphic& p, int design, const std::string& sign) override {
        Frames.emplace_back(design, sign);
        TLibraryPictureSteps::Frame(p, design, sign);
    }
};

class Controller : public ::testing::Test {
protected:
    Controller() {
        RegisterBuiltinGraphicFormats();
        c.Settings.OutputFolder = dir.file("out");
        c.Settings.FTPAfter = false;
    }
    std::string Photo(const std::string& name, int w = 640, int h = 480, unsigned seed = 1) {
        const std::string path = dir.file(name);
        const TDibGraphic p = PhotoLike(w, h, seed);
        if (name.ends_with(".tif")) {
            auto g = CreateGraphicForFile(path);
            g->Assign(p);
            g->SaveToFile(path);
        } else {
            testing::WriteJpegFile(path, p);
        }
        return path;
    }
    testing::TempDir dir;
    ScriptedView view;
    RecordingSteps steps;
    TVendrixController c{view, steps};
};

TEST(VendrixSettings, FreshDefaultsAndStoredRadios) {
    testing::SettingsSandbox sandbox;
    TVendrixSettings fresh;
    ReadVendrixSettings(fresh);
    EXPECT_EQ(fresh.FrameChoice(), 1);
    EXPECT_EQ(fresh.Prefix, "sized_");
    EXPECT_EQ(fresh.Width, 800);
    EXPECT_EQ(fresh.SaveSize, 200);
    EXPECT_EQ(fresh.OutputFolder, DefaultOutputFolder());

    struct Case {
        int none, one, two;
        bool n, m1, m2;
        int choice;
    } cases[] = {
        {1, 0, 1, false, false, true, 2},   // the last read as 1 wins
        {0, 0, 0, false, false, false, 2},  // none checked: framing uses model 2
        {1, 0, 0, true, false, false, 0},
        {0, 2, 0, false, false, false, 2},  // only 1 counts
    };
    for (const Case& k : cases) {
        WriteRegistryValue("Vendrix", "NoFrame", Variant(k.none));
        WriteRegistryValue("Vendrix", "FrameModel1", Variant(k.one));
        WriteRegistryValue("Vendrix", "FrameModel2", Variant(k.two));
        TVendrixSettings s;
        ReadVendrixSettings(s);
        EXPECT_EQ(s.NoFrame, k.n);
        EXPECT_EQ(s.FrameModel1, k.m1);
        EXPECT_EQ(s.FrameModel2, k.m2);
        EXPECT_EQ(s.FrameChoice(), k.choice);
    }
}

TEST(VendrixSettings, BadValuesAreClampedAndRoundTrip) {
    testing::SettingsSandbox sandbox;
    WriteRegistryValue("Vendrix", "Width", Variant(5));
    WriteRegistryValue("Vendrix", "SaveSize", Variant(99999));
    WriteRegistryValue("Vendrix", "ResizeMethod", Variant(7));
    WriteRegistryValue("Vendrix", "KeepMeta", Variant(-1));
    WriteRegistryValue("Vendrix", "PanelWidth", Variant(-300));
    TVendrixSettings s;
    ReadVendrixSettings(s);
    EXPECT_EQ(s.Width, 10);
    EXPECT_EQ(s.SaveSize, 10000);
    EXPECT_EQ(s.ResizeMethod, 2);
    EXPECT_FALSE(s.KeepMeta);
    EXPECT_GE(s.PanelWidth, 150);

    s.Sign = "line one\nline two";
    s.Prefix = " web_ ";
    s.ResizeMethod = -1;
    s.Sharpen = false;
    WriteVendrixSettings(s);
    TVendrixSettings back;
    ReadVendrixSettings(back);
    EXPECT_EQ(back.Sign, s.Sign);
    EXPECT_EQ(back.Prefix, " web_ ");
    EXPECT_EQ(back.ResizeMethod, -1);
    EXPECT_FALSE(back.Sharpen);
}

TEST_F(Controller, ResizeAlwaysStartsFromTheLoadedPicture) {
    const std::string path = Photo("a.jpg", 900, 600);
    TLibraryPictureSteps plain;
    TLoadedPicture loaded = plain.Load(path);
    TDibGraphic direct;
    plain.Resize(*loaded.Picture, direct, 300, 1);
    plain.Sharpen(direct, 30);

    c.LoadImageFile(path);
    c.Settings.Width = 500;
    c.ActResize();
    c.ActFrame();
    EXPECT_TRUE(c.Framed());
    c.Settings.Width = 300;
    c.ActResize();  // from the loaded picture, and the frame is gone
    EXPECT_FALSE(c.Framed());
    ASSERT_EQ(c.Picture()->Width(), 300);
    EXPECT_EQ(c.Picture()->Height(), 200);
    for (int y = 0; y < direct.Height(); ++y)
        ASSERT_EQ(0, std::memcmp(c.Picture()->ScanLine(y), direct.ScanLine(y), direct.RowBytes())) << y;
    c.ActFrame();
    EXPECT_TRUE(c.Framed());
    EXPECT_TRUE(view.Infos.empty());
    EXPECT_EQ(view.Busy, 0);  // the cursor came back every time
}

TEST_F(Controller, ActionChecksAndTheirNotices) {
    c.ActResize();
    c.ActFrame();
    c.ActSave();
    EXPECT_EQ(view.Infos, std::vector<std::string>(3, "Please load a picture first."));
    // A missing file loads as a placeholder: still no picture.
    c.LoadImageFile(dir.file("missing.jpg"));
    EXPECT_FALSE(c.HasPicture());
    view.Infos.clear();
    c.ActResize();
    EXPECT_EQ(view.Infos, std::vector<std::string>{"Please load a picture first."});

    c.LoadImageFile(Photo("b.jpg"));
    view.Infos.clear();
    c.ActFrame();
    EXPECT_EQ(view.Infos.back(), "Please resize the picture first.");
    c.ActResize();
    c.ActFrame();
    c.ActFrame();
    EXPECT_EQ(view.Infos.back(),
              "The picture is already framed. You can click the resize button again to remove the existing frame.");
}

TEST_F(Controller, SignatureAndFrameChoiceReachTheFrameStep) {
    c.LoadImageFile(Photo("s.jpg"));
    struct Case {
        std::string sign;
        bool none, one;
        int design;
        std::string passed;
    } cases[] = {
        {"  ", false, true, 1, ""}, {"\xC2\xA9 me", true, false, 0, "\xC2\xA9 me"}, {"x", false, false, 2, "x"}};
    for (const Case& k : cases) {
        c.Settings.Sign = k.sign;
        c.Settings.NoFrame = k.none;
        c.Settings.FrameModel1 = k.one;
        c.Settings.FrameModel2 = false;
        c.ActResize();
        c.ActFrame();
        ASSERT_FALSE(steps.Frames.empty());
        EXPECT_EQ(steps.Frames.back(), std::make_pair(k.design, k.passed));
    }
}

TEST_F(Controller, BatchListTakesEachPictureOnceAndCaseMatters) {
    const std::string a = Photo("b.jpg"), b = Photo("B.jpg"), c2 = Photo("a.jpg");
    std::ofstream(dir.file("notes.txt")) << "text";
    fs::create_directory(dir.file("folder.jpg"));
    EXPECT_EQ(c.AddBatchFiles({a, b, a, dir.file("notes.txt"), dir.file("folder.jpg"), dir.file("gone.jpg")}, true), 2);
    EXPECT_EQ(c.AddBatchFiles({c2, a}, true), 1);
    EXPECT_EQ(c.BatchList(), (std::vector<std::string>{c2, a, b}));
    EXPECT_EQ(c.BatchCaption(), "Apply in Batch (3 files)");
    c.RemoveBatchFile(0);
    c.RemoveBatchFile(7);  // nothing selected
    EXPECT_EQ(c.BatchList().size(), 2u);
    c.ClearBatch();
    EXPECT_TRUE(c.BatchList().empty());
}

TEST_F(Controller, SingleSaveWritesTheJpgNameAndAsksBeforeReplacingACaseVariant) {
    const std::string path = Photo("photo.tif", 640, 480);
    c.LoadImageFile(path);
    c.ActResize();
    std::ofstream(dir.file("sized_photo.jpg")) << "old";
    view.SaveNames = {"", ""};
    view.Answers = {false, true};  // No reopens the dialog with that file; Yes replaces it
    c.ActSave();
    EXPECT_EQ(view.SavePresets, (std::vector<std::string>{dir.file("sized_photo.jpg"), dir.file("sized_photo.jpg")}));
    EXPECT_EQ(view.Questions,
              std::vector<std::string>(2, "sized_photo.jpg already exists. Do you want to replace it?"));
    EXPECT_FALSE(fs::exists(dir.file("sized_photo.JPG")));
    EXPECT_GT(fs::file_size(dir.file("sized_photo.jpg")), 100u);
    EXPECT_EQ(view.Infos, std::vector<std::string>{"Image is saved to " + dir.file("sized_photo.jpg") + " "});
    EXPECT_TRUE(view.Uploads.empty());
}

TEST_F(Controller, SingleSaveThatFitsNowhereUploadsNothing) {
    c.LoadImageFile(Photo("big.jpg", 1600, 1200));
    c.Settings.Width = 1600;
    c.Settings.SaveSize = 10;
    c.Settings.FTPAfter = true;
    c.ActResize();
    view.SaveNames = {""};
    c.ActSave();
    EXPECT_EQ(view.Infos, std::vector<std::string>{"Image can not be saved to the specified size."});
    EXPECT_EQ(view.Qualities.size(), 81u);
    EXPECT_EQ(view.Qualities.front(), "(100%)");
    EXPECT_EQ(view.Qualities.back(), "(20%)");
    EXPECT_TRUE(view.Uploads.empty());
    EXPECT_FALSE(fs::exists(dir.file("sized_big.JPG")));
}

TEST_F(Controller, ClicksDuringASearchDoNothing) {
    c.LoadImageFile(Photo("p.jpg", 800, 600));
    c.Settings.SaveSize = 10;
    c.ActResize();
    const int w = c.Picture()->Width();
    c.AddBatchFiles({dir.file("p.jpg")}, true);
    int clicks = 0;
    view.OnQuality = [&] {
        ++clicks;
        c.Settings.Width = 100;
        c.ActResize();
        c.ActLoad();
        c.ApplyBatch();
        c.ClearBatch();
        EXPECT_TRUE(c.Busy());
        EXPECT_FALSE(c.RequestClose());  // a close waits for the search
    };
    view.SaveNames = {""};
    c.ActSave();
    EXPECT_GT(clicks, 0);
    EXPECT_EQ(c.Picture()->Width(), w);
    EXPECT_EQ(c.BatchList().size(), 1u);
    EXPECT_EQ(view.Started, 0);
    EXPECT_FALSE(c.Busy());
}

TEST_F(Controller, BatchNamesPrefixAndKeepsExistingTargets) {
    c.Settings.Prefix = " web_ ";
    c.AddBatchFiles({Photo("photo.tif"), Photo("kept.jpg"), Photo("other.jpg")}, true);
    fs::create_directories(dir.file("out"));
    std::ofstream(dir.file("out/WEB_KEPT.jpg")) << "mine";
    std::ofstream(dir.file("out/web_other.JPG")) << "mine too";
    c.ApplyBatch();
    EXPECT_TRUE(fs::exists(dir.file("out/web_photo.JPG")));
    EXPECT_EQ(ReadFileBytes(dir.file("out/WEB_KEPT.jpg")).size(), 4u);
    EXPECT_EQ(ReadFileBytes(dir.file("out/web_other.JPG")).size(), 8u);
    EXPECT_FALSE(fs::exists(dir.file("out/web_kept.JPG")));
    ASSERT_EQ(view.Once.size(), 2u);
    EXPECT_EQ(view.Once[0].first, "OverwriteBatchFile");
    EXPECT_EQ(view.Once[0].second, "Skipped file kept.jpg to file " + dir.file("out") + "/web_kept.jpg" +
                                       " because the target file already exists.");
    EXPECT_EQ(view.OkCancels, std::vector<std::string>{"Finished processing  the batch."});
}

TEST_F(Controller, BatchWithEveryTargetPresentShowsTheTwoBlankNoticeAndNoDialog) {
    c.Settings.FTPAfter = true;
    c.AddBatchFiles({Photo("a.jpg"), Photo("b.jpg")}, true);
    fs::create_directories(dir.file("out"));
    std::ofstream(dir.file("out/sized_a.JPG")) << "x";
    std::ofstream(dir.file("out/sized_b.JPG")) << "x";
    c.ApplyBatch();
    EXPECT_TRUE(view.Uploads.empty());
    EXPECT_EQ(view.OkCancels, std::vector<std::string>{"Finished processing  the batch."});
}

TEST_F(Controller, BatchUploadsWhatWasSavedOnce) {
    c.Settings.FTPAfter = true;
    c.AddBatchFiles({Photo("a.jpg"), Photo("b.jpg"), Photo("c.jpg")}, true);
    c.ApplyBatch();
    ASSERT_EQ(view.Uploads.size(), 1u);
    EXPECT_EQ(view.Uploads[0], (std::vector<std::string>{dir.file("out/sized_a.JPG"), dir.file("out/sized_b.JPG"),
                                                         dir.file("out/sized_c.JPG")}));
    EXPECT_EQ(view.OkCancels, std::vector<std::string>{"Finished processing and uploading the batch."});
}

TEST_F(Controller, CancelDuringTheThirdFileKeepsTheFirstTwo) {
    c.Settings.FTPAfter = true;
    c.AddBatchFiles({Photo("a.jpg"), Photo("b.jpg"), Photo("c.jpg"), Photo("d.jpg")}, true);
    view.CancelAtProgress = 10;  // four texts per file: the third file's resizing
    c.ApplyBatch();
    EXPECT_TRUE(fs::exists(dir.file("out/sized_a.JPG")));
    EXPECT_TRUE(fs::exists(dir.file("out/sized_b.JPG")));
    EXPECT_FALSE(fs::exists(dir.file("out/sized_c.JPG")));
    EXPECT_FALSE(fs::exists(dir.file("out/sized_d.JPG")));
    EXPECT_TRUE(view.OkCancels.empty());
    EXPECT_TRUE(view.Uploads.empty());
    EXPECT_GE(view.Ended, 1);
    EXPECT_FALSE(c.Busy());
}

TEST_F(Controller, MissingAndDamagedFilesGetEmptyEntriesAndTheRunGoesOn) {
    c.Settings.FTPAfter = true;
    const std::string damaged = dir.file("damaged.jpg");
    std::vector<uint8_t> head = ReadFileBytes(Photo("whole.jpg"));
    head.resize(40);
    WriteFileAtomic(damaged, head);
    const std::string gone = Photo("gone.jpg");
    c.AddBatchFiles({damaged, gone, dir.file("whole.jpg")}, true);
    fs::remove(gone);
    c.ApplyBatch();
    EXPECT_FALSE(fs::exists(dir.file("out/sized_damaged.JPG")));
    EXPECT_FALSE(fs::exists(dir.file("out/sized_gone.JPG")));
    EXPECT_TRUE(fs::exists(dir.file("out/sized_whole.JPG")));
    ASSERT_EQ(view.Uploads.size(), 1u);
    EXPECT_EQ(view.Uploads[0], std::vector<std::string>{dir.file("out/sized_whole.JPG")});
    EXPECT_TRUE(view.Infos.empty());
}

TEST_F(Controller, NamesInProgressTextsAreEscaped) {
    c.AddBatchFiles({Photo("a<&>b.jpg")}, true);
    c.ApplyBatch();
    ASSERT_FALSE(view.Progress.empty());
    EXPECT_EQ(view.Progress[0], "Loading file a&lt;&amp;&gt;b.jpg");
    EXPECT_NE(view.Progress.back().find("to <br>"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.file("out/sized_a<&>b.JPG")));
}

TEST_F(Controller, EmptyListAndUncreatableFolder) {
    c.ApplyBatch();
    EXPECT_EQ(view.Infos.back(),
              "No files selected to process in batch. Please add one or more files to the batch selection.");
    c.AddBatchFiles({Photo("a.jpg")}, true);
    for (const std::string folder : {std::string(), dir.file("a.jpg") + "/sub"}) {
        c.Settings.OutputFolder = folder;
        c.ApplyBatch();
        EXPECT_EQ(view.Infos.back(), "Can not create the output folder " + folder);
    }
    EXPECT_EQ(view.Started, 0);
    EXPECT_FALSE(fs::exists("/sized_a.JPG"));
}

TEST_F(Controller, DecodeAheadGivesTheSameFiles) {
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) files.push_back(Photo("p" + std::to_string(i) + ".jpg", 500 + 40 * i, 400, i + 1));
    c.AddBatchFiles(files, true);
    c.Settings.SaveSize = 40;
    c.DecodeAhead = false;
    c.Settings.OutputFolder = dir.file("serial");
    c.ApplyBatch();
    c.DecodeAhead = true;
    c.Settings.OutputFolder = dir.file("ahead");
    c.ApplyBatch();
    for (int i = 0; i < 5; ++i) {
        const std::string n = "/sized_p" + std::to_string(i) + ".JPG";
        ASSERT_TRUE(fs::exists(dir.file("ahead") + n));
        EXPECT_EQ(ReadFileBytes(dir.file("serial") + n), ReadFileBytes(dir.file("ahead") + n)) << n;
    }
}

}  // namespace
}  // namespace vx
