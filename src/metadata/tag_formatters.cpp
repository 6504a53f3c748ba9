// The dictionary's special formatters. Each takes the value as text (the tag's value as a Variant turned
// into text) and gives the display text; a value it cannot handle raises, and FormatTagValue then keeps
// the text it had.
#include <cmath>

#include "metadata/detail/number_text.h"
#include "metadata/tag_dictionary.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/text_encoding.h"

namespace vx {

namespace {

// The items of a multi-valued text, cut at each ListSeparator.
std::vector<std::string> Items(const std::string& text) {
    // An empty text gives one empty item and a trailing comma an empty last one, so the result
    // holds at least one item.
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(ListSeparator, start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

// Extra items are ignored and too few raise EConvertError, but an item that is not a rational
// counts as 0 instead of raising.
std::vector<double> Rationals(const std::string& text, size_t needed) {
    std::vector<std::string> items = Items(text);
    if (items.size() < needed) throw EConvertError("too few values");
    std::vector<double> values;
    for (size_t i = 0; i < needed; ++i) values.push_back(ParseRationalText(items[i]));
    return values;
}

std::string F0(double v) {
    return detail::FixedText(v, 0);
}

}  // namespace

// "280/10,700/10,35/10,45/10" becomes "28-70 mm  F3.5-F4.5".
std::string FormatNikonLens(const std::string& valueText) {
    std::vector<double> v = Rationals(valueText, 4);
    return F0(v[0]) + "-" + F0(v[1]) + " mm  F" + detail::FixedText(v[2], 1) + "-F" + detail::FixedText(v[3], 1);
}

std::string FormatNikonColorHue(const std::string& valueText) {
    // Blanks and control characters, NUL included, go from both ends before the exact match; the
    // unsigned cast keeps bytes above 127 from counting as blanks.
    std::string t = valueText;
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
    size_t b = 0;
    while (b < t.size() && static_cast<unsigned char>(t[b]) <= ' ') ++b;
    t = t.substr(b);
    if (t == "MODE1") return "Mode1 (sRGB)";
    if (t == "MODE2") return "Mode 2 (Adobe RGB)";
    if (t == "MODE3") return "Mode 3 (sRGB): higher saturation";
    return t;
}

// A formatter receives nothing but the text, so each Canon record kind needs its own function to
// bind it to its table.
std::string FormatCanonSettings(const std::string& v) {
    return DecodeCanonRecord(v, CanonSettingsTagTable);
}
std::string FormatCanonFocalLength(const std::string& v) {
    return DecodeCanonRecord(v, CanonFocalLengthTagTable);
}
std::string FormatCanonShotInfo(const std::string& v) {
    return DecodeCanonRecord(v, CanonShotInfoTagTable);
}
std::string FormatCanonPanorama(const std::string& v) {
    return DecodeCanonRecord(v, CanonPanoramaTagTable);
}
std::string FormatCanonColorInfo(const std::string& v) {
    return DecodeCanonRecord(v, CanonColorInfoTagTable);
}
std::string FormatCanonLensInfo1D(const std::string& v) {
    return DecodeCanonRecord(v, CanonLensInfoTagTable);
}
std::string FormatCanonFileInfo(const std::string& v) {
    return DecodeCanonRecord(v, CanonFileInfoTagTable);
}

std::string FormatGpsCoordinate(const std::string& valueText) {
    std::vector<double> v = Rationals(valueText, 3);
    double degrees = v[0], minutes = v[1], seconds = v[2];
    // With no seconds given, the fraction of the minutes supplies them: "48/1,305/10,0/1" has 30.5
    // minutes, and 0.5 * 100 * 0.6 gives 30 Minutes 30 Seconds. The fraction must be taken before
    // minutes is truncated.
    if (seconds == 0.0) {
        seconds = Frac(minutes) * 100.0 * 0.6;
        minutes = std::trunc(minutes);
    }
    return F0(degrees) + " Degrees " + F0(minutes) + " Minutes " + F0(seconds) + " Seconds";
}

std::string FormatGpsTimeStamp(const std::string& valueText) {
    std::vector<double> v = Rationals(valueText, 3);
    return F0(v[0]) + ":" + F0(v[1]) + ":" + F0(v[2]);
}

std::string FormatComponentsConfiguration(const std::string& valueText) {
    static const char* const kNames[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
    std::vector<unsigned> codes;
    // The value comes either as listed numbers ("1,2,3,0" gives "YCbCr") or as raw bytes. Listed
    // numbers outside 0 to 6 become 0, which adds no text; raw bytes are checked against 6 below,
    // before they index kNames.
    if (valueText.find(ListSeparator) != std::string::npos) {
        for (const std::string& item : Items(valueText)) {
            auto n = detail::TextToInteger(item);
            codes.push_back(n && *n >= 0 && *n <= 6 ? static_cast<unsigned>(*n) : 0);
        }
    } else {
        for (char c : valueText) codes.push_back(static_cast<unsigned char>(c));
    }
    std::string out;
    for (size_t i = 0; i < codes.size() && i < 4; ++i)
        if (codes[i] <= 6) out += kNames[codes[i]];
    return out;
}

// The EXIF user comment opens with an 8-byte character-code field, which is dropped; a value with
// nothing after it gives empty text.
std::string FormatUserComment(const std::string& valueText) {
    return valueText.size() > 8 ? valueText.substr(8) : "";
}

std::string FormatPresence(const std::string& valueText) {
    return valueText.empty() ? "No" : "Yes";
}

std::string FormatShutterSpeed(const std::string& valueText) {
    const double apex = ParseRationalText(valueText);
    const double t = std::pow(2.0, -apex);
    std::string text = detail::FixedText(t, 4) + " sec";
    // The test for t above 0 matters because a very large APEX value underflows to 0, which must
    // not be divided by.
    if (t <= 0.5 && t > 0.0) {
        // The reciprocal as a whole number; a value too large to count in 64 bits is not shown.
        const double reciprocal = 1.0 / t;
        // The limit of 9.0e18 lies just under 2^63, about 9.22e18.
        if (std::isfinite(reciprocal) && reciprocal < 9.0e18) text += " (1/" + std::to_string(Round(reciprocal)) + ")";
    }
    return text;
}

std::string FormatXpText(const std::string& valueText) {
    std::vector<std::string> items = Items(valueText);
    std::string out;
    // Every odd-numbered item before the last comma is the low byte of a UTF-16 code unit.
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        auto b = detail::TextToInteger(items[i]);
        // "72,0,105,0" gives "Hi": items 72 and 105 are used, the zeros between them are stepped
        // over, and a zero low byte such as the terminator adds nothing.
        if (b && *b != 0) AppendUtf8(out, static_cast<uint32_t>(*b & 0xFF));
    }
    return out;
}

}  // namespace vx
