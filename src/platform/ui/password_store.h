#pragma once
// Passwords live in the desktop keyring (Secret Service through QtKeychain), never in files. Entries are
// keyed by kind, host, port and user. When no keyring answers, nothing is remembered: callers then ask
// each time.
#include <map>
#include <optional>
#include <string>

namespace vx {

class IPasswordStore {
public:
    virtual ~IPasswordStore() = default;
    // Whether a keyring answers at all (a missing entry is an answer).
    virtual bool Available() = 0;
    // Nothing when there is no entry or no keyring.
    virtual std::optional<std::string> Read(const std::string& key) = 0;
    virtual bool Write(const std::string& key, const std::string& password) = 0;
    // True also when there was no entry.
    virtual bool Remove(const std::string& key) = 0;
};

// "ftp" or "proxy", then host, port and user.
std::string PasswordKey(const std::string& kind, const std::string& host, int port, const std::string& user);

class TKeychainPasswordStore : public IPasswordStore {
public:
    bool Available() override;
    std::optional<std::string> Read(const std::string& key) override;
    bool Write(const std::string& key, const std::string& password) override;
    bool Remove(const std::string& key) override;

private:
    std::optional<bool> available_;
};

// For tests: entries in memory; with Available false it behaves as a desktop without a keyring.
class TMemoryPasswordStore : public IPasswordStore {
public:
    bool available = true;
    std::map<std::string, std::string> entries;
    bool Available() override { return available; }
    std::optional<std::string> Read(const std::string& key) override {
        const auto it = entries.find(key);
        if (!available || it == entries.end()) return std::nullopt;
        return it->second;
    }
    bool Write(const std::string& key, const std::string& password) override {
        if (!available) return false;
        entries[key] = password;
        return true;
    }
    bool Remove(const std::string& key) override {
        if (!available) return false;
        entries.erase(key);
        return true;
    }
};

// The installed store; the keyring when none was installed.
IPasswordStore& PasswordStore();
void SetPasswordStore(IPasswordStore* store);

}  // namespace vx
