#pragma once
// File-name parts with the platform's rules, for "/" paths. The extension is the part from the last "."
// of the last component (".bashrc" is all extension, "a." has "."); callers compare extensions upper-cased.
#include <string>
#include <string_view>

namespace vx {

std::string ExtractFileExt(std::string_view path);   // "/a/b.c.JPG" -> ".JPG"; "/a.d/b" -> ""
std::string ExtractFileName(std::string_view path);  // "/a/b.jpg" -> "b.jpg"
std::string ExtractFilePath(std::string_view path);  // "/a/b.jpg" -> "/a/"; "b.jpg" -> ""
std::string ExtractFileDir(std::string_view path);   // "/a/b.jpg" -> "/a"; "/b.jpg" -> "/"
// Replaces the extension, or appends one; an empty extension removes it.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);  // "/" stays "/"
// The destination relative to the folder of the base (a file name: "/a/b/" and "/a/b/x" have the folder
// "/a/b/"), with ".." steps where it leaves that folder; folder names compare exactly. An empty base, or a
// base and destination of which only one is absolute, gives the destination whole.
std::string ExtractRelativePath(std::string_view baseName, std::string_view destName, char delimiter = '/');

// Whether a regular file (not a folder) exists; a folder exists. Errors count as "no".
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace vx
