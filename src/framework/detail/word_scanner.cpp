/*
 * Splits a text into words in one pass over its code points. Each character meets the skip list,
 * the ignored blocks, the search blocks and the separators in that order, and a stage that
 * consumes it hides it from the later ones. Both kinds of block keep a state and a nesting depth
 * between characters, and the end of a search block also ends the current word. A word still open
 * at the end of the text is added as well.
 */
#include "framework/detail/word_scanner.h"

#include <QChar>
#include <QString>
#include <algorithm>

namespace vx::detail {

namespace {

// JustEnded marks the closing character of a block; the next character that gets as far as the
// block test starts again from None.
enum class BlockState { None, Inside, JustEnded };

char32_t Fold(char32_t c) { return QChar::toCaseFolded(c); }

bool InCharList(const std::vector<std::u32string>& list, char32_t c) {
    const char32_t f = Fold(c);
    return std::any_of(list.begin(), list.end(), [&](const std::u32string& e) { return e.size() == 1 && Fold(e[0]) == f; });
}

// Whether the marker stands at position i, ignoring case. An empty marker never matches.
bool MarkerAt(const std::u32string& text, size_t i, const std::u32string& marker) {
    if (marker.empty() || i + marker.size() > text.size()) return false;
    for (size_t k = 0; k < marker.size(); ++k)
        if (Fold(text[i + k]) != Fold(marker[k])) return false;
    return true;
}

}  // namespace

std::vector<std::string> ScanWords(const std::string& utf8, const TWordScanRules& rules) {
    const std::u32string text = QString::fromStdString(utf8).toStdU32String();
    std::vector<std::string> words;
    std::u32string word;
    bool inWord = false;
    BlockState ignoreState = BlockState::None, searchState = BlockState::None;
    const TBlockMarks* ignore = nullptr;
    const TBlockMarks* search = nullptr;
    int ignoreDepth = 0, searchDepth = 0;
    auto addWord = [&] {
        words.push_back(QString::fromStdU32String(word).toStdString());
        word.clear();
        inWord = false;
    };

    size_t i = 0;
    while (i < text.size()) {
        const char32_t c = text[i];
        // Skipped characters vanish without ending a word: with "-" in the list, "ab-cd" gives
        // "abcd".
        if (InCharList(rules.SkipChars, c)) {
            ++i;
            continue;
        }
        if (ignoreState != BlockState::Inside) {
            ignoreState = BlockState::None;
            for (const auto& block : rules.Ignores) {
                // The first matching entry wins, so the order of the list matters when one start
                // marker begins with another.
                if (MarkerAt(text, i, block.Start)) {
                    ignore = &block;
                    ignoreState = BlockState::Inside;
                    ignoreDepth = 0;
                    i += block.Start.size();
                    break;
                }
            }
            // The word in progress stays open across an ignored block: with braces as marks,
            // "ab{x}cd" gives "abcd".
            if (ignoreState == BlockState::Inside) continue;
        } else {
            if (MarkerAt(text, i, ignore->Start)) {
                ++ignoreDepth;
                i += ignore->Start.size();
            } else if (MarkerAt(text, i, ignore->End)) {
                // Depth 0 is the outermost block, so it closes at -1. In "{a{b}c}" the depth runs
                // 0, 1, 0, -1.
                if (--ignoreDepth == -1) ignoreState = BlockState::JustEnded;
                i += ignore->End.size();
            } else {
                ++i;
            }
            continue;
        }

        if (!rules.SearchBlocks.empty()) {
            if (searchState != BlockState::Inside) {
                searchState = BlockState::None;
                for (const auto& block : rules.SearchBlocks) {
                    if (!block.Start.empty() && block.Start[0] == c) {
                        search = &block;
                        searchState = BlockState::Inside;
                        searchDepth = 0;
                        break;
                    }
                }
            } else if (!search->End.empty() && c == search->End[0]) {
                // The end mark is tested before the start mark, so a block with equal marks, such
                // as quotation marks, closes at the second one.
                if (--searchDepth == -1) searchState = BlockState::JustEnded;
            } else if (c == search->Start[0]) {
                ++searchDepth;
            }
            // When search blocks are given, characters outside them are passed over.
            if (searchState == BlockState::None) {
                ++i;
                continue;
            }
        }

        const bool separator = InCharList(rules.Separators, c);
        if (!inWord) {
            if (!separator) {
                word = c;
                inWord = true;
            }
        } else if (!separator && searchState != BlockState::JustEnded) {
            word += c;
        } else {
            // The closing mark belongs to the word, while a plain separator is dropped. With round
            // brackets and a blank as separator, "x(ab c)y" gives "(ab" and "c)".
            if (searchState == BlockState::JustEnded) word += c;
            addWord();
        }
        ++i;
    }
    if (inWord) addWord();
    return words;
}

}  // namespace vx::detail
