#pragma once
// The per-user settings file that stands in for the registry: a tree of keys addressed by backslash paths
// ("Software\Sondrel\QVB\Raw\.NEF"), each holding typed, named values. Key and value names compare without
// regard to case and keep the spelling they were first stored with.
//
// The file lives in $XDG_CONFIG_HOME/Vendrix/ and is rewritten atomically. Two running programs may write at
// once: every change takes an exclusive lock on a companion lock file, re-reads the file, applies itself to
// what is on disk and renames the new file over the old one, so neither program's write is lost.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exception.h"

namespace vx {

// The registry's error, raised for a binary value of the wrong length.
VX_DECLARE_EXCEPTION(ERegistryException, Exception);

enum class TRegDataType { rdString, rdExpandString, rdInteger, rdBinary, rdMultiString, rdUnknown };

struct TRegValue {
    std::string Name;
    TRegDataType DataType = TRegDataType::rdString;
    std::string Text;                  // string and expandable string; the raw data of an unknown type
    uint32_t DWord = 0;                // integer (a DWORD)
    std::vector<uint8_t> Bytes;        // binary
    std::vector<std::string> Strings;  // multi-string
    std::string TypeTag;               // the type name of an unknown type, kept so a rewrite preserves it

    static TRegValue String(std::string name, std::string text);
    static TRegValue Integer(std::string name, uint32_t value);
    static TRegValue Binary(std::string name, std::vector<uint8_t> bytes);
};

struct TRegKey {
    std::string Path;  // components joined by "\", spelled as first stored
    std::vector<TRegValue> Values;

    const TRegValue* FindValue(std::string_view name) const;
    void SetValue(TRegValue value);  // replaces a value of the same name (keeping its spelling) or appends
    bool DeleteValue(std::string_view name);
};

// Key and value names: no control characters; key path components also no "\" and not empty.
bool IsValidValueName(std::string_view name);
bool IsValidKeyPath(std::string_view path);
// Removes empty components ("\Software\\X\" -> "Software\X").
std::string NormalizeKeyPath(std::string_view path);

class TSettingsTree {
public:
    const TRegKey* FindKey(std::string_view path) const;
    // Creates the key and every missing parent; returns the key. The path must be valid.
    TRegKey& CreateKey(std::string_view path);
    bool DeleteKey(std::string_view path);  // the key and all its sub-keys
    const std::vector<TRegKey>& Keys() const { return keys_; }

    std::string Serialize() const;
    // Reads as much of the text as makes sense: damaged lines are skipped, never an error.
    static TSettingsTree Parse(std::string_view text);

private:
    TRegKey* FindMutable(std::string_view path);
    std::vector<TRegKey> keys_;
};

// $XDG_CONFIG_HOME/Vendrix/settings.conf, or ~/.config/Vendrix/settings.conf when the variable is unset,
// empty or not an absolute path.
std::string DefaultSettingsFileName();
std::string VendrixConfigFolder();

class TSettingsFile {
public:
    explicit TSettingsFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }
    // The content as it is on disk now (re-read only when the file changed since the last look).
    const TSettingsTree& Snapshot();
    // Lock, re-read, change, write atomically, unlock. False when the folder, the lock or the write failed;
    // the file is then as it was.
    bool Update(const std::function<void(TSettingsTree&)>& change);

private:
    struct Stamp {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = -1;
        timespec mtime{};
        bool operator==(const Stamp& o) const {
            return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
                   mtime.tv_nsec == o.mtime.tv_nsec;
        }
    };
    bool ReadStamp(Stamp& stamp) const;
    void Reload();

    std::string fileName_;
    TSettingsTree tree_;
    Stamp stamp_;
    bool loaded_ = false;
};

}  // namespace vx
