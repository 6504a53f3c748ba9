/*
 * Runs the ask-once, progress and folder dialogs without a user and checks what they return, show
 * and store. A scripted service hands each dialog to the next step, which works its widgets and
 * returns the dialog's result, while message boxes are answered from a list and recorded. Answers
 * that outlive a dialog are checked in the sandboxed registry. The last test uses the real service
 * instead and closes the dialog from a timer.
 */
#include "framework/ui/shared_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <filesystem>

#include "framework/message_dialogs.h"
#include "framework/settings_store.h"
#include "framework/ui/dialog_ask_once.h"
#include "framework/ui/dialog_progress.h"
#include "framework/ui/dialog_select_folder.h"
#include "framework/ui/ui_services.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

// Both services are members reached through global pointers. TearDown clears the pointers before
// the members are destroyed, so no later test calls into a dead object.
struct DialogFixture : ::testing::Test {
    testing::SettingsSandbox sandbox;
    TScriptedUIServices ui;
    TRecordingMessageService messages;
    void SetUp() override {
        testing::EnsureQApplication();
        SetCompanyKey("Sondrel");
        SetApplicationKey("QVB");
        SetUIServices(&ui);
        SetMessageService(&messages);
    }
    void TearDown() override {
        SetUIServices(nullptr);
        SetMessageService(nullptr);
    }
};

TEST_F(DialogFixture, AskOnceRemembersTheAnswerOnceSilenced) {
    QString okText, cancelText, said;
    // Widget texts are copied out here because the dialog may not outlive the AskOnce call.
    ui.Steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<TdlgAskOnce&>(d);
        okText = dialog.pbOk->text();
        cancelText = dialog.pbCancel->text();
        said = dialog.lblSay->text();
        dialog.cbAskAgain->setChecked(true);
        dialog.pbOk->click();
        return dialog.result();
    });
    EXPECT_EQ(AskOnce("saveReadOnly", "Save <a&b.jpg>?", {mbYes, mbNo}, 0), mrYes);
    EXPECT_EQ(okText, "Yes");
    EXPECT_EQ(cancelText, "No");
    // The question is shown as HTML, so its own "<", "&" and ">" must be escaped or the file name
    // would be read as a tag.
    EXPECT_EQ(said, "<p align=\"center\"><br>Save &lt;a&amp;b.jpg&gt;?</p>");
    // Two values are kept per question: "ZQ_Res_" plus its name holds the answer, and "ZQ" plus
    // its name tells whether it is silenced.
    EXPECT_EQ(ReadRegistryValue("AskOnce", "ZQ_Res_saveReadOnly", Variant()).AsInteger(), mrYes);
    EXPECT_TRUE(ReadRegistryValue("AskOnce", "ZQsaveReadOnly", Variant(false)).AsBoolean());
    // Silenced: no dialog; default 0 gives the stored answer, another default itself.
    EXPECT_EQ(AskOnce("saveReadOnly", "again", {mbYes, mbNo}, 0), mrYes);
    EXPECT_EQ(AskOnce("saveReadOnly", "again", {mbYes, mbNo}, mrNo), mrNo);
    // Three questions were asked but only the first opened a dialog.
    EXPECT_EQ(ui.Calls, 1);
}

// Closing the window gives a plain rejection, which is neither No nor Cancel. AskOnce has to
// translate it into whichever of the two the question offers.
TEST_F(DialogFixture, ClosingAnAskOnceQuestionAnswersNoOrCancel) {
    auto close = [](QDialog& d) {
        d.reject();
        return d.result();
    };
    // Two copies of the same step, one for each question below.
    ui.Steps = {close, close};
    EXPECT_EQ(AskOnce("q1", "Continue?", {mbYes, mbNo}, 0), mrNo);
    EXPECT_EQ(AskOnce("q2", "Continue?", {mbOK, mbCancel}, 0), mrCancel);
    // Not silenced: the box was left clear.
    EXPECT_FALSE(ReadRegistryValue("AskOnce", "ZQq1", Variant(true)).AsBoolean());
}

// The result tells whether the message was shown: true the first time, false once it is silenced.
// With only one button to offer, the dialog hides its second one.
TEST_F(DialogFixture, InformOnceShowsUntilSilenced) {
    bool secondHidden = false;
    ui.Steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<TdlgAskOnce&>(d);
        secondHidden = dialog.pbCancel->isHidden();
        dialog.cbAskAgain->setChecked(true);
        return int(mrOk);
    });
    EXPECT_TRUE(InformOnce("tip", "Did you know?"));
    EXPECT_TRUE(secondHidden);
    EXPECT_FALSE(InformOnce("tip", "Did you know?"));
    EXPECT_EQ(ui.Calls, 1);
}

// Cancel is a flag that the running work can look at, and it is set only after the user confirms.
// The button and Escape must lead to the same question, or Escape would skip it.
TEST_F(DialogFixture, ProgressCancelAsksFirst) {
    QWidget owner;
    TdlgProgress progress(&owner);
    EXPECT_EQ(progress.windowModality(), Qt::WindowModal);
    EXPECT_TRUE(progress.pbProgress->isHidden());
    // Taken in order: No answers the button click, Yes answers the reject below.
    messages.Answers = {mrNo, mrYes};
    progress.pbCancel->click();
    EXPECT_FALSE(progress.Cancel);
    progress.reject();  // Escape
    EXPECT_TRUE(progress.Cancel);
    ASSERT_EQ(messages.Requests.size(), 2u);
    EXPECT_EQ(messages.Requests[0].Text, "Are you sure you want to cancel?");
    // The text is taken as HTML and not escaped again, so the caller escapes the file name and can
    // still use its own line break.
    progress.SetProgressText("Saving file " + HtmlEscape("<x>.jpg").toStdString() + " to <br>/out");
    EXPECT_EQ(progress.ProgressText(), "<p align=\"center\">Saving file &lt;x&gt;.jpg to <br>/out</p>");
    progress.SetMax(10);
    progress.SetPos(4);
    EXPECT_EQ(progress.Pos(), 4);
    EXPECT_EQ(progress.Max(), 10);
}

// Walks one dialog through its states, each step starting from the folder that the previous one
// left selected.
TEST_F(DialogFixture, FolderChooserSelectsCreatesAndRefuses) {
    namespace fs = std::filesystem;
    const fs::path base = sandbox.dir().path() / "pictures of the summer holiday";
    fs::create_directories(base / "a");
    TdlgSelectFolder dialog;
    dialog.SetAllowCreate(true);
    dialog.SetFolder((base / "a").string());
    EXPECT_EQ(dialog.GetFolder(), (base / "a").string());
    // A folder that does not exist leaves the earlier selection in place.
    dialog.SetFolder((base / "missing").string());
    EXPECT_EQ(dialog.GetFolder(), (base / "a").string());
    EXPECT_NE(dialog.lblSub->text().toStdString().find("Create a sub folder in ..."), std::string::npos);

    // A name made of blanks only counts as no name: no message appears and nothing is created.
    dialog.dfSub->setText("   ");
    dialog.CreateSubFolder();
    EXPECT_TRUE(messages.Requests.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(base / "a"), fs::directory_iterator()), 0);

    // The name would lead out of the selected folder to its sibling "escape", so it is refused
    // with a message and nothing is created there.
    dialog.dfSub->setText("../escape");
    dialog.CreateSubFolder();
    ASSERT_EQ(messages.Requests.size(), 1u);
    EXPECT_EQ(messages.Requests[0].Text, "Folder " + (base / "a" / "../escape").string() + " can not be created.");
    EXPECT_FALSE(fs::exists(base / "escape"));

    // The blanks around the name are removed, so the folder is "2024", and the new folder becomes
    // the selected one.
    dialog.dfSub->setText(" 2024 ");
    dialog.CreateSubFolder();
    EXPECT_TRUE(fs::is_directory(base / "a" / "2024"));
    EXPECT_EQ(dialog.GetFolder(), (base / "a" / "2024").string());
}

TEST_F(DialogFixture, SelectFolderRemembersTheChoice) {
    namespace fs = std::filesystem;
    const fs::path chosen = sandbox.dir().path() / "chosen";
    fs::create_directories(chosen);
    // Stands for the choice of an earlier run. The folder passed in below does not exist, so the
    // dialog falls back to this one.
    WriteRegistryValue("", "SelectFolderDir", Variant(chosen.string()));
    std::string startedIn;
    ui.Steps.push_back([&](QDialog& d) {
        startedIn = static_cast<TdlgSelectFolder&>(d).GetFolder();
        return int(QDialog::Accepted);
    });
    ui.Steps.push_back([](QDialog&) { return int(QDialog::Rejected); });
    std::string folder = (sandbox.dir().path() / "does-not-exist").string();
    ASSERT_TRUE(SelectFolder("Pick", "Where to?", "", true, folder));
    EXPECT_EQ(startedIn, chosen.string());
    EXPECT_EQ(folder, chosen.string());
    // A rejected dialog must leave the caller's variable as it was.
    std::string kept = "unchanged";
    EXPECT_FALSE(SelectFolder("Pick", "Where to?", "", false, kept));
    EXPECT_EQ(kept, "unchanged");
}

// Neither the folder passed in nor the remembered one exists, so the tree has no selection. OK
// then counts as no choice: the result is false, and both the caller's variable and the stored
// folder stay unchanged.
TEST_F(DialogFixture, SelectFolderWithNothingSelectedChoosesNothing) {
    const std::string missing = (sandbox.dir().path() / "gone").string();
    WriteRegistryValue("", "SelectFolderDir", Variant(missing));
    std::string selected = "?";
    ui.Steps.push_back([&](QDialog& d) {
        selected = static_cast<TdlgSelectFolder&>(d).GetFolder();
        return int(QDialog::Accepted);  // OK pressed while the tree shows no selection
    });
    std::string folder = missing;
    EXPECT_FALSE(SelectFolder("Pick", "Where to?", "", false, folder));
    EXPECT_EQ(selected, "");
    EXPECT_EQ(folder, missing);
    EXPECT_EQ(ReadRegistryString("", "SelectFolderDir", ""), missing);
}

// The real services: while the dialog runs, it is the modal window and the main window takes no input.
TEST(QtUIServices, TheDialogBlocksTheMainWindowWhileItRuns) {
    testing::EnsureQApplication();
    testing::SettingsSandbox sandbox;
    // Qt sends WindowBlocked to a window when a modal dialog shuts it off and WindowUnblocked when
    // it is released. Returning false lets the events pass on. The spy is created before the
    // window, so it outlives the window it watches.
    struct BlockSpy : QObject {
        bool blocked = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::WindowBlocked) blocked = true;
            if (e->type() == QEvent::WindowUnblocked) blocked = false;
            return false;
        }
    } spy;
    QMainWindow main;
    main.installEventFilter(&spy);
    main.show();
    TdlgAskOnce dialog;
    bool wasModal = false, mainBlocked = false;
    // Has to be set up before ExecModal, which returns only when the dialog closes; the timer then
    // fires inside the dialog's own event loop. With the dialog as context, the call is dropped if
    // the dialog is gone by then.
    QTimer::singleShot(30, &dialog, [&] {
        wasModal = QApplication::activeModalWidget() == &dialog;
        mainBlocked = spy.blocked;
        dialog.done(mrYes);  // closes it whatever the outcome, so a failure cannot hang the test
    });
    TQtUIServices services;
    EXPECT_EQ(services.ExecModal(dialog), mrYes);
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(mainBlocked);
}

}  // namespace
}  // namespace vx
