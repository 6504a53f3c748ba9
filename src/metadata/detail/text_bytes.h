#pragma once
// Texts read from metadata bytes: interfaces carry UTF-8, files carry whatever the camera wrote.
#include <string>

#include "platform/rtl/text_encoding.h"

namespace vx::detail {

// Valid UTF-8 stays as it is; anything else is read as Windows-1252 (nothing is lost, NULs are kept).
inline std::string BytesToText(const std::string& bytes) {
    return IsValidUtf8(bytes) ? bytes : Windows1252ToUtf8(bytes);
}

}  // namespace vx::detail
