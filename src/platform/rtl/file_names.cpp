/*
 * Cuts and rebuilds "/" paths purely as text; only FileExists and DirectoryExists look at the
 * disk. NameStart and ExtStart find the cut points, and the Extract and Change functions slice
 * there, so path plus name gives back the input. ExtractRelativePath works apart from them,
 * comparing folder lists split at its own delimiter.
 */
#include "platform/rtl/file_names.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace vx {

namespace {

size_t NameStart(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

size_t ExtStart(std::string_view path) {
    const size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: in "/a.d/b" it is at 2 and the name starts at 5,
    // so the extension is empty and starts at the end.
    if (dot == std::string_view::npos || dot < NameStart(path)) return path.size();
    return dot;
}

}  // namespace

std::string ExtractFileExt(std::string_view path) {
    return std::string(path.substr(ExtStart(path)));
}
std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(NameStart(path)));
}
std::string ExtractFilePath(std::string_view path) {
    return std::string(path.substr(0, NameStart(path)));
}

std::string ExtractFileDir(std::string_view path) {
    const size_t start = NameStart(path);
    if (start == 0) return "";
    // The root keeps its slash, since cutting it would leave an empty folder.
    if (start == 1) return "/";
    return std::string(path.substr(0, start - 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    return std::string(path.substr(0, ExtStart(path))) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

namespace {
std::vector<std::string_view> FolderNames(std::string_view folder, char delimiter) {
    std::vector<std::string_view> names;
    size_t start = 0;
    for (size_t i = 0; i < folder.size(); ++i)
        if (folder[i] == delimiter) {
            // The leading delimiter of an absolute path yields an empty first name: "/a/b" gives
            // "" and "a".
            names.push_back(folder.substr(start, i - start));
            start = i + 1;
        }
    return names;  // the part after the last delimiter is the file name, not a folder
}
}  // namespace

std::string ExtractRelativePath(std::string_view baseName, std::string_view destName, char delimiter) {
    if (baseName.empty()) return std::string(destName);
    const bool baseAbsolute = baseName.front() == delimiter;
    const bool destAbsolute = !destName.empty() && destName.front() == delimiter;
    // No ".." steps lead from a relative path to an absolute one or back.
    if (baseAbsolute != destAbsolute) return std::string(destName);
    const size_t destSlash = destName.rfind(delimiter);
    const std::string_view destFile = destSlash == std::string_view::npos ? destName : destName.substr(destSlash + 1);
    const std::vector<std::string_view> base = FolderNames(baseName, delimiter);
    const std::vector<std::string_view> dest = FolderNames(destName, delimiter);
    size_t common = 0;
    while (common < base.size() && common < dest.size() && base[common] == dest[common]) ++common;
    std::string out;
    // Each base folder beyond the shared ones costs one step up: from "/a/b/x" to "/a/c/y" two
    // names match, which gives "../c/y".
    for (size_t i = common; i < base.size(); ++i) (out += "..") += delimiter;
    for (size_t i = common; i < dest.size(); ++i) (out += dest[i]) += delimiter;
    return out + std::string(destFile);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // With the error code passed in, a failed lookup reads as false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace vx
