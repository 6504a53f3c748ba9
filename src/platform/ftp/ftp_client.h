#pragma once
// Our FTP client over one libcurl easy handle, which keeps the control connection between calls. Calls
// block; the caller runs them off the UI thread (ftp_worker.h). libcurl logs in again by itself after it
// closed the connection (an abort does), so the client keeps the current folder itself and sends absolute
// paths only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ftp/ftp_listing.h"
#include "platform/rtl/exception.h"

namespace vx {

// A refused command or a failed transfer; the message is the server's reply line when there is one.
class EFtpError : public Exception {
public:
    EFtpError(const std::string& message, int replyCode) : Exception(message), replyCode_(replyCode) {}
    int ReplyCode() const { return replyCode_; }

private:
    int replyCode_;
};

struct TFtpConnectOptions {
    std::string Host;
    int Port = 21;
    std::string User;
    std::string Password;
    bool Passive = true;
    // An HTTP proxy reached through CONNECT; no host means no proxy (environment proxies stay out too).
    std::string ProxyHost;
    int ProxyPort = 80;
    std::string ProxyUser;
    std::string ProxyPassword;
};

class TFtpClient {
public:
    TFtpClient();
    ~TFtpClient();
    TFtpClient(const TFtpClient&) = delete;
    TFtpClient& operator=(const TFtpClient&) = delete;

    // Called on the thread that runs the call. Log lines come with passwords masked.
    std::function<void(const std::string& text)> OnStatus;
    std::function<void(const std::string& line, bool sent)> OnLog;
    std::function<void(bool upload)> OnWorkBegin;
    std::function<void(int64_t bytes)> OnWork;
    std::function<void()> OnWorkEnd;
    bool Logging = false;
    // What one folder listing may take in memory; a server sending more is refused.
    int64_t MaxListingSize = int64_t{16} << 20;

    // Logs in; the current folder is then the server's folder after login.
    void Connect(const TFtpConnectOptions& options);
    bool Connected() const { return connected_; }
    // Sends QUIT and closes. Nothing when not connected.
    void Quit();
    // Thread-safe: the running transfer stops at its next progress report.
    void Abort() { abortRequested_ = true; }
    // Forgets an abort that no call took up.
    void ClearAbort() { abortRequested_ = false; }

    // Always absolute, ends without "/" except for the root.
    std::string CurrentFolder() const;
    // Relative paths are taken from the current folder; "." and ".." are folded.
    std::string Resolve(const std::string& path) const;
    void ChangeDir(const std::string& path);
    // The server's own name for the current folder (PWD).
    std::string PrintWorkingDir();
    void MakeDir(const std::string& path);
    void Delete(const std::string& path);
    // Names of a folder (NLST); a refused listing is empty, one past MaxListingSize raises.
    std::vector<std::string> NameList(const std::string& folder);
    // Entries of a folder (LIST); past MaxListingSize EFtpError.
    std::vector<TFtpListEntry> List(const std::string& folder);
    void SetBinary(bool binary) { binary_ = binary; }
    bool Binary() const { return binary_; }
    // Stores the local file under the remote path, replacing it.
    void Store(const std::string& localFile, const std::string& remotePath);
    // The remote file into memory; EFtpError when it is larger than maxSize.
    std::vector<uint8_t> Retrieve(const std::string& remotePath, int64_t maxSize);

    // The last reply line the server sent.
    std::string LastReply() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> abortRequested_{false};
    bool binary_ = true;
};

// Refuses text that would end a command early (CR, LF or NUL): EFtpError, naming the text unless secret.
void CheckFtpArgument(const std::string& text, bool secret = false);

}  // namespace vx
