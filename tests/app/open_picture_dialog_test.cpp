/*
 * Runs the open-picture dialog without a user. The fixture builds the dialog over a scripted UI
 * service, and the tests either hand it file names directly or queue steps that stand in for the
 * modal run of a dialog. A step gets the live dialog, acts on it and returns its result code, so
 * checks on the open dialog belong inside the step. What the user would see is read from the
 * label, the panel caption, the preview button and the paint box. Settings go through a sandbox
 * held by the fixture.
 */
#include "app/open_picture_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <memory>

#include "app_fixtures.h"
#include "framework/settings_store.h"
#include "framework/ui/ui_services.h"
#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "platform/codecs/format_table.h"
#include "platform/graphics/graphic_registry.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

struct OpenPictureDialogTest : ::testing::Test {
    // The application comes first because no widget may be made without it. The services and both
    // keys are also in place before the dialog is constructed, so its constructor can already use
    // them.
    OpenPictureDialogTest() {
        testing::EnsureQApplication();
        RegisterBuiltinGraphicFormats();
        RegisterGraphicFormats();
        SetCompanyKey("Sondrel");
        SetApplicationKey("QVB");
        SetUIServices(&ui);
        dialog.reset(Construct<TzqOpenPictureDialog>(nullptr));
    }
    // The dialog is freed while the scripted services are still installed. The global pointer is
    // cleared afterwards, since ui dies with the fixture and would be left dangling.
    ~OpenPictureDialogTest() override {
        FreeObject(dialog.release());
        SetUIServices(nullptr);
    }
    std::string Photo(const std::string& name, int w, int h) {
        const std::string path = sandbox.dir().file(name);
        testing::WriteJpegFile(path, testing::PhotoLike(w, h, 5));
        return path;
    }
    // The content is plain text whatever the name says, so "x.jpg" passes for a picture by its
    // extension and fails only when it is read.
    std::string Text(const std::string& name) {
        const std::string path = sandbox.dir().file(name);
        const std::string text = "not a picture\n";
        WriteFileAtomic(path, text.data(), text.size());
        return path;
    }
    // The four signs of an empty preview belong together, so a change that resets only some of
    // them fails here. The text in why tells which input was being tried.
    void ExpectNoPicture(const std::string& why) const {
        EXPECT_EQ(dialog->PictureLabel->text(), "Picture:") << why;
        EXPECT_EQ(dialog->PaintPanel->Caption(), "(None)") << why;
        EXPECT_FALSE(dialog->PreviewButton->isEnabled()) << why;
        EXPECT_EQ(dialog->PaintBox->Picture(), nullptr) << why;
    }

    testing::SettingsSandbox sandbox;
    TScriptedUIServices ui;
    // The dialog must go through FreeObject, so the deleter does nothing and the destructor
    // releases the pointer by hand. A plain delete here would free it a second way.
    struct NoDelete {
        void operator()(TzqOpenPictureDialog*) const {}
    };
    std::unique_ptr<TzqOpenPictureDialog, NoDelete> dialog;
};

TEST_F(OpenPictureDialogTest, PreviewsPicturesAndNothingElse) {
    const std::string photo = Photo("photo.jpg", 120, 80);
    dialog->DoSelectionChange(photo);
    EXPECT_EQ(dialog->PictureLabel->text(), " (120x80)");
    EXPECT_TRUE(dialog->PreviewButton->isEnabled());
    EXPECT_EQ(dialog->PaintPanel->Caption(), "");
    ASSERT_NE(dialog->PaintBox->Picture(), nullptr);
    EXPECT_EQ(dialog->LastPreviewed(), photo);

    // Loading never raises: what it could not read comes back as a placeholder, which is no picture.
    const std::string fifo = sandbox.dir().file("pipe.jpg");
    // Nobody writes to this pipe. An ordinary blocking open for reading would wait for a writer
    // and hang the test, so the loader has to turn it away before that.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : {Text("notes.txt"), Text("x.jpg"), sandbox.dir().file("missing.jpg"),
                                    sandbox.dir().path().string(), fifo, std::string()}) {
        // Each round starts from a good picture. The empty state afterwards therefore shows that
        // the old preview was cleared, not that it had never been filled.
        dialog->DoSelectionChange(photo);
        dialog->DoSelectionChange(file);
        ExpectNoPicture(file);
    }
}

TEST_F(OpenPictureDialogTest, TheSameFileAgainLoadsNothing) {
    const std::string photo = Photo("again.jpg", 40, 20);
    dialog->DoSelectionChange(photo);
    ASSERT_EQ(dialog->PictureLabel->text(), " (40x20)");
    const TGraphic* first = dialog->PaintBox->Picture();
    // Replace the file: a second load would show the new size.
    testing::WriteJpegFile(photo, testing::PhotoLike(80, 60, 2));
    dialog->DoSelectionChange(photo);
    // The same address means that the graphic was kept. The unchanged 40x20 label backs this up,
    // as the file now holds 80x60.
    EXPECT_EQ(dialog->PaintBox->Picture(), first);
    EXPECT_EQ(dialog->PictureLabel->text(), " (40x20)");
    // Showing the dialog forgets the last name.
    dialog->DoShow();
    // DoShow empties the preview as well as forgetting the name, so the next selection of the same
    // path reads the file again and finds 80x60.
    ExpectNoPicture("after show");
    dialog->DoSelectionChange(photo);
    EXPECT_EQ(dialog->PictureLabel->text(), " (80x60)");
}

// The root setting "AutoRotateOnOpen" decides whether the preview shows the picture turned by its
// orientation; at its default 0 the stored size shows.
TEST_F(OpenPictureDialogTest, OrientationTurnsThePreviewOnlyWhenAsked) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string photo = Photo("turned.jpg", 80, 40);
    int status = 0;
    // As a camera writes it: with an Exif directory beside the orientation.
    testing::RunCommand(
        "exiftool -q -overwrite_original -DateTimeOriginal='2005:03:07 10:00:00' -Orientation#=6 '" + photo + "'",
        &status);
    ASSERT_EQ(status, 0);
    struct Case {
        int setting;  // -1: not written
        const char* label;
    };
    // The order matters: the unwritten case has to run first, because a value once written stays
    // in the sandbox. The closing 0 shows that switching the setting off again works and equals
    // the default. Orientation 6 is a quarter turn, so 80x40 becomes 40x80.
    for (const Case& c : {Case{-1, " (80x40)"}, Case{1, " (40x80)"}, Case{0, " (80x40)"}}) {
        if (c.setting >= 0) WriteRegistryValue("", "AutoRotateOnOpen", Variant(c.setting));
        dialog->DoShow();  // forgets the last name
        dialog->DoSelectionChange(photo);
        EXPECT_EQ(dialog->PictureLabel->text().toStdString(), c.label) << c.setting;
        ASSERT_NE(dialog->PaintBox->Picture(), nullptr);
        // The label alone could be right over a wrong picture, so the graphic's own height is
        // checked too: 80 when turned, 40 when not.
        EXPECT_EQ(dialog->PaintBox->Picture()->Height(), c.setting == 1 ? 80 : 40);
    }
}

// A picture whose conversion for the screen fails, as a damaged lazy decoder would.
class TBrokenGraphic : public TGraphic {
public:
    int Width() const override { return 4; }
    int Height() const override { return 4; }
    bool Empty() const override { return false; }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}
    // The exception is raised in the middle of a paint event. Qt does not support exceptions
    // passing through its event handling, so the dialog has to catch it there.
    bool AssignTo(TGraphic&) const override { throw EInvalidGraphic("damaged"); }
};

TEST_F(OpenPictureDialogTest, APaintErrorShowsInvalidImage) {
    dialog->PicturePanel->show();
    dialog->PaintBox->SetPicture(std::make_unique<TBrokenGraphic>());
    // Caption and button are put by hand into the state of a successful preview, so that the
    // checks after the paint see them change.
    dialog->PaintPanel->SetCaption("");
    dialog->PreviewButton->setEnabled(true);
    (void)dialog->PaintBox->grab();  // paints
    EXPECT_EQ(dialog->PaintPanel->Caption(), "Invalid image");
    // The failing graphic is dropped; kept, it would throw again at the next repaint.
    EXPECT_EQ(dialog->PaintBox->Picture(), nullptr);
    EXPECT_FALSE(dialog->PreviewButton->isEnabled());
    (void)dialog->PicturePanel->grab();  // and the panel paints its text from then on
}

TEST_F(OpenPictureDialogTest, ExecuteShowsThePanelAndReturnsTheChoice) {
    const std::string photo = Photo("chosen.jpg", 60, 40);
    dialog->InitialDir = sandbox.dir().path().string();
    QString title;
    bool panelInDialog = false;
    // The step runs inside Execute, while the file dialog exists. Results are copied into locals
    // because the dialog may not be touched once Execute has returned.
    ui.Steps.push_back([&](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        title = files.objectName();
        panelInDialog = dialog->PicturePanel->parentWidget() != nullptr && files.isAncestorOf(dialog->PicturePanel);
        EXPECT_EQ(dialog->Dialog(), &files);
        // The selection handler is connected: a change of the current file previews it.
        emit files.currentChanged(QString::fromStdString(photo));
        EXPECT_EQ(dialog->PictureLabel->text(), " (60x40)");
        files.selectFile(QString::fromStdString(photo));
        // QFileDialog declares accept as protected, while it is public in QDialog. The call
        // through the base reference still reaches the file dialog's own version.
        static_cast<QDialog&>(files).accept();
        return files.result();
    });
    ASSERT_TRUE(dialog->Execute());
    EXPECT_TRUE(panelInDialog);
    EXPECT_EQ(dialog->FileName, photo);
    EXPECT_EQ(dialog->Files, std::vector<std::string>{photo});
    // The panel survives the dialog, back in the component's keeping.
    EXPECT_FALSE(dialog->PicturePanel->isVisible());
    EXPECT_EQ(dialog->Dialog(), nullptr);

    // Cancelled: false, and the old-style option leaves the panel out.
    dialog->OldStyleDialog = true;
    ui.Steps.push_back([&](QDialog& d) {
        panelInDialog = d.isAncestorOf(dialog->PicturePanel);
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_FALSE(panelInDialog);
    // Cancelling leaves the name chosen in the earlier run.
    EXPECT_EQ(dialog->FileName, photo);
}

TEST_F(OpenPictureDialogTest, ThePanelOutlivesADialogThatFailed) {
    // The exception leaves through Execute, which must still take the panel back and clear its
    // dialog pointer on the way out. Otherwise the panel would be destroyed with its parent.
    ui.Steps.push_back([](QDialog&) -> int { throw Exception("the dialog failed"); });
    EXPECT_THROW(dialog->Execute(), Exception);
    EXPECT_EQ(dialog->Dialog(), nullptr);
    // Still ours: usable for the next dialog.
    dialog->DoSelectionChange(Photo("after.jpg", 20, 10));
    EXPECT_EQ(dialog->PictureLabel->text(), " (20x10)");
    ui.Steps.push_back([&](QDialog& d) {
        EXPECT_TRUE(d.isAncestorOf(dialog->PicturePanel));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(dialog->Execute());
}

TEST_F(OpenPictureDialogTest, PreviewFormShowsThePictureAtFullSize) {
    const std::string photo = Photo("full.jpg", 200, 100);
    dialog->DoSelectionChange(photo);
    QSize shown;
    QString name;
    // If no "Image1" is found, shown stays an invalid size and the later comparison fails cleanly.
    // The size is copied because the form is gone when the click returns.
    ui.Steps.push_back([&](QDialog& d) {
        name = d.objectName();
        auto* image = d.findChild<QLabel*>("Image1");
        if (image) shown = image->pixmap().size();
        EXPECT_TRUE(d.windowFlags() & Qt::Tool);
        d.reject();  // as Escape does
        return d.result();
    });
    dialog->PreviewButton->click();
    EXPECT_EQ(name, "PreviewForm");
    EXPECT_EQ(shown, QSize(200, 100));
    // A double click on the image opens it too; without a picture nothing opens.
    ui.Steps.push_back([](QDialog& d) { return d.result(); });
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // sendEvent delivers at once, so the form has opened and closed by the next line. Calls is
    // then 2: one for the button, one for the double click.
    QApplication::sendEvent(dialog->PaintBox, &dbl);
    EXPECT_EQ(ui.Calls, 2);
    dialog->DoSelectionChange(Text("none.txt"));
    dialog->ShowPreviewForm();
    // Still 2: the text file cleared the picture, so ShowPreviewForm returned without asking the
    // services for a dialog.
    EXPECT_EQ(ui.Calls, 2);
}

TEST_F(OpenPictureDialogTest, FilterIsStoredOnlyWhenChanged) {
    EXPECT_EQ(dialog->Filter(), GraphicFilter());
    EXPECT_FALSE(dialog->FilterStored());
    dialog->SetFilter("JPEG (*.jpg)");
    EXPECT_TRUE(dialog->FilterStored());
}

TEST(PreviewSize, HalfTheSmallerSideLessFivePerCent) {
    struct Case {
        int w, h, size;
    };
    // The results are 45 per cent of the smaller side, whichever side that is: 768 gives 345.6 and
    // so 346, 770 gives 346.5 and so 347, 1000 gives 450. A screen of no size gives 0 and not a
    // negative number.
    const Case cases[] = {{1024, 768, 346}, {770, 900, 347}, {900, 770, 347}, {1000, 1000, 450}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(PreviewSizeDefault(c.w, c.h), c.size) << c.w << "x" << c.h;
    testing::SettingsSandbox sandbox;
    testing::EnsureQApplication();
    SetCompanyKey("Sondrel");
    SetApplicationKey("QVB");
    // The stored value takes the place of the computed one, but only once InitPreviewSize has run.
    WriteRegistryValue("", "PreviewSize", Variant(123));
    InitPreviewSize();
    EXPECT_EQ(PreviewSize(), 123);
}

}  // namespace
}  // namespace vx
