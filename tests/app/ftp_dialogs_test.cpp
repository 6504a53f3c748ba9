/*
 * Tests the FTP upload dialog and the folder chooser through their widgets, with messages, modal
 * dialogs, passwords and error reports all diverted into recording objects. Tests that transfer or
 * list anything run against a local FtpServer and are skipped where it is not available. Button
 * clicks start the real work, and the results are read from the server's folder, from the recorded
 * texts and from the state of the widgets.
 */
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "app/dialog_ftp_select_folder.h"
#include "app/dialog_ftp_upload.h"
#include "framework/message_dialogs.h"
#include "framework/ui/ui_services.h"
#include "platform/ftp/ftp_worker.h"
#include "platform/ui/guard.h"
#include "platform/ui/password_store.h"
#include "testing/ftp_server.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"

namespace vx::testing {
namespace {

// SetUp hands out pointers to the members, so TearDown has to take them back before the members
// are destroyed. The error reporter is different: it captures this, and the one that was installed
// before is put back instead of null.
struct FtpDialogs : ::testing::Test {
    SettingsSandbox sandbox;
    TRecordingMessageService messages;
    TScriptedUIServices ui;
    TMemoryPasswordStore keyring;
    std::vector<std::string> errors;
    TErrorReporter previous;
    void SetUp() override {
        EnsureQApplication();
        SetMessageService(&messages);
        SetUIServices(&ui);
        // Switched off before any dialog is created, so that the dialogs find no keyring when they
        // set up the box for saving the password.
        keyring.available = false;
        SetPasswordStore(&keyring);
        previous = SetErrorReporter([this](const std::string& m) { errors.push_back(m); });
    }
    void TearDown() override {
        SetErrorReporter(previous);
        SetMessageService(nullptr);
        SetUIServices(nullptr);
        SetPasswordStore(nullptr);
    }
    // Reduces the recorded requests to their texts, in the order they were shown.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& r : messages.Requests) out.push_back(r.Text);
        return out;
    }
};

TEST_F(FtpDialogs, TheUploadDialogStartsOnTheFtpPageWithItsControls) {
    TdlgFTPUpload d;
    EXPECT_EQ(d.windowTitle(), "Upload files");
    EXPECT_EQ(d.pcPages->currentWidget(), d.tsFTP);
    // The widgets are looked up by object name, so renaming one in the dialog breaks this list
    // even if the member keeps its name.
    for (const char* name : {"cmbProfiles", "pbDelProfile",   "dfHost",      "sePort",           "dfUserName",
                             "dfPassword",  "cbSavePassword", "dfTarget",    "pbReadSuggestion", "cbOnlyChanges",
                             "cbPassive",   "cbLogging",      "mmStatus",    "lblUploading",     "lblFileName",
                             "pbAbort",     "dfProxyHost",    "seProxyPort", "dfProxyUserName",  "dfProxyPassword",
                             "OKBtn",       "CancelBtn"})
        EXPECT_NE(d.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(d.cmbProfiles->count(), 1);
    EXPECT_EQ(d.cmbProfiles->itemText(0), "Anonymous@ (21)");
    EXPECT_EQ(d.dfUserName->text(), "Anonymous");
    EXPECT_EQ(d.sePort->value(), 21);
    EXPECT_EQ(d.sePort->maximum(), 65535);
    EXPECT_TRUE(d.cbOnlyChanges->isChecked());
    EXPECT_TRUE(d.cbPassive->isChecked());
    EXPECT_EQ(d.dfPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(d.actDeleteProfile->isEnabled());
    EXPECT_FALSE(d.actReadCurrentFTPDir->isEnabled());
    EXPECT_FALSE(d.cbSavePassword->isEnabled());  // no keyring here
    EXPECT_EQ(d.actConnect->text(), "&Connect");
    // Reading the folder needs a login to work with; the action was disabled while host and
    // password were still empty.
    d.dfHost->setText("h");
    d.dfPassword->setText("p");
    EXPECT_TRUE(d.actReadCurrentFTPDir->isEnabled());
    d.pbProxySettings->click();
    EXPECT_EQ(d.pcPages->currentWidget(), d.tsProxy);
    d.pbBack->click();
    EXPECT_EQ(d.pcPages->currentWidget(), d.tsFTP);
    // A label guesses the format of its text by default and could take a file name such as "saved
    // <b>.JPG" for markup.
    EXPECT_EQ(d.lblFileName->textFormat(), Qt::PlainText);
}

TEST_F(FtpDialogs, HandOffUploadsTheSavedFilesAndClosesWithOk) {
    // With no files there is no dialog at all, as the call count shows. This part comes before the
    // skip because it needs no server.
    EXPECT_FALSE(UploadWithFtpDialog({}, nullptr));
    EXPECT_EQ(ui.Calls, 0);
    if (!FtpServer::Available()) GTEST_SKIP() << "no pyftpdlib";
    FtpServer server;
    ASSERT_NE(server.Port(), 0);
    TempDir local;
    const std::string saved = local.file("saved <b>.JPG");
    std::ofstream(saved) << "jpeg";
    ui.Steps.push_back([&](QDialog& dialog) {
        auto& d = dynamic_cast<TdlgFTPUpload&>(dialog);
        // When files are handed over directly, the choice to send only changes is not offered and
        // is off.
        EXPECT_TRUE(d.cbOnlyChanges->isHidden());
        EXPECT_FALSE(d.cbOnlyChanges->isChecked());
        d.dfHost->setText("127.0.0.1");
        d.sePort->setValue(server.Port());
        d.dfUserName->setText(FtpServer::kUser);
        d.dfPassword->setText(FtpServer::kPassword);
        d.dfTarget->setText("out");
        // The click returns after the upload has finished, so the label and the result can be read
        // straight away.
        d.OKBtn->click();
        EXPECT_EQ(d.lblFileName->text().toStdString(), saved);
        return d.result();
    });
    // The second path was never created. It is passed over without an error and does not keep the
    // upload from succeeding.
    EXPECT_TRUE(UploadWithFtpDialog({saved, local.file("not saved.JPG")}, nullptr));
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::ifstream up(server.File("out/saved <b>.JPG"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(up), {}), "jpeg");
    // The second message comes from the dialog closing its connection after the upload.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Finished uploading data.", "Disconnected from server 127.0.0.1."}));
}

TEST_F(FtpDialogs, AFailedUploadKeepsTheDialogOpenAndShowsTheError) {
    if (!FtpServer::Available()) GTEST_SKIP() << "no pyftpdlib";
    FtpServer server;
    ASSERT_NE(server.Port(), 0);
    TempDir local;
    std::ofstream(local.file("a.jpg")) << "a";
    // A plain file occupies the name "blocked", so the target folder /blocked/in can't be made
    // below it.
    std::ofstream(server.File("blocked")) << "a file, not a folder";
    // The manifest stays with the test. The inner block destroys the dialog that uses it before it
    // is freed.
    auto* manifest = Construct<TFTPFileModel>();
    AddUploadFile(manifest, local.file("a.jpg"), nullptr, nullptr, nullptr, false, "", "");
    {
        TdlgFTPUpload d;
        d.SetManifest(manifest);
        d.dfHost->setText("127.0.0.1");
        d.sePort->setValue(server.Port());
        d.dfUserName->setText(FtpServer::kUser);
        d.dfPassword->setText(FtpServer::kPassword);
        d.dfTarget->setText("/blocked/in");
        d.show();
        // The failure reaches the test through the error reporter, not as an exception out of the
        // click.
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.result(), 0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].substr(0, 4), "550 ");
        EXPECT_TRUE(d.OKBtn->isEnabled());
        // The failed transfer leaves the connection open, so the action now offers to disconnect.
        EXPECT_EQ(d.actConnect->text(), "&Disconnect");
    }
    FreeObject(manifest);
}

TEST_F(FtpDialogs, TheFolderChooserShowsLinksThatOpenButCannotBeChosen) {
    if (!FtpServer::Available()) GTEST_SKIP() << "no pyftpdlib";
    FtpServer server;
    ASSERT_NE(server.Port(), 0);
    std::filesystem::create_directories(server.File("pub/inner"));
    std::filesystem::create_directories(server.File("my photos"));
    std::ofstream(server.File("file.txt")) << "x";
    // Gives the listing a link to a folder, which the chooser must show and open but not accept.
    std::filesystem::create_directory_symlink(server.File("pub"), server.File("www"));
    TFtpClient client;
    {
        // Starting without a connection throws. This chooser has a scope of its own so that it is
        // gone before the client is connected.
        TdlgFTPSelectFolder notConnected(client);
        EXPECT_THROW(notConnected.Start(), EFtpError);
    }
    TFtpConnectOptions o;
    o.Host = "127.0.0.1";
    o.Port = server.Port();
    o.User = FtpServer::kUser;
    o.Password = FtpServer::kPassword;
    RunOnWorker([&] { client.Connect(o); });
    TdlgFTPSelectFolder d(client);
    EXPECT_EQ(d.windowTitle(), "Select FTP Folder");
    d.Start();
    QTreeWidgetItem* root = d.tvFTPFolders->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "/");
    // Keyed by the shown text, in which folders and links end with a slash.
    std::map<std::string, QTreeWidgetItem*> children;
    for (int i = 0; i < root->childCount(); ++i) children[root->child(i)->text(0).toStdString()] = root->child(i);
    ASSERT_EQ(children.size(), 3u);  // folders and the link, not the file
    ASSERT_TRUE(children.count("www/"));
    EXPECT_EQ(d.FolderPath(children["my photos/"]), "/my photos/");

    // The link opens, lists again on each expansion, and is refused as the choice.
    QTreeWidgetItem* link = children["www/"];
    link->setExpanded(true);
    ASSERT_EQ(link->childCount(), 1);
    // The path follows the link's own name, /www/inner/, and not the folder /pub that it points
    // to.
    EXPECT_EQ(d.FolderPath(link->child(0)), "/www/inner/");
    // While a folder is listed nothing else can be opened or chosen, and Cancel aborts the listing.
    std::vector<bool> usable;
    client.Logging = true;
    // Log lines serve as a signal that a listing is under way. The check and the click are posted
    // to the UI thread, where widgets may be touched.
    client.OnLog = [&](const std::string&, bool) {
        PostToUi([&] {
            usable.push_back(d.tvFTPFolders->isEnabled() || d.OKBtn->isEnabled());
            d.CancelBtn->click();  // pressed again and again: the next listing still runs
        });
    };
    // The node must be collapsed first; expanding it again later would otherwise change nothing
    // and list nothing.
    link->setExpanded(false);
    // The Cancel is posted from the listing's log lines: on a busy machine the listing may end before the
    // click runs, so only "disabled while listing" and "the next listing still runs" are certain.
    try {
        d.ExpandFolder(link, d.FolderPath(link));
    } catch (const EFtpError&) {
    }
    ASSERT_FALSE(usable.empty());
    EXPECT_EQ(usable, std::vector<bool>(usable.size(), false));
    EXPECT_TRUE(d.tvFTPFolders->isEnabled() && d.OKBtn->isEnabled());
    client.Logging = false;
    // Has to be removed before the next listing, or its log lines would press Cancel again.
    client.OnLog = nullptr;
    link->setExpanded(true);
    // Still one child after several listings, so a new listing replaces the old children and does
    // not add to them.
    EXPECT_EQ(link->childCount(), 1);
    d.tvFTPFolders->setCurrentItem(link);
    EXPECT_EQ(d.lblInfo->text(), "/www/");
    d.OKBtn->click();
    // The refusal leaves the dialog without a result, so another folder can be chosen in the same
    // run.
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"The selected folder is a virtual folder and can not be selected."});
    d.tvFTPFolders->setCurrentItem(children["pub/"]);
    d.OKBtn->click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.ChosenFolder(), "/pub/");

    // The connection is ended behind the chooser's back. The next expansion reports that in the
    // info label.
    RunOnWorker([&] { client.Quit(); });
    children["pub/"]->setExpanded(true);
    EXPECT_EQ(d.lblInfo->text(), "No longer connected. Timeout expired?");
}

}  // namespace
}  // namespace vx::testing
