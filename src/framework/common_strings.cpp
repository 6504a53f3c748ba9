/*
 * Makes identifiers, edits and encodes UTF-8 text, tests and formats numbers, and measures
 * allocator use. Functions that count characters convert to code points and back, while replacing,
 * splitting and URL encoding work on the bytes directly. Several functions hold the common lock,
 * which is recursive, so a caller that already holds it can use them. The identifier generator
 * belongs to its thread and needs no lock. A heap measurement starts with a mark, which the
 * getters subtract from the current figure.
 */
#include "framework/common_strings.h"

#include <malloc.h>

#include <QString>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>

#include "framework/common_lock.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

std::u32string ToU32(const std::string& s) {
    return QString::fromStdString(s).toStdU32String();
}
std::string FromU32(const std::u32string& s) {
    return QString::fromStdU32String(s).toStdString();
}

int64_t AllocatedBytes() {
    // Large blocks are mapped outside the arenas and counted separately, so both figures are
    // added. They cover the whole process, including what other threads allocate meanwhile.
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

}  // namespace

std::string NewGuidString() {
    // A version-4 UUID from a per-thread generator seeded once from the system, formatted here: a system
    // call and a QUuid text per identity made the object model slow wherever many objects are made at once
    // (a packet copies hundreds of parameters, each with its lists). Identities are no secrets.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    const uint64_t words[2] = {generator(), generator()};
    uint8_t bytes[16];
    std::memcpy(bytes, words, sizeof bytes);
    // The high half of byte 6 becomes the version digit 4: 0xAB turns into 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    // The top two bits become 10, the variant mark, so this digit is 8, 9, A or B: 0xFF turns into
    // 0xBF.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "{";
    out.reserve(38);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    out += '}';
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText) {
    std::lock_guard guard(CommonLock());
    // An empty search text would match at the same position again and again, and the loop would
    // not end.
    if (oldText.empty()) return std::string(text);
    std::string out;
    size_t start = 0;
    // The scan resumes behind the match in the source, so inserted text is not searched again:
    // "aa" to "b" turns "aaa" into "ba".
    for (size_t hit; (hit = text.find(oldText, start)) != std::string_view::npos; start = hit + oldText.size()) {
        out.append(text.substr(start, hit - start));
        out.append(newText);
    }
    out.append(text.substr(start));
    return out;
}

std::string UrlEncode(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Unsigned, so that bytes from 128 up give valid table indexes; "é" becomes %C3%A9.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= 127 && c != '%') {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

std::string PadString(const std::string& text, char32_t character, int length, bool atEnd) {
    std::lock_guard guard(CommonLock());
    std::u32string s = ToU32(text);
    // The sign is tested before the cast, which would turn a negative length into a huge one.
    if (length < 0 || s.size() >= static_cast<size_t>(length)) return text;
    const std::u32string pad(static_cast<size_t>(length) - s.size(), character);
    return FromU32(atEnd ? s + pad : pad + s);
}

std::string ShortenString(const std::string& text, int length, bool keepStart, const std::string& marker) {
    // A length of zero or less still keeps one character. The marker is not counted: "abcdef" cut
    // to 3 with "..." gives "abc...".
    const size_t n = static_cast<size_t>(std::max(length, 1));
    const std::u32string s = ToU32(text);
    if (s.size() <= n) return text;
    return keepStart ? FromU32(s.substr(0, n)) + marker : marker + FromU32(s.substr(s.size() - n));
}

int SplitString(std::string_view text, std::string_view separator, TStringList& list) {
    if (separator.empty()) {
        list.Add(std::string(text));
        return 1;
    }
    int added = 0;
    size_t start = 0;
    for (size_t hit; (hit = text.find(separator, start)) != std::string_view::npos; start = hit + separator.size()) {
        list.Add(std::string(text.substr(start, hit - start)));
        ++added;
    }
    // A separator at the very end adds no empty piece, but adjacent ones do: "a,,b," gives "a", ""
    // and "b". An empty text adds nothing.
    if (start < text.size()) {
        list.Add(std::string(text.substr(start)));
        ++added;
    }
    return added;
}

std::string ReplaceByLists(const std::string& text, const TStringList* searchTexts, const TStringList* replacements) {
    if (!searchTexts || !replacements) return text;
    QString result = QString::fromStdString(text);
    // Each pass works on the result of the one before: with a to b and then b to c, "a" ends as
    // "c".
    for (int i = 0; i < searchTexts->Count(); ++i) {
        const QString search = QString::fromStdString(searchTexts->Get(i));
        // An empty search text would match between all characters, so it is passed over.
        if (search.isEmpty()) continue;
        const QString by = i < replacements->Count() ? QString::fromStdString(replacements->Get(i)) : QString();
        result.replace(search, by, Qt::CaseInsensitive);
    }
    return result.toStdString();
}

bool IsNumber(const std::string& text, bool hexadecimal) {
    std::lock_guard guard(CommonLock());
    const std::string t = Trim(text);
    if (t.empty() || t == "-") return false;
    const size_t minus = t.find('-');
    // A text such as "5-3" is refused here, because its first minus is not at the start.
    if (minus != std::string::npos && minus != 0) return false;
    const char decimal = FormatSettings().DecimalSeparator;
    for (char c : t) {
        if (c >= '0' && c <= '9') continue;
        if (hexadecimal) {
            // Lower-case digits, a minus and the decimal separator all end in false in hexadecimal
            // mode.
            if (c >= 'A' && c <= 'F') continue;
        } else if (c == decimal || c == '-') {
            continue;
        }
        return false;
    }
    return true;
}

std::string FormatByteSize(int unit, bool showUnit, int64_t byteCount) {
    std::lock_guard guard(CommonLock());
    if (unit == 0) {
        // The limits themselves belong to the smaller unit: 1024 stays in bytes, while 1536 is
        // shown as 1.5 KB.
        unit = byteCount > 1073741824 ? 4 : byteCount > 1048576 ? 3 : byteCount > 1024 ? 2 : 1;
    }
    static const double divisors[] = {1, 1, 1024, 1048576, 1073741824};
    static const char* names[] = {"", "", "KB", "MB", "GB"};
    // Keeps the index inside both tables; an unknown unit counts as bytes, which have no name to
    // show.
    const int u = unit >= 1 && unit <= 4 ? unit : 1;
    std::string out = FormatFloat("#,##0.#", static_cast<double>(byteCount) / divisors[u]);
    if (showUnit && names[u][0]) out += std::string(" ") + names[u];
    return out;
}

void THeapStatus::mark() {
    marked_ = AllocatedBytes();
}
int64_t THeapStatus::getB() const {
    // Negative when more was freed than allocated since the mark.
    return AllocatedBytes() - marked_;
}
int64_t THeapStatus::getKb() const {
    return Round(static_cast<double>(getB()) / 1024.0);
}
int64_t THeapStatus::getMb() const {
    return Round(static_cast<double>(getB()) / 1048576.0);
}

}  // namespace vx
