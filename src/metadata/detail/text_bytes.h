#pragma once
// Texts read from metadata bytes: interfaces carry UTF-8, files carry whatever the camera wrote.
#include <string>

namespace vx::detail {

bool IsValidUtf8(const std::string& bytes);
// Valid UTF-8 stays as it is; anything else is read as Latin-1, byte by byte.
std::string BytesToText(const std::string& bytes);

}  // namespace vx::detail
