#include "framework/common_strings.h"

#include <malloc.h>

#include <QString>
#include <QUuid>
#include <cmath>
#include <mutex>

#include "framework/common_lock.h"
#include "platform/rtl/numeric.h"

namespace vx {

namespace {

std::u32string ToU32(const std::string& s) { return QString::fromStdString(s).toStdU32String(); }
std::string FromU32(const std::u32string& s) { return QString::fromStdU32String(s).toStdString(); }

int64_t AllocatedBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

}  // namespace

std::string NewGuidString() {
    std::lock_guard guard(CommonLock());
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
}

std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText) {
    std::lock_guard guard(CommonLock());
    if (oldText.empty()) return std::string(text);
    std::string out;
    size_t start = 0;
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
    if (length < 0 || s.size() >= static_cast<size_t>(length)) return text;
    const std::u32string pad(static_cast<size_t>(length) - s.size(), character);
    return FromU32(atEnd ? s + pad : pad + s);
}

std::string ShortenString(const std::string& text, int length, bool keepStart, const std::string& marker) {
    const size_t n = static_cast<size_t>(std::max(length, 1));
    const std::u32string s = ToU32(text);
    if (s.size() <= n) return text;
    return keepStart ? FromU32(s.substr(0, n)) + marker : marker + FromU32(s.substr(s.size() - n));
}

size_t CodePointCount(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

void THeapStatus::mark() { marked_ = AllocatedBytes(); }
int64_t THeapStatus::getB() const { return AllocatedBytes() - marked_; }
int64_t THeapStatus::getKb() const { return Round(static_cast<double>(getB()) / 1024.0); }
int64_t THeapStatus::getMb() const { return Round(static_cast<double>(getB()) / 1048576.0); }

}  // namespace vx
