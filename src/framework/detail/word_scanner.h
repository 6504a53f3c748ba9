#pragma once
// The scan behind TWordParser, on code points: skipped characters, nested ignored blocks (multi-character
// markers, compared without regard to case), search blocks (single characters, exact) and separators.
#include <string>
#include <vector>

namespace vx::detail {

struct TBlockMarks {
    std::u32string Start;
    std::u32string End;
};

struct TWordScanRules {
    std::vector<std::u32string> Separators;  // entries of one character take part; compared ignoring case
    std::vector<std::u32string> SkipChars;
    std::vector<TBlockMarks> Ignores;
    std::vector<TBlockMarks> SearchBlocks;
};

std::vector<std::string> ScanWords(const std::string& text, const TWordScanRules& rules);

}  // namespace vx::detail
