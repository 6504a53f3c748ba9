#pragma once
// Server texts the FTP client reads: lines of a detailed listing (Unix and DOS forms) and the folder named
// by a 257 reply.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class TFtpEntryKind { File, Folder, Link };

struct TFtpListEntry {
    std::string Name;
    TFtpEntryKind Kind = TFtpEntryKind::File;
};

// One line of a LIST reply; nothing for a line of another form (a "total" line), for "." and "..", and for
// a name holding "/" (it could not be a plain name inside the folder). A link "name -> target" gives name.
std::optional<TFtpListEntry> ParseListLine(std::string_view line);
// Every entry of a LIST reply, lines ending in CR LF or LF.
std::vector<TFtpListEntry> ParseListing(std::string_view text);
// Names of an NLST reply, each cut after its last "/" ("." and ".." and empty names are left out).
std::vector<std::string> ParseNameList(std::string_view text);
// The quoted path of a reply such as: 257 "/a ""b""" is the current folder. Nothing when there is none.
std::optional<std::string> ParseWorkingFolderReply(std::string_view reply);

}  // namespace vx
