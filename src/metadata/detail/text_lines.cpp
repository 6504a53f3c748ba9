/*
 * Splits text at line breaks and joins lines again with CR LF, so a round trip evens out mixed
 * breaks and closes the last line.
 */
#include "metadata/detail/text_lines.h"

namespace vx::detail {

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // A final break adds no empty line: "a\n" gives one line, while "a\n\nb" keeps its empty
    // middle one.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

}  // namespace vx::detail
