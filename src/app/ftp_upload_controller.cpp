/*
 * Carries an FTP upload from the stored profile to the finished transfer: the UI thread drives it
 * and a worker does the server calls. Create loads the profiles and fills Form; Connect logs in
 * and hands over to AfterLogin, which stores the profile and then either has a folder chosen or
 * runs UploadFiles. Requests go through Call, and their errors travel as exceptions to the caller
 * of Connect or Ok. The folder methods share currentRemote_, which mirrors the server's working
 * folder. uploadDone_ stays false when an exception cuts an upload short, so Ok tries again.
 */
#include "app/ftp_upload_controller.h"

#include <filesystem>

#include "framework/common_strings.h"
#include "framework/file_functions.h"
#include "framework/message_dialogs.h"
#include "framework/public_functions.h"
#include "framework/translation.h"
#include "platform/ftp/ftp_worker.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/password_store.h"

namespace vx {

namespace {

std::string Slashes(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// Keeps the final separator: "images/a.jpg" gives "images/", and a bare "a.jpg" gives an empty
// string.
std::string FolderPart(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Empty parts are kept: "/a/b/" gives "", "a", "b" and "". ForceRemoteDirs takes the leading one
// as the server's root and drops the trailing one. Even empty text gives one part, so its pop_back
// has something to take.
std::vector<std::string> Split(const std::string& text, char delimiter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

// With root "/home/u/" and the entry "images/a.jpg", the target "web" gives "web/images/", then
// "/./web/images/", and replacing the marker "/./" by root makes it "/home/u/web/images/". An
// empty target gives "/images/" and "./" gives "./images/"; neither holds the marker, so root
// plays no part.
std::string RemoteUploadFolder(const std::string& target, const std::string& relativeName, const std::string& root) {
    std::string folder = Slashes(target) + "/" + Slashes(FolderPart(relativeName));
    folder = StringReplace(folder, "//", "/", rfReplaceAll);
    const std::string trimmed = Trim(folder);
    if (trimmed.empty() || (trimmed[0] != '/' && trimmed[0] != '.')) folder = "/./" + folder;
    folder = StringReplace(folder, "/./", root, rfReplaceAll);
    return StringReplace(folder, "//", "/", rfReplaceAll);
}

TFtpUploadController::TFtpUploadController() {
    // The client reports on the worker thread; what the window shows moves to the UI thread.
    client_.OnWorkBegin = [this](bool upload) {
        // Posting keeps transferRunning_ and the View callbacks on the UI thread, so a plain bool
        // will do. abortRequested_ is read on the worker in OnWork and has to be atomic.
        PostToUi([this, upload] {
            transferRunning_ = true;
            if (upload && View.WaitCursor) View.WaitCursor(true);
        });
    };
    client_.OnWorkEnd = [this] {
        PostToUi([this] {
            if (transferRunning_ && View.WaitCursor) View.WaitCursor(false);
            transferRunning_ = false;
        });
    };
    client_.OnWork = [this](int64_t) {
        if (!abortRequested_) return;
        client_.Abort();
        PostToUi([this] {
            if (View.ShowPage) View.ShowPage(TFtpPage::Ftp);
        });
    };
    client_.OnLog = [this](const std::string& line, bool sent) {
        const std::string text = (sent ? "   ->> " : "   <<- ") + line;
        PostToUi([this, text] {
            if (View.StatusLine) View.StatusLine(text);
        });
    };
    client_.OnStatus = [this](const std::string& text) {
        PostToUi([this, text] {
            if (View.StatusLine) View.StatusLine(text);
        });
    };
}

TFtpUploadController::~TFtpUploadController() {
    FreeObject(engine_);
    FreeObject(profiles_);
}

// Runs f on the worker and gives its result or exception to the caller. The result is filled
// through a reference into this stack frame, so RunOnWorker must finish f before it returns, and
// the result type needs a default constructor.
template <class F>
auto TFtpUploadController::Call(F f) -> decltype(f()) {
    const bool wasConnected = client_.Connected();
    if (View.Busy) View.Busy(true);
    // The destructor ends the busy state on return and on exception alike. On an exception it runs
    // after the catch block, so the message from Disconnected appears while the view is still
    // busy.
    struct Idle {
        TFtpUploadController* c;
        ~Idle() {
            if (c->View.Busy) c->View.Busy(false);
        }
    } idle{this};
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            RunOnWorker(f);
        } else {
            decltype(f()) result{};
            RunOnWorker([&] { result = f(); });
            return result;
        }
    } catch (...) {
        // Only a connection that was there before the call and is gone after it counts as lost. A
        // failed login was not connected before, so it gives an exception without the disconnect
        // message.
        if (wasConnected && !client_.Connected()) Disconnected();
        throw;
    }
}

// ---- profiles ----

void TFtpUploadController::Create(const std::string& profilesFile) {
    profilesFile_ = profilesFile.empty() ? FTPProfilesFileName() : profilesFile;
    currentRemote_ = "./";
    Form.Target = "./";
    totalSize_ = skippedSize_ = 0;
    profiles_ = Construct<TFTPProfileModel>();
    engine_ = Construct<TModelEngine>();
    engine_->SetUseCompression(false);
    engine_->SetModel(profiles_);
    try {
        engine_->LoadDocument(profilesFile_, profiles_);
    } catch (const std::exception& e) {
        // Go on with a default profile; the unreadable file is kept aside when the profiles are written.
        profilesUnreadable_ = true;
        // Drops whatever the failed load may have left, so that FillProfileCombo starts again with
        // one default profile.
        profiles_->Clear();
        MessageDlg(Format(_("The FTP profiles file %s can not be read (%s). It is kept as %s and a new one is "
                            "written when this dialog closes."),
                          {profilesFile_, std::string(e.what()), profilesFile_ + ".bad"}),
                   mtError, {mbOK});
    }
    FillProfileCombo();
    if (View.ShowPage) View.ShowPage(TFtpPage::Ftp);
}

// Writes the profiles but frees nothing; the destructor does that. Before Create there is nothing
// to save, which counts as success.
bool TFtpUploadController::Destroy() {
    if (!profiles_) return true;
    if (profilesUnreadable_ && FileExists(profilesFile_)) {
        std::error_code ec;
        std::filesystem::rename(profilesFile_, profilesFile_ + ".bad", ec);
        if (ec) {
            lastSaveError_ = ec.message();
            MessageDlg(Format(_("The FTP profiles can not be saved to %s: %s"), {profilesFile_, lastSaveError_}),
                       mtError, {mbOK});
            return false;  // never write over the unreadable file
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(profilesFile_).parent_path(), ec);
    engine_->SaveDocument(profilesFile_, profiles_);
    // The outcome of the save is read from the model: a modified flag still set after SaveDocument
    // means that the write failed.
    if (profiles_->Modified()) {
        lastSaveError_ = profiles_->LastSaveError();
        MessageDlg(Format(_("The FTP profiles can not be saved to %s: %s"), {profilesFile_, lastSaveError_}), mtError,
                   {mbOK});
        return false;
    }
    lastSaveError_.clear();
    return true;
}

void TFtpUploadController::FillProfileCombo() {
    TFTPProfiles* list = profiles_->Profiles;
    if (list->Count() == 0) list->AddObject();
    std::vector<std::string> names;
    int selected = 0;
    for (int i = 0; i < list->Count(); ++i) {
        names.push_back(ProfileDisplayName(list->GetItem(i)));
        // The name "m" marks the selected profile. If several carry it the last one wins; if none
        // does, index 0 is taken.
        if (list->GetItem(i)->Name() == "m") selected = i;
    }
    if (View.ProfilesChanged) View.ProfilesChanged(names, selected);
    SelectProfile(selected);
}

TFTPProfile* TFtpUploadController::SelectedProfile() const {
    // Gives nullptr before Create, for the -1 that DeleteProfile leaves and for an index past the
    // end, so callers have to check.
    if (!profiles_ || selected_ < 0 || selected_ >= profiles_->Profiles->Count()) return nullptr;
    return profiles_->Profiles->GetItem(selected_);
}

bool TFtpUploadController::CanRememberPassword() const {
    return PasswordStore().Available();
}

// Overwrites Form with the profile's values and moves the "m" mark to it. An index outside the
// list is remembered but leaves Form as it was.
void TFtpUploadController::SelectProfile(int index) {
    selected_ = index;
    TFTPProfile* p = SelectedProfile();
    if (!p) return;
    Form.Host = p->FTPHost();
    Form.Port = p->FTPPort();
    Form.User = p->FTPUser();
    // A file of an older version holds the password scrambled; otherwise it is in the keyring.
    if (!p->FTPPassword().empty())
        Form.Password = UnscrambleString(p->FTPPassword());
    else
        Form.Password = PasswordStore().Read(PasswordKey("ftp", p->FTPHost(), p->FTPPort(), p->FTPUser())).value_or("");
    Form.Logging = p->FTPLogging();
    Form.Target = p->FTPTarget();
    Form.OnlyChanges = OfferOnlyChanges && p->FTPChanges();
    Form.Passive = p->FTPPassive();
    Form.ProxyHost = p->FTPProxyHost();
    Form.ProxyPort = p->FTPProxyPort();
    Form.ProxyUser = p->FTPProxyUserName();
    if (!p->FTPProxyPassword().empty())
        Form.ProxyPassword = UnscrambleString(p->FTPProxyPassword());
    else if (!p->FTPProxyHost().empty())
        Form.ProxyPassword =
            PasswordStore()
                .Read(PasswordKey("proxy", p->FTPProxyHost(), p->FTPProxyPort(), p->FTPProxyUserName()))
                .value_or("");
    else
        Form.ProxyPassword.clear();
    // The profile has no field for this choice: a password found in the file or the keyring is
    // taken to mean that it should be remembered.
    Form.SavePassword = !Form.Password.empty();
    for (int i = 0; i < profiles_->Profiles->Count(); ++i) profiles_->Profiles->GetItem(i)->SetName("");
    p->SetName("m");
    profiles_->SetModified(true);
    if (View.FormChanged) View.FormChanged();
}

void TFtpUploadController::DeleteProfile() {
    TFTPProfile* p = SelectedProfile();
    if (!p || !CanDeleteProfile()) return;
    if (MessageDlg(Format(_("Are you sure to delete profile %s?"), {ProfileDisplayName(p)}), mtConfirmation,
                   {mbYes, mbNo}) != mrYes)
        return;
    FreeObject(p);
    // The "m" mark went with the deleted profile, so the refill falls back to index 0.
    // CanDeleteProfile has made sure that one is left.
    selected_ = -1;
    FillProfileCombo();
}

void TFtpUploadController::StoreProfile() {
    TFTPProfile* p = SelectedProfile();
    // Host, port and user identify a profile, so editing them does not rename the selected one.
    // With "joe@a (21)" selected and port 2121 typed, an existing "joe@a (2121)" is updated or a
    // new one added, and the old one stays.
    if (!p || p->FTPHost() != Form.Host || p->FTPPort() != Form.Port || p->FTPUser() != Form.User) {
        p = FindProfile(profiles_->Profiles, Form.Host, Form.Port, Form.User);
        if (!p) p = profiles_->Profiles->AddObject();
    }
    p->SetFTPHost(Form.Host);
    p->SetFTPPort(Form.Port);
    p->SetFTPUser(Form.User);
    p->SetFTPLogging(Form.Logging);
    p->SetFTPTarget(Form.Target);
    p->SetFTPChanges(Form.OnlyChanges);
    p->SetFTPPassive(Form.Passive);
    p->SetFTPProxyHost(Form.ProxyHost);
    p->SetFTPProxyPort(Form.ProxyPort);
    p->SetFTPProxyUserName(Form.ProxyUser);
    // Passwords go to the keyring only; "Remember password" covers the proxy password too.
    IPasswordStore& store = PasswordStore();
    const std::string ftpKey = PasswordKey("ftp", Form.Host, Form.Port, Form.User);
    const std::string proxyKey = PasswordKey("proxy", Form.ProxyHost, Form.ProxyPort, Form.ProxyUser);
    // With a keyring, each stored password is cleared only after its write succeeded, so a failed
    // write loses nothing. With SavePassword off, keyring entries and fields both go. With it on
    // but no keyring, the profile's password fields stay as they are.
    if (Form.SavePassword && store.Available()) {
        if (store.Write(ftpKey, Form.Password)) p->SetFTPPassword("");
        // Without a proxy host there is nothing to key it by: an older file's proxy password just goes.
        if (Form.ProxyHost.empty() || store.Write(proxyKey, Form.ProxyPassword)) p->SetFTPProxyPassword("");
    } else if (!Form.SavePassword) {
        store.Remove(ftpKey);
        if (!Form.ProxyHost.empty()) store.Remove(proxyKey);
        p->SetFTPPassword("");
        p->SetFTPProxyPassword("");
    }
    for (int i = 0; i < profiles_->Profiles->Count(); ++i) profiles_->Profiles->GetItem(i)->SetName("");
    p->SetName("m");
    profiles_->SetModified(true);
    // Refilling reads the profile back; what was typed stays in the boxes.
    const TFtpUploadForm typed = Form;
    FillProfileCombo();
    // A password that was not saved came back empty from the refill, and Ok needs the typed one if
    // it has to connect again.
    Form.Password = typed.Password;
    Form.ProxyPassword = typed.ProxyPassword;
    Form.SavePassword = typed.SavePassword;
    Form.OnlyChanges = typed.OnlyChanges;
    if (View.FormChanged) View.FormChanged();
}

// ---- connecting ----

void TFtpUploadController::Connect() {
    // Connect is a toggle, and Close relies on this half to disconnect.
    if (Connected()) {
        if (transferRunning_) client_.Abort();
        Call([this] { client_.Quit(); });
        Disconnected();
        return;
    }
    TFtpConnectOptions o;
    o.Host = Form.Host;
    o.Port = Form.Port;
    o.User = Form.User;
    o.Password = Form.Password;
    o.Passive = Form.Passive;
    if (!Form.ProxyHost.empty()) {
        o.ProxyHost = Form.ProxyHost;
        o.ProxyPort = Form.ProxyPort;
        o.ProxyUser = Form.ProxyUser;
        o.ProxyPassword = Form.ProxyPassword;
    }
    client_.Logging = Form.Logging;
    // A request left over from an earlier abort would stop the first transfer of this connection
    // in OnWork.
    abortRequested_ = false;
    // A connection that uploads and fails before its upload ran is a failed upload all the same.
    if (!suggestMode_) uploadDone_ = false;
    // A failed login throws here, so AfterLogin is not reached and no profile is stored for it.
    Call([&] { client_.Connect(o); });
    // Form.Host can be edited while connected; the disconnect message needs the host that was
    // really used.
    connectedHost_ = Form.Host;
    nameListFolder_.reset();
    AfterLogin();
}

void TFtpUploadController::Disconnected() {
    if (!suggestMode_) MessageDlg(Format(_("Disconnected from server %s."), {connectedHost_}), mtInformation, {mbOK});
    if (View.ShowPage) View.ShowPage(TFtpPage::Ftp);
}

// Uses the login of Connect with suggestMode_ set, which silences the disconnect message and sends
// AfterLogin to the folder chooser instead of the upload. With a connection already open, Connect
// would close it and nothing would be suggested.
void TFtpUploadController::ReadSuggestion() {
    suggestMode_ = true;
    try {
        Connect();
    } catch (const std::exception&) {
        // the suggestion is a convenience: its failure is not reported
    }
    suggestMode_ = false;
}

void TFtpUploadController::AfterLogin() {
    StoreProfile();
    currentRemote_ = Call([this] { return client_.PrintWorkingDir(); });
    // If the server reports "/home/u", that differs from "./", so EnterRemoteDir does not return
    // early but asks again and leaves "/home/u/". The comparisons with currentRemote_ count on
    // this final slash.
    EnterRemoteDir("./");
    loginFolder_ = currentRemote_;
    if (View.ShowPage) View.ShowPage(TFtpPage::Progress);
    if (suggestMode_) {
        std::optional<std::string> chosen;
        if (View.ChooseFolder) chosen = View.ChooseFolder(client_, currentRemote_);
        if (chosen) {
            // The profile was stored above with the previous target; this one reaches it at the
            // next login, if it is still in the form.
            Form.Target = *chosen;
            if (View.FormChanged) View.FormChanged();
        }
        Call([this] { client_.Quit(); });
        Disconnected();
        return;
    }
    UploadFiles();
}

bool TFtpUploadController::Ok() {
    // A finished upload is not repeated. Otherwise a failure in the new attempt leaves as an
    // exception rather than as false.
    if (!uploadDone_) {
        if (Connected()) {
            // Again after a failure: relative targets are taken from the login folder as the first time.
            if (View.ShowPage) View.ShowPage(TFtpPage::Progress);
            EnterRemoteDir(loginFolder_);
            UploadFiles();
        } else {
            Connect();
        }
    }
    return uploadDone_;
}

void TFtpUploadController::Close() {
    if (Connected()) Connect();
}

void TFtpUploadController::RequestAbort() {
    // Set before the client's abort, so that a transfer reporting progress later still stops in
    // OnWork. UploadFiles clears both before its next pass.
    abortRequested_ = true;
    client_.Abort();  // also a call that transfers nothing (a stalled login) ends
}

// ---- remote folders ----

std::string TFtpUploadController::Normalised(const std::string& path) {
    std::string p = Slashes(path);
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// After the change the server is asked where it is, so a relative name becomes a full path. If
// ChangeDir throws, currentRemote_ keeps the last confirmed folder. A move leaves binary mode off,
// so transfers must set their mode after calling this.
void TFtpUploadController::EnterRemoteDir(const std::string& path) {
    const std::string p = Normalised(path);
    if (currentRemote_ == p + "/") return;
    Call([&] {
        client_.ChangeDir(p);
        client_.SetBinary(false);
    });
    std::string folder = Slashes(Call([this] { return client_.PrintWorkingDir(); })) + "/";
    currentRemote_ = StringReplace(folder, "//", "/", rfReplaceAll);
}

// Tests whether the folder can be entered, then goes straight back; currentRemote_ does not
// change. The way back is taken after a refusal too, and an error there goes to the caller.
bool TFtpUploadController::ChangeRemoteDir(const std::string& path) {
    const std::string p = Normalised(path);
    if (currentRemote_ == p + "/") return true;
    bool ok = true;
    try {
        Call([&] { client_.ChangeDir(p); });
    } catch (const EFtpError&) {
        ok = false;
    }
    Call([this] { client_.ChangeDir(currentRemote_); });
    return ok;
}

bool TFtpUploadController::ForceRemoteDirs(const std::string& path) {
    const std::string p = Slashes(path);
    const std::string remembered = currentRemote_;
    std::vector<std::string> names = Split(p, '/');
    // From "/home/u/", the path "/home/u/web/img/" shrinks to "web/img/", so only "web" and "img"
    // are walked. A path elsewhere, such as "/srv/x/", gives "", "srv" and "x" and starts at the
    // root. Paths must end in a slash, or their last name is dropped.
    if (p.find(currentRemote_) != std::string::npos) names = Split(ExtractRelativePath(currentRemote_, p), '/');
    names.pop_back();  // the part after the final "/"
    bool result = true;
    try {
        for (size_t i = 0; i < names.size(); ++i) {
            std::string name = names[i];
            if (name.empty()) {
                // Only a leading empty name means the root; a later one comes from a doubled
                // slash.
                if (i != 0) continue;
                name = "/";
            }
            if (!ChangeRemoteDir(name)) {
                // Failures are remembered by the folder's full path: the same name elsewhere is another folder.
                const std::string full = client_.Resolve(name);
                if (!failedFolders_.count(full)) {
                    try {
                        Call([&] { client_.MakeDir(name); });
                    } catch (const EFtpError& e) {
                        // Only the server's refusal says anything of the folder; an abort or a lost
                        // connection leaves it to be tried again.
                        if (e.ReplyCode() >= 400) failedFolders_.insert(full);
                    }
                }
            }
            // The next name is relative to this folder, so it has to be entered. This also decides
            // success: a refused MakeDir is tolerated, but entering a folder that does not exist
            // throws and ends the walk with false.
            EnterRemoteDir(name);
        }
    } catch (const std::exception&) {
        result = false;
    }
    // The caller's relative paths hold only from the folder it started in, so the walk returns
    // there after a failure as well.
    EnterRemoteDir(remembered);
    return result;
}

// ---- the upload ----

void TFtpUploadController::UploadFile(const std::string& localFile, std::string remoteFolder, bool binary,
                                      std::string remoteName) {
    // A missing local file is passed over without an error, and the upload goes on with the next
    // one.
    if (!FileExists(localFile)) return;
    if (remoteFolder.empty()) remoteFolder = "./";
    if (remoteName.empty()) remoteName = ExtractFileName(localFile);
    if (!ChangeRemoteDir(remoteFolder)) ForceRemoteDirs(remoteFolder);
    // The result of ForceRemoteDirs can be ignored because a folder that could not be made throws
    // here, before anything is stored in the wrong place.
    EnterRemoteDir(remoteFolder);
    // Consecutive files for one folder share a single listing; only the latest folder's list is
    // kept.
    if (!nameListFolder_ || *nameListFolder_ != remoteFolder) {
        nameList_ = Call([this] { return client_.NameList(currentRemote_); });
        nameListFolder_ = remoteFolder;
    }
    // Remote names compare exactly: on a case-sensitive server "IMG.JPG" beside "img.jpg" is another file.
    for (const std::string& n : nameList_)
        if (n == remoteName) {
            Call([&] { client_.Delete(remoteName); });
            break;
        }
    // The mode is set right before Store because EnterRemoteDir may have switched binary off.
    Call([&] {
        client_.SetBinary(binary);
        client_.Store(localFile, remoteName);
    });
}

// Leaves previous empty when the folder or its manifest is missing or can not be read. Standard
// exceptions end here, so a failed look at the last upload does not by itself stop the new one.
void TFtpUploadController::ReadLastUploadState(TFTPFileModel& previous, const std::string& root) {
    try {
        const std::string folder = RemoteUploadFolder(Form.Target, kFTPModelFileName, root);
        if (!ChangeRemoteDir(folder)) return;
        const std::string before = currentRemote_;
        EnterRemoteDir(folder);
        std::vector<uint8_t> received;
        try {
            received = Call([this] {
                client_.SetBinary(true);
                return client_.Retrieve(kFTPModelFileName, kMaxReceivedManifestSize);
            });
        } catch (const EFtpError&) {
            received.clear();  // no previous upload here, or one past the cap
        }
        if (!received.empty()) LoadPreviousManifest(previous, received);
        // Targets beginning with "." are resolved from the folder the upload started in.
        EnterRemoteDir(before);
    } catch (const std::exception&) {
        previous.Clear();
    }
}

void TFtpUploadController::UploadFiles() {
    if (!Manifest) {
        uploadDone_ = true;
        return;
    }
    uploadDone_ = false;
    SortForUpload(Manifest);
    nameList_.clear();
    nameListFolder_.reset();
    // Frees the previous manifest on every way out, also when a server call throws.
    struct Previous {
        TFTPFileModel* m = Construct<TFTPFileModel>();
        ~Previous() { FreeObject(m); }
    } previous;
    bool onlyChanges = Form.OnlyChanges;
    abortRequested_ = false;
    client_.ClearAbort();
    totalSize_ = GetTotalFileSize(Manifest->FTPItems);
    skippedSize_ = 0;
    // Root needs one final slash: "/home/u" becomes "/home/u/", while a login folder of "/"
    // becomes "//" and then "/" again.
    const std::string root =
        StringReplace(Slashes(Call([this] { return client_.PrintWorkingDir(); })) + "/", "//", "/", rfReplaceAll);
    if (onlyChanges) {
        if (View.UploadingText) View.UploadingText(_("reading info about last upload..."));
        ReadLastUploadState(*previous.m, root);
    }
    TFTPFileItems* items = Manifest->FTPItems;
    if (View.Progress) View.Progress(items->Count(), 0);
    // Items are compared only with an upload that has the same template tag; otherwise they are
    // all sent.
    if (previous.m->FTPItems->TemplateTag() != items->TemplateTag()) onlyChanges = false;
    for (int i = 0; i < items->Count(); ++i) {
        TFTPFileItem* item = items->GetItem(i);
        const std::string relative = ExtractFileName(item->LocalFileName());
        const std::string folder = RemoteUploadFolder(Form.Target, relative, root);
        const bool upload = !onlyChanges || NeedsUpload(previous.m->FTPItems, item);
        if (!upload) skippedSize_ += GetFileSizeByName(item->LocalFileName());
        if (View.UploadingText)
            View.UploadingText(Format(_("%s to transfer    %s skipped"),
                                      {FormatByteSize(0, true, totalSize_), FormatByteSize(0, true, skippedSize_)}));
        if (View.FileNameText) View.FileNameText(item->FTPFileName());
        if (upload) UploadFile(item->LocalFileName(), folder, true, "");
        // Skipped items advance the position too, so it ends at the item count.
        if (View.Progress) View.Progress(items->Count(), i + 1);
    }
    MessageDlg(_("Finished uploading data."), mtInformation, {mbOK});
    // An exception above bypasses this line, and Ok then goes through the manifest from its first
    // item again instead of resuming at the failed one.
    uploadDone_ = true;
}

}  // namespace vx
