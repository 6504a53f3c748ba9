#pragma once
// String helpers of the common functions. Lengths count characters (code points of the UTF-8 text).
#include <cstdint>
#include <string>
#include <string_view>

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
