/*
 * Tests TFtpUploadController without any dialog: the view is a set of callbacks that record what
 * would be shown, and the form is filled in directly. Most tests create local files that are
 * entered in a manifest, fill in the login, call Ok, and compare the server's folder with what was
 * sent. Ok leaves the connection open, Close ends it and Destroy writes the profiles file, so
 * tests of stored profiles follow that order. A new controller made by Make stands for opening the
 * dialog again, with the manifest, the keyring and the settings carried over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/ftp_upload_controller.h"
#include "framework/file_functions.h"
#include "framework/message_dialogs.h"
#include "framework/public_functions.h"
#include "platform/rtl/file_names.h"
#include "platform/ui/password_store.h"
#include "testing/ftp_server.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"

namespace vx::testing {
namespace {

// A file that can't be opened gives an empty string, so a missing file shows up as a mismatch and
// not as an exception.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RemoteUploadFolder, TheTargetRule) {
    struct Case {
        const char* target;
        const char* name;
        const char* root;
        const char* folder;
    };
    // A relative target is joined to the login folder and an absolute one replaces it. An empty
    // target means "/", not the login folder, and "./" is kept as it is. Backslashes become
    // slashes, and a folder in the file's own name is appended: "/www/" with "sub\a.jpg" gives
    // "/www/sub/".
    const Case cases[] = {
        {"photos", "a.jpg", "/home/u/", "/home/u/photos/"},
        {"/www/photos", "a.jpg", "/home/u/", "/www/photos/"},
        {"", "a.jpg", "/home/u/", "/"},
        {"./", "a.jpg", "/home/u/", "./"},
        {"photos\\2024", "a.jpg", "/", "/photos/2024/"},
        {"/www/", "sub\\a.jpg", "/", "/www/sub/"},
        {"my photos", "a.jpg", "/home/u/", "/home/u/my photos/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoteUploadFolder(c.target, c.name, c.root), c.folder) << c.target << " " << c.name;
}

// The controller is held by a smart pointer so that a test can replace it midway, while the
// manifest is a plain pointer the fixture frees itself. Recorded status lines and messages add up
// over all the controllers of one test.
struct Upload : ::testing::Test {
    SettingsSandbox sandbox;
    TRecordingMessageService messages;
    TMemoryPasswordStore keyring;
    std::unique_ptr<FtpServer> server;
    TempDir local;
    std::unique_ptr<TFtpUploadController> c;
    TFTPFileModel* manifest = nullptr;
    std::vector<std::string> status;
    std::vector<TFtpPage> pages;
    std::vector<std::string> profileNames;

    void SetUp() override {
        EnsureQApplication();
        SetMessageService(&messages);
        SetPasswordStore(&keyring);
        manifest = Construct<TFTPFileModel>();
        Make();
    }
    void TearDown() override {
        // The controller refers to the manifest and the services, so it goes before they do.
        c.reset();
        FreeObject(manifest);
        SetMessageService(nullptr);
        SetPasswordStore(nullptr);
    }
    // Installs the callbacks before Create, because Create already reports the profile names
    // through them. Calling it again replaces the controller but keeps the same manifest.
    void Make() {
        c = std::make_unique<TFtpUploadController>();
        c->Manifest = manifest;
        c->View.StatusLine = [this](const std::string& s) { status.push_back(s); };
        c->View.ShowPage = [this](TFtpPage p) { pages.push_back(p); };
        c->View.ProfilesChanged = [this](const std::vector<std::string>& names, int) { profileNames = names; };
        c->Create();
    }
    bool StartServer() {
        if (!FtpServer::Available()) return false;
        server = std::make_unique<FtpServer>();
        return server->Port() != 0;
    }
    // Needs a started server, whose port it reads. Logging is switched on so that tests can search
    // the status lines for the commands sent.
    void Login(const std::string& target) {
        c->Form.Host = "127.0.0.1";
        c->Form.Port = server->Port();
        c->Form.User = FtpServer::kUser;
        c->Form.Password = FtpServer::kPassword;
        c->Form.Target = target;
        c->Form.Logging = true;
    }
    // Creates the file and also enters it in the manifest, so whatever is made here takes part in
    // the next upload.
    std::string LocalFile(const std::string& name, const std::string& content) {
        const std::string path = local.file(name);
        std::ofstream(path, std::ios::binary) << content;
        AddUploadFile(manifest, path, nullptr, nullptr, nullptr, false, "", "");
        return path;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& r : messages.Requests) out.push_back(r.Text);
        return out;
    }
    // Every password field of the profiles file, joined: the scrambler is salted, so the file is read back.
    std::string StoredPasswords() const {
        // Reads through the model and not through the controller, so the result shows what is on
        // disk. It is empty only if no profile holds a login or proxy password.
        auto* back = Construct<TFTPProfileModel>();
        back->LoadModelFromFile(c->ProfilesFile(), false);
        std::string all;
        for (int i = 0; i < back->Profiles->Count(); ++i)
            all += back->Profiles->GetItem(i)->FTPPassword() + back->Profiles->GetItem(i)->FTPProxyPassword();
        FreeObject(back);
        return all;
    }
    std::string Status() const {
        std::string all;
        for (const auto& s : status) all += s + "\n";
        return all;
    }
};

// Has to be a macro: GTEST_SKIP returns from the function it stands in, and inside a helper it
// would not end the test.
#define NEED_SERVER() \
    if (!StartServer()) GTEST_SKIP() << "no pyftpdlib server here"

TEST_F(Upload, FirstUseListsOneDefaultProfileAndDeletingIsRefused) {
    // SetUp has already created the controller, so the names are here without any call in the
    // test.
    EXPECT_EQ(profileNames, std::vector<std::string>{"Anonymous@ (21)"});
    EXPECT_EQ(c->Form.User, "Anonymous");
    EXPECT_EQ(c->Form.Port, 21);
    EXPECT_TRUE(c->Form.Passive);
    EXPECT_TRUE(c->Form.OnlyChanges);
    EXPECT_FALSE(c->Form.SavePassword);
    EXPECT_FALSE(c->CanDeleteProfile());
    EXPECT_FALSE(c->CanSuggest());
    EXPECT_EQ(c->ConnectCaption(), "&Connect");
    c->DeleteProfile();
    // The refusal comes before the question, so no message is recorded.
    EXPECT_TRUE(messages.Requests.empty());
    EXPECT_TRUE(c->Destroy());
    EXPECT_TRUE(FileExists(c->ProfilesFile()));
    EXPECT_EQ(ExtractFileName(c->ProfilesFile()), "lumoria.lmrftppro");
}

TEST_F(Upload, UploadsIntoTheTargetUnderTheLoginFolderAndKeepsANewProfile) {
    NEED_SERVER();
    std::filesystem::create_directories(server->File("photos"));
    LocalFile("a.jpg", "aaa");
    LocalFile("b c.jpg", "bb");
    // This file is never created. It still counts as a step of the progress but causes no error.
    AddUploadFile(manifest, local.file("gone.jpg"), nullptr, nullptr, nullptr, false, "", "");
    Login("photos");
    c->Form.SavePassword = true;
    std::vector<int> progress;
    // Packs both numbers into one value, max * 100 + pos, so three files give 300 at the start and
    // 303 at the end.
    c->View.Progress = [&](int max, int pos) { progress.push_back(max * 100 + pos); };
    ASSERT_TRUE(c->Ok());
    EXPECT_EQ(ReadAll(server->File("photos/a.jpg")), "aaa");
    EXPECT_EQ(ReadAll(server->File("photos/b c.jpg")), "bb");
    EXPECT_EQ(progress, (std::vector<int>{300, 301, 302, 303}));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Finished uploading data."});
    // A successful upload keeps the connection open; the disconnect message appears only with
    // Close.
    EXPECT_EQ(c->ConnectCaption(), "&Disconnect");
    c->Close();
    EXPECT_FALSE(c->Connected());
    EXPECT_EQ(Texts().back(), "Disconnected from server 127.0.0.1.");
    EXPECT_EQ(pages.back(), TFtpPage::Ftp);

    // A login unlike the selected profile added one and selected it; its password is in the keyring only.
    ASSERT_EQ(profileNames.size(), 2u);
    EXPECT_EQ(profileNames[1], "user@127.0.0.1 (" + std::to_string(server->Port()) + ")");
    // The entry is found by service, host, port and user, so another port would be another
    // password.
    EXPECT_EQ(keyring.entries.at(PasswordKey("ftp", "127.0.0.1", server->Port(), "user")), FtpServer::kPassword);
    ASSERT_TRUE(c->Destroy());
    const std::string file = ReadAll(c->ProfilesFile());
    EXPECT_EQ(file.find(FtpServer::kPassword), std::string::npos);
    EXPECT_EQ(file.find(ScrambleString(FtpServer::kPassword)), std::string::npos);
    // A salted password need not match the text searched for above, so the stored fields are
    // checked as well.
    EXPECT_EQ(StoredPasswords(), "");
    // The command is logged with its argument masked, and the next check looks for the password in
    // all the status lines.
    EXPECT_NE(Status().find("->> PASS ***"), std::string::npos) << Status();
    EXPECT_EQ(Status().find(FtpServer::kPassword), std::string::npos);

    // The next dialog selects that profile and reads the password back.
    Make();
    EXPECT_EQ(c->Form.Host, "127.0.0.1");
    EXPECT_EQ(c->Form.Target, "photos");
    EXPECT_EQ(c->Form.Password, FtpServer::kPassword);
    EXPECT_TRUE(c->Form.SavePassword);
    EXPECT_TRUE(c->CanDeleteProfile());

    // The same login from another selected profile updates the matching profile instead of adding one.
    c->SelectProfile(0);
    // Filled in after the selection, so the login differs from the selected profile and has to be
    // matched against the others.
    Login("again");
    ASSERT_TRUE(c->Ok());
    c->Close();
    EXPECT_EQ(profileNames.size(), 2u);
    EXPECT_EQ(c->Profiles()->Profiles->GetItem(1)->FTPTarget(), "again");
    // The name works as a mark here and not as a title: "m" stands on the profile used last and
    // the other one has none.
    EXPECT_EQ(c->Profiles()->Profiles->GetItem(1)->Name(), "m");
    EXPECT_EQ(c->Profiles()->Profiles->GetItem(0)->Name(), "");
    EXPECT_EQ(ReadAll(server->File("again/a.jpg")), "aaa");

    // The answers are used up in order: the first deletion is declined and leaves two profiles,
    // the second goes through.
    messages.Answers = {mrNo, mrYes};
    c->DeleteProfile();
    EXPECT_EQ(profileNames.size(), 2u);
    c->DeleteProfile();
    EXPECT_EQ(profileNames, std::vector<std::string>{"Anonymous@ (21)"});
    EXPECT_EQ(messages.Requests.back().Text,
              "Are you sure to delete profile user@127.0.0.1 (" + std::to_string(server->Port()) + ")?");
}

TEST_F(Upload, OnlyChangesSkipsWhatThePreviousManifestOnTheServerHolds) {
    NEED_SERVER();
    std::filesystem::create_directories(server->File("web"));
    // The path is kept so that the previous manifest can list the very same local file.
    const std::string same = LocalFile("same.jpg", "unchanged");
    LocalFile("new.jpg", "new");
    // The previous upload's manifest, as another installation left it in the target folder.
    auto* previous = Construct<TFTPFileModel>();
    AddUploadFile(previous, same, nullptr, nullptr, nullptr, false, "", "");
    TMemoryStream out;
    previous->SaveModelToStream(out, true);
    FreeObject(previous);
    WriteFileAtomic(server->File("web/qvb_ftpmodel.qvbftp"), out.Bytes());
    // Differs from the local content on purpose: if the file is skipped, this text is still there
    // afterwards.
    std::ofstream(server->File("web/same.jpg")) << "server copy";
    Login("/web");
    std::vector<std::string> uploading;
    c->View.UploadingText = [&](const std::string& s) { uploading.push_back(s); };
    ASSERT_TRUE(c->Ok());
    EXPECT_EQ(ReadAll(server->File("web/same.jpg")), "server copy");
    EXPECT_EQ(ReadAll(server->File("web/new.jpg")), "new");
    ASSERT_FALSE(uploading.empty());
    EXPECT_EQ(uploading.front(), "reading info about last upload...");
    // The numbers are bytes. "unchanged" has 9 and "new" has 3, which makes 12 in total, of which
    // 9 are skipped.
    EXPECT_EQ(uploading.back(), "12 to transfer    9 skipped");

    // Without "only changes" everything goes.
    c->Close();
    // A new controller is used, so the second upload does not depend on what the first one
    // remembered.
    Make();
    Login("/web");
    c->Form.OnlyChanges = false;
    ASSERT_TRUE(c->Ok());
    EXPECT_EQ(ReadAll(server->File("web/same.jpg")), "unchanged");
}

TEST_F(Upload, APreviousManifestPastTheReceivedCapIsNoneAndEverythingGoes) {
    NEED_SERVER();
    std::filesystem::create_directories(server->File("web"));
    const std::string same = LocalFile("same.jpg", "unchanged");
    auto* previous = Construct<TFTPFileModel>();
    AddUploadFile(previous, same, nullptr, nullptr, nullptr, false, "", "");
    TMemoryStream out;
    previous->SaveModelToStream(out, false);
    FreeObject(previous);
    // The same records padded to just under the cap are read (trailing bytes are ignored), past it not.
    for (const size_t size : {size_t{1} << 20, static_cast<size_t>(kMaxReceivedManifestSize) + 1}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes = out.Bytes();
        // Zero bytes after the records change the size but not what can be read from them.
        bytes.resize(size, 0);
        WriteFileAtomic(server->File("web/qvb_ftpmodel.qvbftp"), bytes);
        // Written again in each round, since a round that uploads replaces it.
        std::ofstream(server->File("web/same.jpg")) << "server copy";
        Make();
        Login("/web");
        ASSERT_TRUE(c->Ok());
        // 1 MiB lies under the 2 MiB dividing line, so the manifest counts and the server's copy
        // stays. The size past the cap falls on the other side, where everything is sent.
        EXPECT_EQ(ReadAll(server->File("web/same.jpg")), size < (size_t{2} << 20) ? "server copy" : "unchanged");
        c->Close();
    }
}

TEST_F(Upload, MissingFoldersAreMadeLevelByLevelAndAFailedOneIsNotTriedAgain) {
    NEED_SERVER();
    LocalFile("a.jpg", "a");
    // None of the three levels exists, and the middle one has a space in its name.
    Login("/a/b c/d/");
    ASSERT_TRUE(c->Ok());
    EXPECT_EQ(ReadAll(server->File("a/b c/d/a.jpg")), "a");

    // "x" is a plain file, so the folder x cannot be made and the upload stops with the server's reply.
    std::ofstream(server->File("x")) << "file";
    c->Form.Target = "/x/y";
    // Replaces the controller, and the form with it, so the target is given again by Login.
    Make();
    Login("/x/y");
    EXPECT_THROW(c->Ok(), EFtpError);
    // Counts the commands in the whole status log of the test. The search text is a prefix, so an
    // attempt at /x/y would be counted too; one match means that neither folder was tried a second
    // time.
    auto mkdCount = [&] {
        size_t n = 0, pos = 0;
        const std::string all = Status();
        while ((pos = all.find("->> MKD /x", pos)) != std::string::npos) ++n, ++pos;
        return n;
    };
    EXPECT_EQ(mkdCount(), 1u);
    EXPECT_THROW(c->Ok(), EFtpError);  // OK after a failed upload tries again, and fails again
    // The count is unchanged although Ok failed again: the controller remembers the refused folder
    // and does not ask the server twice.
    EXPECT_EQ(mkdCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(server->File("x/y")));

    // The same name under another folder is another folder.
    EXPECT_TRUE(c->ForceRemoteDirs("/other/x/"));
    EXPECT_TRUE(std::filesystem::is_directory(server->File("other/x")));
}

// An abort that lands just before the MKD makes nothing and refuses nothing: the next try makes the folder.
TEST_F(Upload, AFolderWhoseMakingWasAbortedIsTriedAgain) {
    NEED_SERVER();
    LocalFile("a.jpg", "a");
    Login("");
    // This first upload gives the test an open connection in a known folder before the calls are
    // counted.
    ASSERT_TRUE(c->Ok());
    ASSERT_EQ(c->CurrentRemoteDir(), "/");
    // Each call to the server starts with Busy(true): for a missing folder CWD, the CWD back, then MKD.
    int calls = 0;
    // The abort is placed by counting: the first two calls are the CWD to /z/ and the CWD back,
    // and the third is the MKD. A change in the number of calls before MKD moves the abort to
    // another command.
    c->View.Busy = [&](bool busy) {
        if (busy && ++calls == 3) c->Client().Abort();
    };
    // An aborted attempt returns false and does not throw.
    EXPECT_FALSE(c->ForceRemoteDirs("/z/"));
    EXPECT_FALSE(std::filesystem::exists(server->File("z")));
    ASSERT_EQ(Status().find("->> MKD /z"), std::string::npos) << "the abort came too late";
    // Removed so that the retry runs undisturbed, and because the callback refers to the local
    // counter.
    c->View.Busy = nullptr;
    EXPECT_TRUE(c->ForceRemoteDirs("/z/"));
    EXPECT_TRUE(std::filesystem::is_directory(server->File("z")));
}

TEST_F(Upload, OnlyTheExactRemoteNameIsReplaced) {
    NEED_SERVER();
    // The two names differ in case only. A comparison that ignores case would delete or overwrite
    // the wrong file.
    std::ofstream(server->File("IMG.JPG")) << "other file";
    std::ofstream(server->File("img.jpg")) << "old";
    LocalFile("img.jpg", "new");
    Login("");
    ASSERT_TRUE(c->Ok());
    EXPECT_EQ(ReadAll(server->File("img.jpg")), "new");
    EXPECT_EQ(ReadAll(server->File("IMG.JPG")), "other file");
    EXPECT_NE(Status().find("->> DELE /img.jpg"), std::string::npos);
}

TEST_F(Upload, ALineBreakInALocalNameMakesNothingOnTheServer) {
    NEED_SERVER();
    // FTP commands end at a line break, so sending this name as it is would split it into a second
    // command, "MKD x.jpg". The upload has to fail before that happens.
    LocalFile("a\r\nMKD x.jpg", "a");
    Login("");
    EXPECT_THROW(c->Ok(), EFtpError);
    EXPECT_FALSE(std::filesystem::exists(server->File("x")));
    EXPECT_FALSE(std::filesystem::exists(server->File("x.jpg")));
}

TEST_F(Upload, AbortAtTheFirstProgressEventEndsTheUploadWithItsError) {
    NEED_SERVER();
    // 30 MiB, so that the transfer takes long enough to be interrupted.
    LocalFile("big.jpg", std::string(30 << 20, 'b'));
    LocalFile("small.jpg", "s");
    Login("");
    bool waited = false;
    // The wait cursor going on marks the moment to abort. The flag limits this to one abort, since
    // the callback may be called again.
    c->View.WaitCursor = [&](bool on) {
        if (on && !waited) {
            waited = true;
            c->RequestAbort();
        }
    };
    EXPECT_THROW(c->Ok(), EFtpError);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(c->TransferRunning());
    EXPECT_EQ(pages.back(), TFtpPage::Ftp);
    // Part of the file may be left on the server, so the check rules out only a complete copy.
    EXPECT_FALSE(std::filesystem::exists(server->File("big.jpg")) &&
                 std::filesystem::file_size(server->File("big.jpg")) == (30u << 20));
    // OK again uploads (the connection came back by itself) and then closes.
    c->View.WaitCursor = nullptr;
    EXPECT_TRUE(c->Ok());
    EXPECT_EQ(std::filesystem::file_size(server->File("big.jpg")), 30u << 20);
}

TEST_F(Upload, TheSuggestionChoosesTheFolderAndOkThenUploadsThere) {
    NEED_SERVER();
    std::filesystem::create_directories(server->File("pub/chosen"));
    LocalFile("a.jpg", "a");
    Login("");
    EXPECT_TRUE(c->CanSuggest());
    std::string root;
    // Stands in for the folder chooser: it gets the connected client and the start folder, and the
    // path it returns becomes the target.
    c->View.ChooseFolder = [&](TFtpClient& client, const std::string& r) -> std::optional<std::string> {
        root = r;
        EXPECT_TRUE(client.Connected());
        return std::string("/pub/chosen/");
    };
    c->ReadSuggestion();
    EXPECT_EQ(root, "/");
    EXPECT_EQ(c->Form.Target, "/pub/chosen/");
    // The connection made for the suggestion is closed again, and nothing was uploaded on the way.
    // The Ok below has to connect anew.
    EXPECT_FALSE(c->Connected());
    EXPECT_TRUE(messages.Requests.empty());  // no notice while suggesting
    EXPECT_FALSE(std::filesystem::exists(server->File("a.jpg")));
    ASSERT_TRUE(c->Ok());
    EXPECT_EQ(ReadAll(server->File("pub/chosen/a.jpg")), "a");

    // A failing suggestion is not reported.
    c->Close();
    // Cleared because closing the connection has just recorded a message, and the check below is
    // about the failing suggestion alone.
    messages.Requests.clear();
    c->Form.Password = "wrong";
    c->ReadSuggestion();
    EXPECT_TRUE(messages.Requests.empty());

    // A connection whose login failed after the upload that succeeded leaves OK to upload again.
    EXPECT_THROW(c->Connect(), EFtpError);
    c->Form.Password = FtpServer::kPassword;
    // The file is removed so that finding it again proves a second upload took place.
    std::filesystem::remove(server->File("pub/chosen/a.jpg"));
    EXPECT_TRUE(c->Ok());
    EXPECT_EQ(ReadAll(server->File("pub/chosen/a.jpg")), "a");
}

TEST_F(Upload, WithoutAKeyringNothingIsRememberedAndOlderScrambledPasswordsStillWork) {
    NEED_SERVER();
    keyring.available = false;
    LocalFile("a.jpg", "a");
    Login("");
    c->Form.SavePassword = true;
    // The wish to save the password stays in the form, but without a keyring it has no effect:
    // neither the file nor the keyring gets it.
    EXPECT_FALSE(c->CanRememberPassword());
    ASSERT_TRUE(c->Ok());
    c->Close();
    ASSERT_TRUE(c->Destroy());
    EXPECT_EQ(ReadAll(c->ProfilesFile()).find(ScrambleString(FtpServer::kPassword)), std::string::npos);
    EXPECT_EQ(StoredPasswords(), "");

    // An older file with a scrambled password: read, then moved into the keyring at the next login.
    auto* model = Construct<TFTPProfileModel>();
    TFTPProfile* p = model->Profiles->AddObject();
    p->SetFTPHost("127.0.0.1");
    p->SetFTPPort(server->Port());
    p->SetFTPUser(FtpServer::kUser);
    p->SetFTPPassword(ScrambleString(FtpServer::kPassword));
    // Without a proxy host there is nothing to move this password to, yet it must also be gone
    // from the file after the next login.
    p->SetFTPProxyPassword(ScrambleString("old proxy secret"));  // with no proxy host
    // Marks this profile as the one used last, as the controller itself does.
    p->SetName("m");
    // Written after Destroy has saved the profiles; the other way round, the controller would
    // overwrite this file.
    model->SaveModelToFile(c->ProfilesFile(), false);
    FreeObject(model);
    keyring.available = true;
    Make();
    // The scrambled password is still read and arrives in the form in plain text, with the box for
    // saving it checked.
    EXPECT_EQ(c->Form.Password, FtpServer::kPassword);
    EXPECT_TRUE(c->Form.SavePassword);
    ASSERT_TRUE(c->Ok());
    c->Close();
    ASSERT_TRUE(c->Destroy());
    EXPECT_EQ(ReadAll(c->ProfilesFile()).find(ScrambleString(FtpServer::kPassword)), std::string::npos);
    EXPECT_EQ(StoredPasswords(), "");
    EXPECT_EQ(keyring.entries.at(PasswordKey("ftp", "127.0.0.1", server->Port(), "user")), FtpServer::kPassword);

    // Unchecked, the entry goes.
    Make();
    // An upload with the box unchecked removes the password stored earlier and does not merely
    // leave it alone.
    c->Form.SavePassword = false;
    ASSERT_TRUE(c->Ok());
    EXPECT_TRUE(keyring.entries.empty());
}

TEST_F(Upload, AnUnreadableProfilesFileIsReportedKeptAsideAndReplacedOnClose) {
    // SetUp has already made a controller. It is dropped without Destroy, so the file written next
    // is not replaced by its profiles.
    c.reset();
    std::filesystem::create_directories(std::filesystem::path(FTPProfilesFileName()).parent_path());
    std::ofstream(FTPProfilesFileName()) << "TPF0 damaged";
    Make();
    ASSERT_EQ(messages.Requests.size(), 1u);
    EXPECT_NE(messages.Requests[0].Text.find(FTPProfilesFileName() + ".bad"), std::string::npos);
    // After the damaged file the controller starts as on first use, with the single default
    // profile.
    EXPECT_EQ(profileNames, std::vector<std::string>{"Anonymous@ (21)"});
    EXPECT_TRUE(c->Destroy());
    EXPECT_EQ(ReadAll(FTPProfilesFileName() + ".bad"), "TPF0 damaged");
    // Loading the file again shows that it was replaced by a readable one, while the damaged bytes
    // remain in the copy ending in ".bad".
    auto* back = Construct<TFTPProfileModel>();
    back->LoadModelFromFile(FTPProfilesFileName(), false);
    EXPECT_EQ(back->Profiles->Count(), 1);
    FreeObject(back);
}

TEST_F(Upload, AFailedProfilesWriteIsReported) {
    c.reset();
    // A folder with the file's name makes the write fail on Destroy, without depending on access
    // rights.
    std::filesystem::create_directories(FTPProfilesFileName());  // a folder where the file should be
    Make();
    // The failure is told in three ways: by the return value, by LastSaveError and by a message to
    // the user.
    EXPECT_FALSE(c->Destroy());
    EXPECT_FALSE(c->LastSaveError().empty());
    EXPECT_NE(messages.Requests.back().Text.find("can not be saved"), std::string::npos);
}

}  // namespace
}  // namespace vx::testing
