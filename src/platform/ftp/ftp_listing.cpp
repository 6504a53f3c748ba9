/*
 * Turns the text of FTP directory replies into entries, names and a folder path, without touching
 * the connection. ParseListing cuts the text into lines and gives each to ParseListLine, which
 * splits off a fixed number of columns with Words, so that blanks inside a file name survive, and
 * leaves the final check of the name to Accept. ParseNameList shares the line cutting but has its
 * own filter. Listing lines that fit no known form are dropped without an error.
 */
#include "platform/ftp/ftp_listing.h"

#include <cctype>

namespace vx {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits off `count` blank-separated words; `rest` is what follows the blanks after the last one.
bool Words(std::string_view line, size_t count, std::vector<std::string_view>& words, std::string_view& rest) {
    size_t i = 0;
    words.clear();
    while (words.size() < count) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) return false;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        words.push_back(line.substr(start, i - start));
    }
    while (i < line.size() && IsBlank(line[i])) ++i;
    rest = line.substr(i);
    // A line that ends right after the counted words has no name left, so it counts as a mismatch.
    return !rest.empty();
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Trims before it tests, so a name made of blanks, or ".." with a blank behind it, is refused too.
std::optional<TFtpListEntry> Accept(std::string name, TFtpEntryKind kind) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
    return TFtpListEntry{std::move(name), kind};
}

}  // namespace

std::optional<TFtpListEntry> ParseListLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.size() < 2) return std::nullopt;
    std::vector<std::string_view> w;
    std::string_view rest;
    const char type = line[0];
    // The numeric size column tells the two forms apart. In "-rw-r--r-- 1 owner 4096 Jan 1 12:00
    // my file" the fifth word is "Jan", so the split into eight is given up before "my" is lost,
    // and the split into seven finds 4096 as the fourth word.
    if ((type == 'd' || type == 'l' || type == '-') && line.size() >= 10) {
        // drwxr-xr-x 2 owner group 4096 Jan  1 12:00 name
        if (!Words(line, 8, w, rest) || !AllDigits(w[4])) {
            // some servers leave out the group
            if (!Words(line, 7, w, rest) || !AllDigits(w[3])) return std::nullopt;
        }
        std::string name(rest);
        TFtpEntryKind kind = type == 'd'   ? TFtpEntryKind::Folder
                             : type == 'l' ? TFtpEntryKind::Link
                                           : TFtpEntryKind::File;
        if (kind == TFtpEntryKind::Link) {
            const size_t arrow = name.find(" -> ");
            if (arrow != std::string::npos) name.resize(arrow);
        }
        return Accept(std::move(name), kind);
    }
    // 01-31-24  12:00PM       <DIR>          name    or    01-31-24  12:00PM     1234 name
    if (std::isdigit(static_cast<unsigned char>(type)) && Words(line, 3, w, rest) &&
        w[0].find('-') != std::string_view::npos) {
        if (w[2] == "<DIR>") return Accept(std::string(rest), TFtpEntryKind::Folder);
        if (AllDigits(w[2])) return Accept(std::string(rest), TFtpEntryKind::File);
    }
    return std::nullopt;
}

namespace {
template <class F>
void EachLine(std::string_view text, F f) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end still counts: "a\r\nb" gives "a" and "b".
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
        start = end + 1;
    }
}
}  // namespace

std::vector<TFtpListEntry> ParseListing(std::string_view text) {
    std::vector<TFtpListEntry> out;
    EachLine(text, [&](std::string_view line) {
        if (auto e = ParseListLine(line)) out.push_back(std::move(*e));
    });
    return out;
}

std::vector<std::string> ParseNameList(std::string_view text) {
    std::vector<std::string> out;
    EachLine(text, [&](std::string_view line) {
        const size_t slash = line.rfind('/');
        // "/pub/a.txt" becomes "a.txt"; "/pub/" becomes empty and is dropped by the next test.
        if (slash != std::string_view::npos) line = line.substr(slash + 1);
        if (line.empty() || line == "." || line == "..") return;
        out.emplace_back(line);
    });
    return out;
}

std::optional<std::string> ParseWorkingFolderReply(std::string_view reply) {
    const size_t open = reply.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    std::string path;
    for (size_t i = open + 1; i < reply.size(); ++i) {
        if (reply[i] != '"') {
            path += reply[i];
            continue;
        }
        // A doubled quote stands for one quote in the path, a single one closes it. In "/a ""b"""
        // the last three quotes are therefore one quote of the path and the closing one.
        if (i + 1 < reply.size() && reply[i + 1] == '"') {
            path += '"';
            ++i;
            continue;
        }
        return path;
    }
    return std::nullopt;  // unclosed
}

}  // namespace vx
