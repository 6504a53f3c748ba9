#pragma once
// Connection profiles of the upload dialog, kept in the profiles file kFTPProfilesFileName (an uncompressed
// model file) in the program's settings folder. Passwords are not stored there: the password fields are
// written empty and the passwords go to the keyring; scrambled ones in an older file are still read.
#include <string>

#include "framework/xom_model.h"

namespace vx {

inline constexpr const char* kFTPProfilesFileName = "lumoria.lmrftppro";

class TFTPProfile : public TXOMObject {
public:
    VX_CLASS_INFO()
    bool FTPChanges() const { return changes_; }
    void SetFTPChanges(bool v) { changes_ = v; }
    const std::string& FTPHost() const { return host_; }
    void SetFTPHost(const std::string& v) { host_ = v; }
    bool FTPLogging() const { return logging_; }
    void SetFTPLogging(bool v) { logging_ = v; }
    const std::string& FTPPassword() const { return password_; }
    void SetFTPPassword(const std::string& v) { password_ = v; }
    int FTPPort() const { return port_; }
    void SetFTPPort(int v) { port_ = v; }
    const std::string& FTPProxyHost() const { return proxyHost_; }
    void SetFTPProxyHost(const std::string& v) { proxyHost_ = v; }
    const std::string& FTPProxyPassword() const { return proxyPassword_; }
    void SetFTPProxyPassword(const std::string& v) { proxyPassword_ = v; }
    int FTPProxyPort() const { return proxyPort_; }
    void SetFTPProxyPort(int v) { proxyPort_ = v; }
    const std::string& FTPProxyUserName() const { return proxyUser_; }
    void SetFTPProxyUserName(const std::string& v) { proxyUser_ = v; }
    const std::string& FTPTarget() const { return target_; }
    void SetFTPTarget(const std::string& v) { target_ = v; }
    const std::string& FTPUser() const { return user_; }
    void SetFTPUser(const std::string& v) { user_ = v; }
    bool FTPPassive() const { return passive_; }
    void SetFTPPassive(bool v) { passive_ = v; }

private:
    bool changes_ = true;
    std::string host_;
    bool logging_ = false;
    std::string password_;
    int port_ = 21;
    std::string proxyHost_, proxyPassword_;
    int proxyPort_ = 80;
    std::string proxyUser_, target_;
    std::string user_ = "Anonymous";
    bool passive_ = true;
};

class TFTPProfiles : public TXOMClassOf<TFTPProfile> {
public:
    VX_CLASS_INFO()
    TFTPProfiles(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TFTPProfile>(TFTPProfile::StaticClass(), std::move(name), flags, owner) {}
};

class TFTPProfileModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit TFTPProfileModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
    TFTPProfiles* Profiles = nullptr;
    void AfterConstruction() override;
};

// "user@host (port)".
std::string ProfileDisplayName(const TFTPProfile* profile);
// The first profile with exactly this host, port and user; nullptr for none.
TFTPProfile* FindProfile(const TFTPProfiles* profiles, const std::string& host, int port, const std::string& user);
// The profiles file in the settings folder.
std::string FTPProfilesFileName();

}  // namespace vx
