#pragma once
// String helpers of the common functions. Lengths count characters (code points of the UTF-8 text).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/string_list.h"

namespace vx {

// A new GUID in the 38-character braced form with upper-case digits: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string NewGuidString();

// Every occurrence of oldText, scanned from the left without overlap and with regard to case.
std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText);

// Bytes 32 to 127 except "%" are kept; every other byte becomes %XX (upper-case hexadecimal).
std::string UrlEncode(std::string_view text);

// Adds the character at the end (or the start) until the text has the length; a longer text is unchanged.
std::string PadString(const std::string& text, char32_t character, int length, bool atEnd);

// The text unchanged when it has at most max(length, 1) characters; else its first (or last) that many
// characters with the marker after (or before) them.
std::string ShortenString(const std::string& text, int length, bool keepStart, const std::string& marker);

// Appends each piece before a separator, then a non-empty rest; returns the number of pieces added.
// An empty separator adds the whole text.
int SplitString(std::string_view text, std::string_view separator, TStringList& list);

// For each search text in order, every occurrence ignoring case replaced by the replacement of the same
// index, or removed when there is none. Nothing happens when either list is missing.
std::string ReplaceByLists(const std::string& text, const TStringList* searchTexts, const TStringList* replacements);

// Decimal: digits, the process's decimal separator and "-" (a first "-" only at the start); hexadecimal:
// digits and A to F. Blanks around are ignored; "" and "-" are not numbers.
bool IsNumber(const std::string& text, bool hexadecimal);

// Unit 0 chooses GB, MB, KB or bytes by size; 1 bytes, 2 KB, 3 MB, 4 GB. "#,##0.#" with the unit's name.
std::string FormatByteSize(int unit, bool showUnit, int64_t byteCount);

// Number of characters (code points) of a UTF-8 text.
size_t CodePointCount(std::string_view text);

// Bytes in use by the allocator, for a rough measure of memory use around an operation.
class THeapStatus {
public:
    void mark();
    int64_t getB() const;
    int64_t getKb() const;
    int64_t getMb() const;

private:
    int64_t marked_ = 0;
};

}  // namespace vx
