/*
 * Drives the real main window through its widgets, with generated pictures and redirected
 * settings. Input arrives as command-line arguments, drop events, clicks and key releases, and the
 * results are read from the controller, the widgets, the stored settings and the output files.
 * Modal dialogs are answered by scripted steps installed as the UI services before the click that
 * opens them. The batch tests go the whole way, one closing the window in the middle of a run and
 * one uploading to a local FTP server.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "app/dialog_ftp_upload.h"
#include "app/dialog_image_caption.h"
#include "app_fixtures.h"
#include "framework/settings_store.h"
#include "framework/ui/ui_services.h"
#include "imaging/captions.h"
#include "platform/codecs/format_table.h"
#include "platform/ui/task_panel.h"
#include "testing/ftp_server.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

class MainWindow : public ::testing::Test {
protected:
    MainWindow() {
        // Qt needs the application object before the first widget is created, so this comes ahead
        // of any window.
        testing::EnsureQApplication();
        RegisterBuiltinGraphicFormats();
    }
    std::string Photo(const std::string& name, int w = 600, int h = 400) {
        const std::string path = sandbox.dir().file(name);
        testing::WriteJpegFile(path, testing::PhotoLike(w, h, 3));
        return path;
    }
    // Sends the enter and the drop straight to the target, as a real drag would. Both events only
    // point at the MIME data, which is fine because sendEvent returns after they have been
    // handled.
    void Drop(QWidget* target, const std::vector<std::string>& files) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    testing::SettingsSandbox sandbox;
    TLibraryPictureSteps steps;
};

TEST_F(MainWindow, ShowsTheCommandLinePictureInImage1Once) {
    const std::string photo = Photo("shown.jpg");
    TForm1 w(steps);
    w.resize(1024, 768);
    w.show();
    w.FormShow({QString::fromStdString(photo)});
    QApplication::processEvents();
    ASSERT_TRUE(w.Controller().HasPicture());
    EXPECT_EQ(w.windowTitle().toStdString(), w.Controller().WindowCaption());
    EXPECT_NE(w.windowTitle().toStdString().find(photo + " (600x400)"), std::string::npos);
    // Samples every seventh pixel in both directions and counts those that differ from the window
    // background, so an empty image area fails without comparing exact colours.
    const QImage grab = w.Image1->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < grab.height(); y += 7)
        for (int x = 0; x < grab.width(); x += 7)
            if (grab.pixelColor(x, y) != w.Image1->palette().color(QPalette::Window)) ++coloured;
    EXPECT_GT(coloured, 100);
    EXPECT_NE(w.mmExif->toPlainText().indexOf(" ---- Vendrix Essential Exif ----"), -1);
    // Showing the window again does not load the file a second time over the work.
    w.Controller().ActResize();
    w.FormShow({QString::fromStdString(photo)});
    EXPECT_TRUE(w.Controller().Resized());
    // The caption names the picture as loaded; resizing does not change it.
    EXPECT_NE(w.windowTitle().toStdString().find(photo + " (600x400)"), std::string::npos)
        << w.windowTitle().toStdString();
}

TEST_F(MainWindow, ControlsCarryTheirNamesAndStoredRadios) {
    // The zeros must be stored before the window is built, since its constructor reads them. With
    // all three off, no radio is chosen at the start.
    WriteRegistryValue("Vendrix", "NoFrame", Variant(0));
    WriteRegistryValue("Vendrix", "FrameModel1", Variant(0));
    WriteRegistryValue("Vendrix", "FrameModel2", Variant(0));
    TForm1 w(steps);
    for (const char* name : {"tpTasks",         "pbLoad",       "seSize",         "rgResizeMethod", "cbSharpen",
                             "Button4",         "dfSign",       "pbCaption",      "rbNoFrame",      "rbModel1",
                             "rbModel2",        "pbFrame",      "seSaveSize",     "cbKeepMeta",     "dfPrefix",
                             "lblInfo",         "Button3",      "cbFTPAfter",     "mmExif",         "Image1",
                             "lblBatchCaption", "lvBatchFiles", "dfOutputFolder", "pbSelectFolder", "pbApplyBatch"})
        EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_FALSE(w.rbNoFrame->isChecked() || w.rbModel1->isChecked() || w.rbModel2->isChecked());
    w.rbModel2->setChecked(true);
    w.rbModel1->setChecked(true);
    EXPECT_FALSE(w.rbModel2->isChecked());
    // A line break in the sign has to survive being stored and read back.
    w.dfSign->setPlainText("two\nlines");
    // Closing is what writes the settings, so they are read back after it.
    w.close();
    TVendrixSettings back;
    ReadVendrixSettings(back);
    EXPECT_TRUE(back.FrameModel1);
    EXPECT_FALSE(back.FrameModel2);
    EXPECT_EQ(back.Sign, "two\nlines");
}

// The three frame radios are kept exclusive by hand; a click on the chosen one must not clear it (framing
// would then fall back to model 2 without a word).
TEST_F(MainWindow, ClickingTheChosenFrameRadioKeepsItChosen) {
    TForm1 w(steps);
    w.show();
    for (QRadioButton* r : {w.rbNoFrame, w.rbModel1, w.rbModel2}) {
        r->click();
        r->click();
        EXPECT_TRUE(r->isChecked()) << r->objectName().toStdString();
        // The bools add up as integers, so 1 means exactly one radio is chosen.
        EXPECT_EQ(w.rbNoFrame->isChecked() + w.rbModel1->isChecked() + w.rbModel2->isChecked(), 1);
    }
}

TEST_F(MainWindow, DropsTakeOnlyLocalPictures) {
    const std::string a = Photo("a.jpg"), b = Photo("b.jpg");
    // A folder with a picture's extension shows that the name alone is not enough.
    std::filesystem::create_directory(sandbox.dir().file("folder.jpg"));
    std::ofstream(sandbox.dir().file("notes.txt")) << "x";
    TForm1 w(steps);
    w.show();
    // The first file decides: the picture behind the text file is not used instead.
    Drop(w.pnlImage, {sandbox.dir().file("notes.txt"), a});
    EXPECT_FALSE(w.Controller().HasPicture());  // the first dropped file is no picture
    // The folder is dropped from the list before the first entry is taken, so b.jpg becomes the
    // first file and a.jpg is ignored.
    Drop(w.pnlImage, {sandbox.dir().file("folder.jpg"), b, a});
    EXPECT_EQ(w.Controller().FileName(), b);  // a folder named x.jpg is no file at all
    // The batch list takes every picture, not just the first: the text file is left out, b.jpg is
    // kept once, and the result reads a, b. The event goes to the viewport because that is where
    // Qt delivers drops on an item view.
    Drop(w.lvBatchFiles->viewport(), {b, sandbox.dir().file("notes.txt"), a, b});
    EXPECT_EQ(w.Controller().BatchList(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(w.lvBatchFiles->topLevelItemCount(), 2);
    EXPECT_EQ(w.lblBatchCaption->text().toStdString(), "Apply in Batch (2 files)");
}

TEST_F(MainWindow, DeleteRemovesTheSelectedEntryAndNothingWhenNoneIsSelected) {
    const std::string a = Photo("a.jpg"), b = Photo("b.jpg");
    TForm1 w(steps);
    w.show();
    Drop(w.lvBatchFiles->viewport(), {a, b});
    auto pressDelete = [&] {
        // The list acts on the release of the key, so no press is sent.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(w.lvBatchFiles, &release);
    };
    w.lvBatchFiles->setCurrentItem(w.lvBatchFiles->topLevelItem(1));
    w.lvBatchFiles->clearSelection();  // still the current item, but not selected
    pressDelete();
    EXPECT_EQ(w.Controller().BatchList(), (std::vector<std::string>{a, b}));
    // Making an item current also selects it, unlike the state above, so this time the key removes
    // it.
    w.lvBatchFiles->setCurrentItem(w.lvBatchFiles->topLevelItem(1));
    pressDelete();
    EXPECT_EQ(w.Controller().BatchList(), (std::vector<std::string>{a}));
    EXPECT_EQ(w.lblBatchCaption->text().toStdString(), "Apply in Batch (1 files)");
}

TEST_F(MainWindow, TheTaskPanelHasItsSixSectionsThenTheActions) {
    TForm1 w(steps);
    w.show();
    w.FormShow({});
    // The sections are reached by index below, so a wrong count has to end the test here.
    ASSERT_EQ(w.tpTasks->SectionCount(), 7);
    const char* captions[] = {"Untitled", "Loading", "Resizing", "Framing", "Saving", "EXIF Info", "Actions"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(w.tpTasks->Section(i)->Caption().toStdString(), captions[i]);
    QStringList shown;
    // Items without a caption are skipped, so the check covers the visible texts and their order.
    for (int i = 0; i < w.tpTasks->Section(6)->ItemCount(); ++i)
        if (!w.tpTasks->Section(6)->Item(i)->Caption().isEmpty()) shown << w.tpTasks->Section(6)->Item(i)->Caption();
    EXPECT_EQ(shown, (QStringList{"Load Image", "Upload to FTP"}));
}

TEST_F(MainWindow, ClosingDuringABatchStopsItAtTheNextCheckThenWritesTheSettings) {
    std::vector<std::string> files;
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) files.push_back(Photo(n, 900, 600));
    TForm1 w(steps);
    w.show();
    w.Controller().AddBatchFiles(files, true);
    w.dfOutputFolder->setText(QString::fromStdString(sandbox.dir().file("out")));
    // With upload left on, the batch would go on to ask for a server.
    w.cbFTPAfter->setChecked(false);
    // A value changed in the window and not yet stored, so finding 640 at the end proves that the
    // close wrote the settings.
    w.seSize->setValue(640);
    // The close arrives while the first picture's quality search lets events run.
    QTimer poll;
    // Noted inside the timer and checked after the batch, because the modal state exists only
    // while it runs.
    bool blocked = false;
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
        // The info label starts with a bracket while the search reports its qualities, which marks
        // the moment when a picture is in work.
        if (w.lblInfo->text().startsWith('(')) {
            // Stopped before the close, so later events of the batch can't close the window a
            // second time.
            poll.stop();
            // A modal progress window would keep the window system's close from reaching the window.
            blocked = QGuiApplication::modalWindow() != nullptr;
            w.close();
        }
    });
    poll.start(0);
    w.pbApplyBatch->click();
    // The close takes effect once the batch has returned. The 20 rounds give it time, yet let the
    // test fail instead of hanging.
    for (int i = 0; i < 20 && w.isVisible(); ++i) QApplication::processEvents();
    EXPECT_FALSE(blocked);
    EXPECT_FALSE(w.isVisible());
    // The picture in work is still finished and written; the batch ends before the next one.
    EXPECT_TRUE(std::filesystem::exists(sandbox.dir().file("out/sized_a.JPG")));
    EXPECT_FALSE(std::filesystem::exists(sandbox.dir().file("out/sized_b.JPG")));
    TVendrixSettings back;
    ReadVendrixSettings(back);
    EXPECT_EQ(back.Width, 640);
}

TEST_F(MainWindow, TheCaptionDesignerEditsTheSignCaption) {
    TScriptedUIServices services;
    // Starts as true so that the check below also fails if the dialog never opens.
    bool relativeShown = true;
    std::string textIn;
    // Each step answers one dialog, in the order they open, and its return value counts as the
    // dialog's result. The cast to a reference throws if another dialog comes up.
    services.Steps.push_back([&](QDialog& d) {
        auto& designer = dynamic_cast<TdlgImageCaption&>(d);
        // isVisibleTo tells whether the box would show along with its dialog, so the answer does
        // not depend on the dialog being on screen.
        relativeShown = designer.fraCaption->cbRelative->isVisibleTo(&designer);
        textIn = designer.Caption()->CaptionText().empty() ? "" : designer.Caption()->CaptionText()[0];
        designer.Caption()->SetCaptionOffsetX(44);
        // The spaces around the text are there to be trimmed: the sign field must end up with "new
        // sign".
        designer.Caption()->SetCaptionTextString("  new sign  ");
        return int(QDialog::Accepted);
    });
    services.Steps.push_back([&](QDialog& d) {
        dynamic_cast<TdlgImageCaption&>(d).Caption()->SetCaptionOffsetX(99);
        return int(QDialog::Rejected);  // Cancel keeps the caption
    });
    SetUIServices(&services);
    // Declared after the services, so it is destroyed first and clears the global pointer while
    // they still exist. This also holds when an assertion leaves the test early.
    struct Restore {
        ~Restore() { SetUIServices(nullptr); }
    } restore;
    TForm1 w(steps);
    w.LoadImageFile(Photo("c.jpg"));
    w.dfSign->setPlainText("typed sign");
    w.pbCaption->click();
    EXPECT_FALSE(relativeShown);
    EXPECT_EQ(textIn, "typed sign");
    EXPECT_EQ(w.dfSign->toPlainText().toStdString(), "new sign");
    EXPECT_EQ(w.Controller().SignCaption().CaptionOffsetX(), 44);
    w.pbCaption->click();
    // The cancelled dialog had set 99, so 44 shows that its edits did not reach the caption in
    // use.
    EXPECT_EQ(w.Controller().SignCaption().CaptionOffsetX(), 44);
    EXPECT_EQ(services.Calls, 2);
}

TEST_F(MainWindow, BatchUploadArrivesByteIdentical) {
    if (!testing::FtpServer::Available()) GTEST_SKIP() << "no pyftpdlib";
    testing::FtpServer server;
    // Port 0 means the server did not start, and nothing after this could work.
    ASSERT_NE(server.Port(), 0);
    TScriptedUIServices services;
    services.Steps.push_back([&](QDialog& d) {
        auto& upload = dynamic_cast<TdlgFTPUpload&>(d);
        EXPECT_FALSE(upload.cbOnlyChanges->isVisible());
        upload.dfHost->setText("127.0.0.1");
        upload.sePort->setValue(server.Port());
        upload.dfUserName->setText(testing::FtpServer::kUser);
        upload.dfPassword->setText(testing::FtpServer::kPassword);
        upload.dfTarget->setText("/web");
        // Clicking OK runs the dialog's own handling, and result then passes on the outcome it set
        // instead of a fixed answer.
        upload.OKBtn->click();
        return upload.result();
    });
    SetUIServices(&services);
    struct Restore {
        ~Restore() { SetUIServices(nullptr); }
    } restore;
    TForm1 w(steps);
    w.show();
    w.Controller().AddBatchFiles({Photo("one.jpg", 900, 600), Photo("two.jpg", 600, 900)}, true);
    w.dfOutputFolder->setText(QString::fromStdString(sandbox.dir().file("out")));
    w.cbFTPAfter->setChecked(true);
    w.seSaveSize->setValue(40);
    w.pbApplyBatch->click();
    // The dialog is shown once for the whole batch, not once for each file.
    EXPECT_EQ(services.Calls, 1);
    for (const char* name : {"sized_one.JPG", "sized_two.JPG"}) {
        const std::string local = sandbox.dir().file(std::string("out/") + name);
        ASSERT_TRUE(std::filesystem::exists(local)) << name;
        // The save size of 40 allows 40 * 1024 = 40960 bytes.
        EXPECT_LE(std::filesystem::file_size(local), 40u * 1024);
        // Comparing the bytes catches a cut-off transfer and one that converts line ends, neither
        // of which a check for existence would notice.
        EXPECT_EQ(ReadFileBytes(server.File(std::string("web/") + name)), ReadFileBytes(local)) << name;
    }
}

}  // namespace
}  // namespace vx
