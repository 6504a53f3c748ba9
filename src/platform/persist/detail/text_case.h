#pragma once
// ASCII case folding for identifiers (property, class and enumeration names are ASCII).
#include <string>

namespace vx::detail {

inline char UpperAsciiChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperAscii(std::string s) {
    for (char& c : s) c = UpperAsciiChar(c);
    return s;
}

inline bool SameTextAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
    return true;
}

}  // namespace vx::detail
