#pragma once
// Text as lines the way a string list holds it: split at CR LF, LF or CR; joined with CR LF after each line.
#include <string>
#include <vector>

namespace vx::detail {

std::vector<std::string> SplitTextLines(const std::string& text);
std::string JoinTextLines(const std::vector<std::string>& lines);

}  // namespace vx::detail
