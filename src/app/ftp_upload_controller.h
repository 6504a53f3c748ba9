#pragma once
// The upload dialog's work without its widgets: profiles, connecting, the remote folder rules and the
// upload of a manifest. The dialog copies its controls into Form before an action and shows what the
// controller reports through View; tests drive the controller alone.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ftp_profiles.h"
#include "framework/ui/model_engine.h"
#include "imaging/ftp_file_model.h"
#include "platform/ftp/ftp_client.h"

namespace vx {

enum class TFtpPage { Ftp, Progress, Proxy };

struct TFtpUploadForm {
    std::string Host;
    int Port = 21;
    std::string User;
    std::string Password;
    bool SavePassword = false;
    std::string Target = "./";
    bool OnlyChanges = true;
    bool Passive = true;
    bool Logging = false;
    std::string ProxyHost;
    int ProxyPort = 80;
    std::string ProxyUser;
    std::string ProxyPassword;
};

struct TFtpUploadView {
    std::function<void(TFtpPage)> ShowPage;
    // The form's values changed (a profile was chosen, a folder suggested): show them.
    std::function<void()> FormChanged;
    std::function<void(const std::vector<std::string>& names, int selected)> ProfilesChanged;
    std::function<void(const std::string&)> UploadingText;
    std::function<void(const std::string&)> FileNameText;
    std::function<void(int max, int position)> Progress;
    // A status or log line for the top of the status memo.
    std::function<void(const std::string&)> StatusLine;
    std::function<void(bool)> WaitCursor;
    // The folder chooser over the connected client, starting at root; nothing when cancelled.
    std::function<std::optional<std::string>(TFtpClient& client, const std::string& root)> ChooseFolder;
    // A call to the server starts or ends (the dialog leaves only Abort usable meanwhile).
    std::function<void(bool busy)> Busy;
};

// Where an entry goes: the target (a relative one under root, the login folder + "/"; an empty one the
// server's root; one beginning with "." relative to the current folder) plus the entry's own folder.
std::string RemoteUploadFolder(const std::string& target, const std::string& relativeName, const std::string& root);

class TFtpUploadController {
public:
    TFtpUploadController();
    ~TFtpUploadController();

    TFtpUploadForm Form;
    TFtpUploadView View;
    TFTPFileModel* Manifest = nullptr;  // the caller's
    // False when the caller hides "only changes": profiles then never switch it on.
    bool OfferOnlyChanges = true;

    // Loads the profiles file (profilesFile empty: the one in the settings folder) and shows the profiles.
    // An unreadable file is reported and a default profile used; it is moved aside before the next write.
    void Create(const std::string& profilesFile = "");
    // Saves the profiles; false when the write failed (LastSaveError tells why, and it was reported).
    bool Destroy();
    const std::string& LastSaveError() const { return lastSaveError_; }
    const std::string& ProfilesFile() const { return profilesFile_; }
    TFTPProfileModel* Profiles() const { return profiles_; }

    void FillProfileCombo();
    void SelectProfile(int index);
    TFTPProfile* SelectedProfile() const;
    void DeleteProfile();

    bool Connected() const { return client_.Connected(); }
    std::string ConnectCaption() const { return Connected() ? "&Disconnect" : "&Connect"; }
    bool CanSuggest() const { return !Form.Host.empty() && !Form.User.empty() && !Form.Password.empty(); }
    bool CanDeleteProfile() const { return profiles_ && profiles_->Profiles->Count() > 1; }
    // Whether passwords can be remembered (a keyring answers).
    bool CanRememberPassword() const;
    bool TransferRunning() const { return transferRunning_; }

    // Connects (logging in uploads, or suggests a folder) or, when connected, disconnects.
    void Connect();
    void ReadSuggestion();
    // OK: true when the dialog may close with OK (an upload completed here and none failed since).
    bool Ok();
    // Closing: disconnects when connected.
    void Close();
    void RequestAbort();

    void AfterLogin();
    void UploadFiles();
    void ReadLastUploadState(TFTPFileModel& previous, const std::string& root);
    void UploadFile(const std::string& localFile, std::string remoteFolder, bool binary, std::string remoteName);
    void EnterRemoteDir(const std::string& path);
    bool ChangeRemoteDir(const std::string& path);
    bool ForceRemoteDirs(const std::string& path);
    const std::string& CurrentRemoteDir() const { return currentRemote_; }
    TFtpClient& Client() { return client_; }

private:
    template <class F>
    auto Call(F f) -> decltype(f());
    void Disconnected();
    void StoreProfile();
    static std::string Normalised(const std::string& path);

    TFtpClient client_;
    TModelEngine* engine_ = nullptr;
    TFTPProfileModel* profiles_ = nullptr;
    std::string profilesFile_;
    bool profilesUnreadable_ = false;
    std::string lastSaveError_;
    int selected_ = -1;
    std::string currentRemote_ = "./";
    std::vector<std::string> nameList_;
    std::optional<std::string> nameListFolder_;
    std::set<std::string> failedFolders_;
    bool suggestMode_ = false;
    bool transferRunning_ = false;
    std::atomic<bool> abortRequested_{false};
    bool uploadDone_ = false;
    int64_t totalSize_ = 0;
    int64_t skippedSize_ = 0;
    std::string connectedHost_;
    std::string loginFolder_;
};

}  // namespace vx
