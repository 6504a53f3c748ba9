#include "platform/rtl/file_names.h"

#include <filesystem>
#include <system_error>

namespace vx {

namespace {

size_t NameStart(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

size_t ExtStart(std::string_view path) {
    const size_t dot = path.rfind('.');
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

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace vx
