/*
 * Keeps a registry-like tree of keys and typed values in a text file that several programs may
 * share. Reading goes from the file through Parse into the cached tree, and Reload repeats it only
 * when the file's stamp differs from the one remembered. Writing goes through Update alone: under
 * a lock it reads the file afresh, lets the caller change a copy of the tree, and writes the
 * serialized copy back. Names compare without regard to case but keep the spelling they were first
 * stored with. Quoting and escaping keep each header and value on one line, which Parse depends
 * on.
 */
#include "framework/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/rtl/stream.h"

namespace vx {

namespace {

// A settings file is small; anything bigger than this is damage and only its start is read.
constexpr int64_t kMaxSettingsFileSize = 16 << 20;

// The result is for comparing only: invalid UTF-8 turns into replacement characters, so the
// original name can't be recovered from it.
std::string Fold(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded().toStdString();
}

// The plain comparison comes first, so identical names skip the two conversions through QString.
bool SameName(std::string_view a, std::string_view b) { return a == b || Fold(a) == Fold(b); }

// The cast matters where char is signed: without it the bytes of a non-ASCII UTF-8 character would
// be negative and count as control characters.
bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

// Empty parts are dropped, so "\A\\B\" gives A and B, and a path of backslashes alone gives
// nothing. The parts are views into path, so its text must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        // With no backslash left, end is path.size(), so start becomes one more than that and the
        // loop ends.
        start = end + 1;
    }
    return parts;
}

const char kHex[] = "0123456789ABCDEF";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Key path components: "%", "[", "]" and anything below space as %XX.
std::string EscapeKeyPath(std::string_view path) {
    // "a[1]" becomes "a%5B1%5D". Escaping "%" itself keeps a name that already contains "%5B" from
    // being decoded into a bracket on the next read.
    std::string out;
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127 || c == '%' || c == '[' || c == ']') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// A "%" without two hex digits after it stays as it is, so a hand-written "[100%]" still gives the
// key "100%".
std::string UnescapeKeyPath(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A line break inside a value would end its line for Parse, hence the escapes. Other control bytes
// become \x and two digits, byte 27 giving \x1B; bytes from 128 up pass unchanged, which leaves
// UTF-8 readable.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (b < 32 || b == 127) {
                    out += "\\x";
                    out += kHex[b >> 4];
                    out += kHex[b & 15];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Reads a quoted string at s[pos]; advances pos past the closing quote. False when malformed.
bool Unquote(std::string_view s, size_t& pos, std::string& out) {
    out.clear();
    if (pos >= s.size() || s[pos] != '"') return false;
    for (size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // The backslash was the last character, so there is nothing to escape and no closing quote
        // either.
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                if (i + 2 >= s.size() || HexDigit(s[i + 1]) < 0 || HexDigit(s[i + 2]) < 0) return false;
                out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
                i += 2;
                break;
            }
            // An unknown escape fails the whole string, and Parse then skips that line instead of
            // storing a guess.
            default: return false;
        }
    }
    return false;
}

// Null means the type has no tag of its own; Serialize then writes the tag kept in the value.
// These names must match the ones ParseData tests for.
const char* TypeTag(const TRegValue& v) {
    switch (v.DataType) {
        case TRegDataType::rdString: return "sz";
        case TRegDataType::rdExpandString: return "expand";
        case TRegDataType::rdInteger: return "dword";
        case TRegDataType::rdBinary: return "hex";
        case TRegDataType::rdMultiString: return "multi";
        case TRegDataType::rdUnknown: break;
    }
    return nullptr;
}

std::string SerializeData(const TRegValue& v) {
    std::string out;
    switch (v.DataType) {
        case TRegDataType::rdString:
        case TRegDataType::rdExpandString: return Quote(v.Text);
        case TRegDataType::rdInteger:
            // Takes four bits at a time from the top, always eight digits: 255 gives 000000FF.
            for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v.DWord >> shift) & 15];
            return out;
        case TRegDataType::rdBinary:
            for (size_t i = 0; i < v.Bytes.size(); ++i) {
                if (i) out += ',';
                out += kHex[v.Bytes[i] >> 4];
                out += kHex[v.Bytes[i] & 15];
            }
            return out;
        case TRegDataType::rdMultiString:
            for (size_t i = 0; i < v.Strings.size(); ++i) {
                if (i) out += ',';
                out += Quote(v.Strings[i]);
            }
            return out;
        // Text of an unknown type goes out exactly as ParseData took it in, so saving doesn't
        // damage types this code can't interpret.
        case TRegDataType::rdUnknown: return v.Text;
    }
    return out;
}

// On false, v may be partly filled and must be dropped, as Parse does.
bool ParseData(std::string_view tag, std::string_view data, TRegValue& v) {
    if (tag == "sz" || tag == "expand") {
        v.DataType = tag == "sz" ? TRegDataType::rdString : TRegDataType::rdExpandString;
        size_t pos = 0;
        // The closing quote has to be the last character; text after it makes the value malformed.
        return Unquote(data, pos, v.Text) && pos == data.size();
    }
    if (tag == "dword") {
        // Eight hex digits fill 32 bits exactly, so the limit keeps n from overflowing. Fewer
        // digits are accepted: "1F" is 31.
        if (data.empty() || data.size() > 8) return false;
        uint32_t n = 0;
        for (char c : data) {
            if (HexDigit(c) < 0) return false;
            n = n * 16 + static_cast<uint32_t>(HexDigit(c));
        }
        v.DataType = TRegDataType::rdInteger;
        v.DWord = n;
        return true;
    }
    if (tag == "hex") {
        v.DataType = TRegDataType::rdBinary;
        // Each byte takes three characters, two digits and a comma. For "0A,FF" the first pass
        // checks the comma at index 2, and the second starts at 3 and ends exactly at size 5,
        // where no comma is needed. Empty data gives an empty value.
        for (size_t i = 0; i < data.size(); i += 3) {
            if (i + 2 > data.size() || HexDigit(data[i]) < 0 || HexDigit(data[i + 1]) < 0) return false;
            if (i + 2 < data.size() && data[i + 2] != ',') return false;
            v.Bytes.push_back(static_cast<uint8_t>(HexDigit(data[i]) * 16 + HexDigit(data[i + 1])));
        }
        return true;
    }
    if (tag == "multi") {
        v.DataType = TRegDataType::rdMultiString;
        size_t pos = 0;
        // Empty data means a list with no strings, while a pair of quotes with nothing between
        // them means a list holding one empty string. Commas inside a string do no harm, as
        // Unquote moves pos past the whole string first.
        while (pos < data.size()) {
            std::string piece;
            if (!Unquote(data, pos, piece)) return false;
            v.Strings.push_back(std::move(piece));
            if (pos < data.size() && data[pos++] != ',') return false;
        }
        return true;
    }
    v.DataType = TRegDataType::rdUnknown;
    v.TypeTag = std::string(tag);
    v.Text = std::string(data);
    return true;
}

// A colon isn't allowed in a tag, since the first colon after "=" ends it. Parentheses are, so a
// tag such as "hex(7)" is accepted and kept as an unknown type.
bool IsTypeTag(std::string_view tag) {
    return !tag.empty() && tag.size() <= 32 && std::all_of(tag.begin(), tag.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '(' || c == ')';
    });
}

}  // namespace

// Fills only the field that goes with the DataType; SerializeData picks the field to write by that
// type.
TRegValue TRegValue::String(std::string name, std::string text) {
    TRegValue v;
    v.Name = std::move(name);
    v.DataType = TRegDataType::rdString;
    v.Text = std::move(text);
    return v;
}

TRegValue TRegValue::Integer(std::string name, uint32_t value) {
    TRegValue v;
    v.Name = std::move(name);
    v.DataType = TRegDataType::rdInteger;
    v.DWord = value;
    return v;
}

TRegValue TRegValue::Binary(std::string name, std::vector<uint8_t> bytes) {
    TRegValue v;
    v.Name = std::move(name);
    v.DataType = TRegDataType::rdBinary;
    v.Bytes = std::move(bytes);
    return v;
}

// The pointer leads into Values, so adding or deleting values can make it invalid.
const TRegValue* TRegKey::FindValue(std::string_view name) const {
    for (const auto& v : Values)
        if (SameName(v.Name, name)) return &v;
    return nullptr;
}

void TRegKey::SetValue(TRegValue value) {
    for (auto& v : Values) {
        if (SameName(v.Name, value.Name)) {
            // An existing value keeps its place and spelling: setting "WIDTH" where "Width" is
            // stored changes the data, and the name stays "Width".
            value.Name = v.Name;
            v = std::move(value);
            return;
        }
    }
    Values.push_back(std::move(value));
}

bool TRegKey::DeleteValue(std::string_view name) {
    for (auto it = Values.begin(); it != Values.end(); ++it) {
        if (SameName(it->Name, name)) {
            Values.erase(it);
            return true;
        }
    }
    return false;
}

// An empty value name is valid, unlike an empty key path.
bool IsValidValueName(std::string_view name) { return !HasControl(name); }

bool IsValidKeyPath(std::string_view path) { return !HasControl(path) && !SplitPath(path).empty(); }

std::string NormalizeKeyPath(std::string_view path) {
    std::string out;
    for (auto part : SplitPath(path)) {
        if (!out.empty()) out += '\\';
        out += part;
    }
    return out;
}

TRegKey* TSettingsTree::FindMutable(std::string_view path) {
    const std::string folded = Fold(NormalizeKeyPath(path));
    for (auto& key : keys_)
        if (Fold(key.Path) == folded) return &key;
    return nullptr;
}

const TRegKey* TSettingsTree::FindKey(std::string_view path) const {
    return const_cast<TSettingsTree*>(this)->FindMutable(path);
}

// Adds the missing parents too: A\B\C in an empty tree creates A, then A\B, then A\B\C. The check
// comes before the loop, so an invalid path throws without adding anything. The reference leads
// into keys_ and may not survive a later creation or deletion.
TRegKey& TSettingsTree::CreateKey(std::string_view path) {
    const auto parts = SplitPath(path);
    if (parts.empty() || HasControl(path)) throw ERegistryException("Invalid registry key name");
    // Each level keeps the spelling of the key that already exists at that level.
    std::string spelled;
    TRegKey* key = nullptr;
    for (auto part : parts) {
        std::string candidate = spelled.empty() ? std::string(part) : spelled + "\\" + std::string(part);
        key = FindMutable(candidate);
        if (!key) {
            keys_.push_back(TRegKey{candidate, {}});
            key = &keys_.back();
        }
        spelled = key->Path;
    }
    return *key;
}

bool TSettingsTree::DeleteKey(std::string_view path) {
    const std::string folded = Fold(NormalizeKeyPath(path));
    if (folded.empty()) return false;
    const auto before = keys_.size();
    std::erase_if(keys_, [&](const TRegKey& key) {
        const std::string k = Fold(key.Path);
        // Subkeys go along with their key. The backslash test keeps neighbours that merely share a
        // prefix: deleting "A" removes "A\B" but not "AB".
        return k == folded || (k.size() > folded.size() && k.compare(0, folded.size(), folded) == 0 &&
                               k[folded.size()] == '\\');
    });
    return keys_.size() != before;
}

std::string TSettingsTree::Serialize() const {
    std::string out = "; Vendrix settings. Values: sz:\"text\", expand:\"text\", dword:hex, hex:bytes, multi:\"a\",\"b\"\n";
    for (const auto& key : keys_) {
        out += "\n[" + EscapeKeyPath(key.Path) + "]\n";
        for (const auto& v : key.Values) {
            const char* tag = TypeTag(v);
            out += Quote(v.Name) + "=" + (tag ? std::string(tag) : v.TypeTag) + ":" + SerializeData(v) + "\n";
        }
    }
    return out;
}

// Doesn't reject a damaged file: a line that can't be read is skipped and the rest still counts.
// Comments and skipped lines don't enter the tree, so the next Update writes the file without
// them.
TSettingsTree TSettingsTree::Parse(std::string_view text) {
    TSettingsTree tree;
    TRegKey* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // Cleared before the header is checked, so values below a broken header are skipped
            // rather than added to the key above it.
            current = nullptr;
            if (line.back() != ']') continue;
            const std::string path = UnescapeKeyPath(line.substr(1, line.size() - 2));
            // The check runs on the unescaped path, because %0A could have produced a control
            // character, and CreateKey would throw on it.
            if (IsValidKeyPath(path)) current = &tree.CreateKey(path);
            continue;
        }
        if (!current) continue;
        TRegValue v;
        size_t pos = 0;
        if (!Unquote(line, pos, v.Name) || HasControl(v.Name) || pos >= line.size() || line[pos] != '=') continue;
        // The search starts after the name, and the first colon ends the tag, so colons in the
        // data are harmless: "a"=sz:"x:y" has the tag sz.
        const size_t colon = line.find(':', pos + 1);
        if (colon == std::string_view::npos) continue;
        const std::string_view tag = line.substr(pos + 1, colon - pos - 1);
        if (!IsTypeTag(tag) || !ParseData(tag, line.substr(colon + 1), v)) continue;
        // A key holds each name once; a repeated name in a hand-edited file keeps the last value.
        current->SetValue(std::move(v));
    }
    return tree;
}

std::string VendrixConfigFolder() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative path is ignored, and the folder under HOME is used instead, or the one under /tmp
    // when HOME is unset or empty.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : "/tmp") + "/.config";
    }
    return base + "/Vendrix";
}

std::string DefaultSettingsFileName() { return VendrixConfigFolder() + "/settings.conf"; }

TSettingsFile::TSettingsFile(std::string fileName) : fileName_(std::move(fileName)) {}

// Device and inode reveal a file that was replaced by another one; size and time reveal one that
// was edited in place.
bool TSettingsFile::ReadStamp(Stamp& stamp) const {
    struct stat st {};
    if (::stat(fileName_.c_str(), &st) != 0) return false;
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtime = st.st_mtim;
    return true;
}

void TSettingsFile::Reload() {
    Stamp now;
    if (!ReadStamp(now)) {
        // A missing file counts as an empty tree, not as an error, so a first Update can start
        // from nothing.
        tree_ = TSettingsTree();
        stamp_ = Stamp();
        loaded_ = true;
        return;
    }
    if (loaded_ && now == stamp_) return;
    std::string text;
    try {
        TFileStream file(fileName_, FileMode::OpenRead);
        const int64_t size = std::min<int64_t>(file.Size(), kMaxSettingsFileSize);
        text.resize(static_cast<size_t>(size));
        // Read may deliver fewer bytes than asked for; the second resize trims the text to what
        // arrived, and a negative count becomes zero.
        text.resize(static_cast<size_t>(std::max<int64_t>(0, file.Read(text.data(), size))));
    } catch (const Exception&) {
        text.clear();  // unreadable: no keys
    }
    tree_ = TSettingsTree::Parse(text);
    // This stamp was taken before the read. If another program writes in between, the file no
    // longer matches it and the next Reload reads again.
    stamp_ = now;
    loaded_ = true;
}

// The reference is to the cached tree, which a later Snapshot or Update can replace, so pointers
// to its keys shouldn't be kept across those calls.
const TSettingsTree& TSettingsFile::Snapshot() {
    Reload();
    return tree_;
}

// The change runs while the lock is held and must not call Update for the same file: flock treats
// the second open as another holder, and the wait would never end. Exceptions, including those
// from change, don't reach the caller but give false.
bool TSettingsFile::Update(const std::function<void(TSettingsTree&)>& change) {
    const std::filesystem::path folder = std::filesystem::path(fileName_).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return false;
        // Only a folder created here gets owner-only access; one that already exists keeps its
        // permissions. A failure at this step doesn't stop the update.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    }
    // The lock sits on a file of its own, so it works before the settings file exists and doesn't
    // depend on that file staying the same inode. It binds only programs that take the same lock.
    const std::string lockName = fileName_ + ".lock";
    const int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return false;
    int rc;
    do {
        // A signal can interrupt the wait; only then is it tried again.
        rc = ::flock(lockFd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    bool ok = false;
    if (rc == 0) {
        loaded_ = false;  // what another program wrote since our last look must not be lost
        try {
            Reload();
            // Works on a copy, so a change that throws halfway leaves the cached tree without its
            // partial edits.
            TSettingsTree changed = tree_;
            change(changed);
            const std::string text = changed.Serialize();
            WriteFileAtomic(fileName_, text.data(), text.size());
            tree_ = std::move(changed);
            // Remembers the stamp of the file just written, so the next Snapshot needn't read it
            // back. If the stamp can't be read, the cache counts as not loaded and the result is
            // false, although the write itself was done.
            ok = ReadStamp(stamp_);
            loaded_ = ok;
        } catch (...) {
            loaded_ = false;
        }
        ::flock(lockFd, LOCK_UN);
    }
    ::close(lockFd);
    return ok;
}

}  // namespace vx
