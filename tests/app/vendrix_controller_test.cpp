/*
 * Tests the controller behind the main window without the window: a scripted view answers its
 * questions and records its messages, and a recording subclass of the real picture steps notes
 * what each framing call received. Single pictures go through load, resize, frame and save in that
 * order, and resizing starts again from the loaded picture. Batches run the same work over a list
 * into an output folder, skip targets that exist and may upload the result. Other tests cover
 * reading and writing the settings, and calls that arrive while a search is running.
 */
#include "app/vendrix_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/jpeg_size_search.h"
#include "app/sign_caption.h"
#include "app_fixtures.h"
#include "framework/persistent_font.h"
#include "framework/settings_store.h"
#include "imaging/captions.h"
#include "imaging/frame_design.h"
#include "imaging/image_item.h"
#include "metadata/tif.h"
#include "platform/codecs/format_table.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/stream.h"
#include "scripted_view.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using testing::PhotoLike;
using testing::ScriptedView;
namespace fs = std::filesystem;

// The library's steps, with what each frame call got recorded.
class RecordingSteps : public TLibraryPictureSteps {
public:
    // Caption text and reference size are copied at the time of the call, so they show the design
    // as the frame step got it, even if the controller changes it later.
    struct Call {
        const TFrameDesign* Design;
        int Captions;
        std::string Text;
        int RefWidth, RefHeight;
    };
    std::vector<Call> Frames;
    void Frame(TImageItem& item, const TFrameDesign& design) override {
        Call call{&design, design.Captions()->Count(), "", 0, 0};
        if (call.Captions > 0) {
            const auto* c = static_cast<const TImageCaption*>(design.Captions()->GetItem(0));
            for (const std::string& line : c->CaptionText()) call.Text += (call.Text.empty() ? "" : "\n") + line;
            call.RefWidth = c->RelativityWidth();
            call.RefHeight = c->RelativityHeight();
        }
        Frames.push_back(call);
        // The real step still runs, so the controller goes on with a picture that has truly been
        // framed.
        TLibraryPictureSteps::Frame(item, design);
    }
};

class Controller : public ::testing::Test {
protected:
    Controller() {
        testing::EnsureQApplication();  // captions measure text with the desktop's fonts
        RegisterBuiltinGraphicFormats();
        // The folder is only named here, not created. Batches have to create it themselves unless
        // a test made it first to place existing targets in it.
        c.Settings.OutputFolder = dir.file("out");
        c.Settings.FTPAfter = false;
    }
    std::string Photo(const std::string& name, int w = 640, int h = 480, unsigned seed = 1) {
        const std::string path = dir.file(name);
        const TDibGraphic p = PhotoLike(w, h, seed);
        // TIFF files are written by the graphic class registered for the extension, so the formats
        // must be registered before this is called.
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
    // Declared last because it is built from view and steps, and so destroyed before them.
    TVendrixController c{view, steps};
};

TEST(VendrixSettings, FreshDefaultsAndStoredRadios) {
    // The empty sandbox makes the first read return pure defaults. It also keeps the writes below
    // away from real settings.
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
        // A new object for each row, so that no flag from the row before can carry over.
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
    // Each stored value is out of range: 5 rises to 10, 99999 falls to 10000 and method 7 falls to
    // 2. KeepMeta at -1 reads as false, although it is not zero.
    EXPECT_EQ(s.Width, 10);
    EXPECT_EQ(s.SaveSize, 10000);
    EXPECT_EQ(s.ResizeMethod, 2);
    EXPECT_FALSE(s.KeepMeta);
    EXPECT_GE(s.PanelWidth, 150);

    // These values are easily damaged on the way: a line break in the text, blanks around the
    // prefix, and -1 as a method, which must come back as -1 and not be raised to 0.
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
    // The expected picture is made directly with the steps: load, resize to 300 with method 1,
    // sharpen by 30. The controller has to arrive at the same bytes.
    TLibraryPictureSteps plain;
    TLoadedPicture loaded = plain.Load(path);
    auto resized = std::make_unique<TDibGraphic>();
    plain.Resize(*loaded.Picture, *resized, 300, 1);
    TImageItem* item = Construct<TImageItem>();
    item->SetPicture(std::move(resized));
    plain.Sharpen(*item, 30);
    TDibGraphic direct;
    direct.Assign(*item->Picture());
    FreeObject(item);

    c.LoadImageFile(path);
    // The detour over 500 and a frame leaves traces. A second resize that started from that result
    // would differ in its pixels from the direct one.
    c.Settings.Width = 500;
    c.ActResize();
    c.ActFrame();
    EXPECT_TRUE(c.Framed());
    c.Settings.Width = 300;
    c.ActResize();  // from the loaded picture, and the frame is gone
    EXPECT_FALSE(c.Framed());
    ASSERT_EQ(c.Picture()->Width(), 300);
    // 600 * 300 / 900 = 200.
    EXPECT_EQ(c.Picture()->Height(), 200);
    for (int y = 0; y < direct.Height(); ++y)
        ASSERT_EQ(0, std::memcmp(c.Picture()->ScanLine(y), direct.ScanLine(y), direct.RowBytes())) << y;
    c.ActFrame();
    EXPECT_TRUE(c.Framed());
    EXPECT_TRUE(view.Infos.empty());
    EXPECT_EQ(view.Busy, 0);  // the cursor came back every time
}

TEST_F(Controller, ActionChecksAndTheirNotices) {
    // Resize, frame and save each check for a picture first and give the same notice, hence three
    // equal texts.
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
    // A loaded picture alone is not enough for framing; it has to be resized before.
    EXPECT_EQ(view.Infos.back(), "Please resize the picture first.");
    c.ActResize();
    c.ActFrame();
    // The first call frames the picture, the second one only shows the notice.
    c.ActFrame();
    EXPECT_EQ(view.Infos.back(),
              "The picture is already framed. You can click the resize button again to remove the existing frame.");
}

TEST_F(Controller, SignatureAndFrameChoiceReachTheFrameStep) {
    // The field design is the index expected to reach the frame step. A reference size of 0 means
    // that there is no caption to read it from.
    struct Case {
        std::string sign;
        bool none, one;
        int design;
        int w, h;
        int captions, refW, refH;
    } cases[] = {
        {"  ", false, true, 1, 640, 480, 0, 0, 0},               // a blank signature adds no caption
        {"\xC2\xA9 me", true, false, 0, 640, 480, 1, 640, 480},  // landscape reference
        {"x\ny", false, false, 2, 480, 640, 1, 480, 640},        // portrait; model 2 when no radio is checked
        {"sq", false, true, 1, 500, 500, 1, 640, 480},           // a square picture is not upright
    };
    int n = 0;
    for (const Case& k : cases) {
        c.LoadImageFile(Photo("s" + std::to_string(n++) + ".jpg", k.w, k.h));
        c.Settings.Sign = k.sign;
        c.Settings.NoFrame = k.none;
        c.Settings.FrameModel1 = k.one;
        c.Settings.FrameModel2 = false;
        // The resize is needed in each round, as framing is refused before it.
        c.ActResize();
        c.ActFrame();
        ASSERT_FALSE(steps.Frames.empty());
        const RecordingSteps::Call& got = steps.Frames.back();
        // Addresses are compared, so the step must get the controller's own design object and not
        // a copy.
        EXPECT_EQ(got.Design, &c.Design(k.design)) << k.sign;
        EXPECT_EQ(got.Captions, k.captions) << k.sign;
        if (k.captions) {
            // The recorder joins the caption lines with line breaks, so a signature of two lines
            // has to come back as it was typed.
            EXPECT_EQ(got.Text, k.sign);
            EXPECT_EQ(got.RefWidth, k.refW);
            EXPECT_EQ(got.RefHeight, k.refH);
        }
    }
}

TEST_F(Controller, NoFrameWithASignatureChangesOnlyTheCaptionArea) {
    c.LoadImageFile(Photo("plain.jpg", 800, 600));
    c.Settings.NoFrame = true;
    c.Settings.FrameModel1 = false;
    c.Settings.Sign = "   ";
    c.ActResize();
    TDibGraphic before;
    // A copy is needed because framing changes the controller's picture.
    before.Assign(*c.Picture());
    // With no frame and a blank signature, framing has nothing to draw, and each row must stay the
    // same.
    c.ActFrame();
    ASSERT_EQ(c.Picture()->Width(), before.Width());
    for (int y = 0; y < before.Height(); ++y)
        ASSERT_EQ(0, std::memcmp(c.Picture()->ScanLine(y), before.ScanLine(y), before.RowBytes())) << y;

    c.Settings.Sign = "\xC2\xA9 2026 Vendrix";
    // Resizing again drops the framed state, which would block the next call. The settings for it
    // are unchanged, so before still shows the unframed picture.
    c.ActResize();
    c.ActFrame();
    ASSERT_EQ(c.Picture()->Width(), before.Width());
    ASSERT_EQ(c.Picture()->Height(), before.Height());
    // Changed pixels lie in the lower left, where the caption stands.
    int changed = 0;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x) {
            if (c.Picture()->PixelColor(x, y) == before.PixelColor(x, y)) continue;
            ++changed;
            ASSERT_LT(x, before.Width() / 2) << x << "," << y;
            ASSERT_GT(y, before.Height() / 2) << x << "," << y;
        }
    // Without a minimum, the test would also pass if no caption had been drawn at all.
    EXPECT_GT(changed, 20);
}

TEST_F(Controller, FramingDrawsTheModelsBorders) {
    c.LoadImageFile(Photo("f.jpg", 900, 600));
    c.Settings.Width = 600;
    // With no signature there is no caption, so a changed corner pixel can come only from the
    // frame.
    c.Settings.Sign.clear();
    c.ActResize();
    TDibGraphic resized;
    resized.Assign(*c.Picture());
    c.ActFrame();
    // Model 1 fits the framed picture back to its width; the border and shadow change the edge pixels.
    EXPECT_EQ(c.Picture()->Width(), 600);
    EXPECT_NE(c.Picture()->PixelColor(0, 0), resized.PixelColor(0, 0));
}

TEST_F(Controller, StoredCaptionRoundTripsAndBadTextKeepsTheBuiltIn) {
    const std::string builtIn = SignCaptionModelText(c.SignCaption());
    // Empty text, words that are no object and control bytes each have to leave the caption
    // exactly as built, with no half-read state.
    for (const std::string bad : {std::string(), std::string("object garbage"), std::string("\x01\x02")}) {
        c.Settings.Caption = bad;
        c.ReadCaptionSetting();
        EXPECT_EQ(SignCaptionModelText(c.SignCaption()), builtIn);
    }
    c.SignCaption().SetCaptionOffsetX(33);
    c.StoreCaptionSetting();
    // The second controller shares only the view and steps. The offset can reach it only through
    // the stored text.
    TVendrixController other(view, steps);
    other.Settings.Caption = c.Settings.Caption;
    other.ReadCaptionSetting();
    EXPECT_EQ(other.SignCaption().CaptionOffsetX(), 33);
    EXPECT_EQ(other.SignCaption().CaptionsFont()->Name(), "Arial");
}

TEST_F(Controller, BatchListTakesEachPictureOnceAndCaseMatters) {
    const std::string a = Photo("b.jpg"), b = Photo("B.jpg"), c2 = Photo("a.jpg");
    std::ofstream(dir.file("notes.txt")) << "text";
    fs::create_directory(dir.file("folder.jpg"));
    // Six names give two entries: the repeated picture, the text file, the folder with a picture's
    // name and the missing file are all left out.
    EXPECT_EQ(c.AddBatchFiles({a, b, a, dir.file("notes.txt"), dir.file("folder.jpg"), dir.file("gone.jpg")}, true), 2);
    EXPECT_EQ(c.AddBatchFiles({c2, a}, true), 1);
    // Plain byte order would put "B.jpg" first. It stands last here, so the sorting ignores case,
    // although the check for duplicates does not.
    EXPECT_EQ(c.BatchList(), (std::vector<std::string>{c2, a, b}));
    EXPECT_EQ(c.BatchCaption(), "Apply in Batch (3 files)");
    c.RemoveBatchFile(0);
    // An index past the end changes nothing, so two entries are left.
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
    // One entry for each time the dialog opens; the empty text accepts the offered name.
    view.SaveNames = {"", ""};
    view.Answers = {false, true};  // No reopens the dialog with that file; Yes replaces it
    c.ActSave();
    // The offered name takes the spelling of the file already there. Where none exists, as in
    // later tests, the extension is .JPG.
    EXPECT_EQ(view.SavePresets, (std::vector<std::string>{dir.file("sized_photo.jpg"), dir.file("sized_photo.jpg")}));
    EXPECT_EQ(view.Questions,
              std::vector<std::string>(2, "sized_photo.jpg already exists. Do you want to replace it?"));
    EXPECT_FALSE(fs::exists(dir.file("sized_photo.JPG")));
    // The old file held three bytes, so anything above 100 must be the new picture.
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
    // One text for each quality from 100 down to 20, both included, makes 81. The search gives up
    // there and writes no file.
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
    // The list gets an entry so that ApplyBatch and ClearBatch would have something to act on if
    // they were let through.
    c.AddBatchFiles({dir.file("p.jpg")}, true);
    int clicks = 0;
    view.OnQuality = [&] {
        ++clicks;
        // The setting itself does change. If the resize below ran, the width compared after the
        // save would be 100.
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
    // No progress was started, so the batch call was turned away before it did anything.
    EXPECT_EQ(view.Started, 0);
    EXPECT_FALSE(c.Busy());
}

// A close asked for during a single save's search lets the file be written, then closes: no upload
// dialog is opened over the closing window.
TEST_F(Controller, CloseDuringASingleSaveWritesTheFileAndUploadsNothing) {
    c.LoadImageFile(Photo("p.jpg", 800, 600));
    c.ActResize();
    c.Settings.FTPAfter = true;
    // The close is asked for while the search is running. The controller remembers it, finishes
    // the file and then leaves out the upload that FTPAfter would start.
    view.OnQuality = [&] { c.RequestClose(); };
    view.SaveNames = {""};
    c.ActSave();
    EXPECT_TRUE(fs::exists(dir.file("sized_p.JPG")));
    EXPECT_TRUE(view.Uploads.empty());
    EXPECT_EQ(view.Infos, (std::vector<std::string>{"Image is saved to " + dir.file("sized_p.JPG") + " "}));
}

TEST_F(Controller, BatchNamesPrefixAndKeepsExistingTargets) {
    // The blanks around the prefix are dropped when target names are built, giving
    // "web_photo.JPG".
    c.Settings.Prefix = " web_ ";
    c.AddBatchFiles({Photo("photo.tif"), Photo("kept.jpg"), Photo("other.jpg")}, true);
    fs::create_directories(dir.file("out"));
    // The existing file differs from the target in case only, and that is enough to skip it. On a
    // file system that tells case apart, a plain existence check would miss it.
    std::ofstream(dir.file("out/WEB_KEPT.jpg")) << "mine";
    std::ofstream(dir.file("out/web_other.JPG")) << "mine too";
    c.ApplyBatch();
    EXPECT_TRUE(fs::exists(dir.file("out/web_photo.JPG")));
    // The sizes are those of "mine" and "mine too", which shows that neither file was written to.
    EXPECT_EQ(ReadFileBytes(dir.file("out/WEB_KEPT.jpg")).size(), 4u);
    EXPECT_EQ(ReadFileBytes(dir.file("out/web_other.JPG")).size(), 8u);
    EXPECT_FALSE(fs::exists(dir.file("out/web_kept.JPG")));
    // One notice for each skipped file. They go through InformOnce under a shared key and do not
    // stop the batch.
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
    // Uploading is switched on, but nothing was saved, so there is no list to upload.
    EXPECT_TRUE(view.Uploads.empty());
    EXPECT_EQ(view.OkCancels, std::vector<std::string>{"Finished processing  the batch."});
}

TEST_F(Controller, BatchUploadsWhatWasSavedOnce) {
    c.Settings.FTPAfter = true;
    c.AddBatchFiles({Photo("a.jpg"), Photo("b.jpg"), Photo("c.jpg")}, true);
    c.ApplyBatch();
    // One upload with all three files, made after the last picture and not one for each file.
    ASSERT_EQ(view.Uploads.size(), 1u);
    EXPECT_EQ(view.Uploads[0], (std::vector<std::string>{dir.file("out/sized_a.JPG"), dir.file("out/sized_b.JPG"),
                                                         dir.file("out/sized_c.JPG")}));
    EXPECT_EQ(view.OkCancels, std::vector<std::string>{"Finished processing and uploading the batch."});
}

TEST_F(Controller, CancelDuringTheThirdFileKeepsTheFirstTwo) {
    c.Settings.FTPAfter = true;
    c.AddBatchFiles({Photo("a.jpg"), Photo("b.jpg"), Photo("c.jpg"), Photo("d.jpg")}, true);
    // The first two files use up eight texts, so the tenth is the second text of the third file.
    // Its work stops before anything is written.
    view.CancelAtProgress = 10;  // four texts per file: the third file's resizing
    c.ApplyBatch();
    EXPECT_TRUE(fs::exists(dir.file("out/sized_a.JPG")));
    EXPECT_TRUE(fs::exists(dir.file("out/sized_b.JPG")));
    EXPECT_FALSE(fs::exists(dir.file("out/sized_c.JPG")));
    EXPECT_FALSE(fs::exists(dir.file("out/sized_d.JPG")));
    EXPECT_TRUE(view.OkCancels.empty());
    // The two finished files stay on disk but are not uploaded, and no closing message appears.
    EXPECT_TRUE(view.Uploads.empty());
    EXPECT_GE(view.Ended, 1);
    EXPECT_FALSE(c.Busy());
}

TEST_F(Controller, MissingAndDamagedFilesGetEmptyEntriesAndTheRunGoesOn) {
    c.Settings.FTPAfter = true;
    const std::string damaged = dir.file("damaged.jpg");
    std::vector<uint8_t> head = ReadFileBytes(Photo("whole.jpg"));
    // Forty bytes are kept, so the file exists and has a picture's name but cannot be decoded.
    head.resize(40);
    WriteFileAtomic(damaged, head);
    const std::string gone = Photo("gone.jpg");
    c.AddBatchFiles({damaged, gone, dir.file("whole.jpg")}, true);
    // Removed only after it was added, as AddBatchFiles refuses files that do not exist.
    fs::remove(gone);
    c.ApplyBatch();
    EXPECT_FALSE(fs::exists(dir.file("out/sized_damaged.JPG")));
    EXPECT_FALSE(fs::exists(dir.file("out/sized_gone.JPG")));
    EXPECT_TRUE(fs::exists(dir.file("out/sized_whole.JPG")));
    ASSERT_EQ(view.Uploads.size(), 1u);
    // The failed files leave no empty names in the list that goes to the upload.
    EXPECT_EQ(view.Uploads[0], std::vector<std::string>{dir.file("out/sized_whole.JPG")});
    EXPECT_TRUE(view.Infos.empty());
}

TEST_F(Controller, NamesInProgressTextsAreEscaped) {
    c.AddBatchFiles({Photo("a<&>b.jpg")}, true);
    c.ApplyBatch();
    ASSERT_FALSE(view.Progress.empty());
    // The progress text is HTML, so a raw "<" in a name could be taken for a tag. The file written
    // to disk keeps the name unescaped.
    EXPECT_EQ(view.Progress[0], "Loading file a&lt;&amp;&gt;b.jpg");
    // Only the names are escaped; the line break that belongs to the message stays markup.
    EXPECT_NE(view.Progress.back().find("to <br>"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.file("out/sized_a<&>b.JPG")));
}

TEST_F(Controller, EmptyListAndUncreatableFolder) {
    c.ApplyBatch();
    EXPECT_EQ(view.Infos.back(),
              "No files selected to process in batch. Please add one or more files to the batch selection.");
    c.AddBatchFiles({Photo("a.jpg")}, true);
    // An empty folder name must be refused, or the target would become "/sized_a.JPG" in the root.
    // The second folder cannot be made because its parent is a file.
    for (const std::string folder : {std::string(), dir.file("a.jpg") + "/sub"}) {
        c.Settings.OutputFolder = folder;
        c.ApplyBatch();
        EXPECT_EQ(view.Infos.back(), "Can not create the output folder " + folder);
    }
    // The folder is checked before the progress display opens, so a failure leaves nothing to
    // close.
    EXPECT_EQ(view.Started, 0);
    EXPECT_FALSE(fs::exists("/sized_a.JPG"));
}

TEST_F(Controller, DecodeAheadGivesTheSameFiles) {
    std::vector<std::string> files;
    // The widths run from 500 to 660 and the contents differ too, so a picture saved under another
    // one's name shows up in the comparison.
    for (int i = 0; i < 5; ++i) files.push_back(Photo("p" + std::to_string(i) + ".jpg", 500 + 40 * i, 400, i + 1));
    c.AddBatchFiles(files, true);
    c.Settings.SaveSize = 40;
    c.DecodeAhead = false;
    c.Settings.OutputFolder = dir.file("serial");
    c.ApplyBatch();
    c.DecodeAhead = true;
    // The second run needs its own folder. In the first one each target would already exist, and
    // all files would be skipped.
    c.Settings.OutputFolder = dir.file("ahead");
    c.ApplyBatch();
    // A picture decoded ahead carries its own file's data, not the one loaded before it.
    EXPECT_EQ(c.Item().FileSize(), fs::file_size(files.back()));
    for (int i = 0; i < 5; ++i) {
        const std::string n = "/sized_p" + std::to_string(i) + ".JPG";
        ASSERT_TRUE(fs::exists(dir.file("ahead") + n));
        // The files are compared byte for byte, so decoding ahead may not change pixels, quality
        // or metadata.
        EXPECT_EQ(ReadFileBytes(dir.file("serial") + n), ReadFileBytes(dir.file("ahead") + n)) << n;
    }
}

}  // namespace
}  // namespace vx
