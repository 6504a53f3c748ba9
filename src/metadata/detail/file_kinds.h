#pragma once
// Small name tests shared by the document's readers and writers.
#include <filesystem>
#include <string>

#include "platform/rtl/sysutils.h"

namespace vx::detail {

// The first five letters of a camera make, upper-cased: what chooses a maker-note variant and table.
inline std::string MakePrefix(const std::string& make) {
    return UpperCase(make.substr(0, 5));
}

// A file's extension with its dot, upper-cased (".JPG").
inline std::string UpperExtension(const std::string& fileName) {
    return UpperCase(std::filesystem::path(fileName).extension().string());
}

}  // namespace vx::detail
