/*
 * Finds tag rows by number or name in the tag tables and turns tag values into display text. A
 * value becomes text, passes through its row's Formatter, and then through either the row's list
 * of value names or its format pattern. A Canon record is cut into items first, and each item
 * takes that same path as a temporary tag. Table searches and formatting run under one shared
 * lock, while the text helpers at the end touch no shared state.
 */
#include "metadata/tag_dictionary.h"

#include <atomic>
#include <cmath>

#include "metadata/detail/number_text.h"
#include "metadata/tif_tag.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

std::atomic<bool> g_started{false};

// Order decides the result of LookupTagEntry: a number found in several tables resolves to the
// earliest one here, so Exif rows hide maker note rows with the same number.
const TTagTable* const kLookupOrder[] = {
    &ExifTagTable,          &IptcTagTable,          &GpsTagTable,
    &NikonType1TagTable,    &NikonType23TagTable,   &CanonTagTable,
    &CanonSettingsTagTable, &CanonShotInfoTagTable, &CanonFocalLengthTagTable,
    &CanonPanoramaTagTable, &CanonLensInfoTagTable, &CanonColorInfoTagTable,
    &CanonFileInfoTagTable,
};

}  // namespace

// Recursive because the holders nest: DecodeCanonRecord calls FormatTagValue, which calls
// DecodeValueName, and each takes the lock again on the same thread. A plain mutex would deadlock
// there.
std::recursive_mutex& TagDictionaryLock() {
    static std::recursive_mutex lock;
    return lock;
}

void InitTagDictionary() {
    TagDictionaryLock();
    g_started = true;
}

void DoneTagDictionary() {
    g_started = false;
}

// Compares only the low 16 bits of number, so 0x10110 finds the row for 0x0110. The first matching
// row wins.
const TTagEntry* FindTagEntryByNumber(TTagTable table, int number) {
    std::lock_guard guard(TagDictionaryLock());
    for (const TTagEntry& row : table)
        if (row.Tag == static_cast<uint16_t>(number)) return &row;
    return nullptr;
}

const TTagEntry* FindTagEntryByName(TTagTable table, const std::string& name) {
    std::lock_guard guard(TagDictionaryLock());
    for (const TTagEntry& row : table)
        if (SameText(name, row.Name)) return &row;  // ASCII case only, whatever the locale
    return nullptr;
}

const TTagEntry* FindExifTagEntry(int number) {
    return FindTagEntryByNumber(ExifTagTable, number);
}
const TTagEntry* FindIptcTagEntry(int number) {
    return FindTagEntryByNumber(IptcTagTable, number);
}

void ListTagNames(TTagTable table, std::vector<std::string>* list) {
    std::lock_guard guard(TagDictionaryLock());
    if (!list) return;
    for (const TTagEntry& row : table) list->push_back(row.Name);
}

void ListExifTagNames(std::vector<std::string>* list) {
    ListTagNames(ExifTagTable, list);
}
void ListIptcTagNames(std::vector<std::string>* list) {
    ListTagNames(IptcTagTable, list);
}

const TTagEntry* LookupTagEntry(int number) {
    for (const TTagTable* table : kLookupOrder)
        if (const TTagEntry* row = FindTagEntryByNumber(*table, number)) return row;
    return nullptr;
}

// With valueNames "0:No, 1:Yes" and the value "1", the first item has key "0" and is passed over,
// the second is trimmed to "1:Yes" and gives "Yes".
std::string DecodeValueName(const std::string& valueText, const std::string& valueNames) {
    std::lock_guard guard(TagDictionaryLock());
    size_t start = 0;
    while (start <= valueNames.size() && !valueNames.empty()) {
        size_t comma = valueNames.find(',', start);
        std::string item =
            Trim(valueNames.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Splits at the first colon, so a name may hold colons itself ("2:1:1" gives "1:1") but
        // never a comma. An item without a colon has an empty key and matches only an empty value.
        size_t colon = item.find(':');
        std::string key = colon == std::string::npos ? "" : Trim(item.substr(0, colon));
        if (SameText(valueText, key)) return colon == std::string::npos ? "" : Trim(item.substr(colon + 1));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // A value that is not listed stays as it was.
    return valueText;
}

std::string FormatTagValue(const TTifTag& tag, const TTagEntry& row) {
    std::lock_guard guard(TagDictionaryLock());
    TTagVariant value;
    std::string text;
    // Failing to read the value gives empty text; a failure in a later step keeps the text reached
    // so far.
    try {
        value = tag.TagVariant();
        text = value.AsText();
    } catch (const std::exception&) {
        return "";
    }
    if (row.Formatter) {
        try {
            text = row.Formatter(text);
        } catch (const std::exception&) {
        }
    }
    try {
        // Value names take precedence: a row that has them never reaches its Format.
        if (row.ValueNames && *row.ValueNames) {
            text = DecodeValueName(text, row.ValueNames);
        } else if (row.Format && *row.Format) {
            const std::string format = row.Format;
            std::optional<std::string> formatted;
            if (format.find("%s") != std::string::npos) {
                formatted = detail::ApplyValueFormat(format, text);
            } else if (format.find("%d") != std::string::npos) {
                // A numeric tag supplies its own number here, not the Formatter's text; other
                // kinds are parsed from the text. The 9.2e18 bound keeps the rounded result within
                // int64_t and also turns away NaN. When no number is found, the text stays
                // unformatted.
                std::optional<int64_t> i;
                if (value.kind == TTagVariant::Integer)
                    i = value.integer;
                else if (value.kind == TTagVariant::Real && std::fabs(value.real) < 9.2e18)
                    i = Round(value.real);
                else if (auto p = detail::TextToInteger(text))
                    i = p;
                else if (auto f = detail::TextToFloat(text); f && std::fabs(*f) < 9.2e18)
                    i = Round(*f);
                if (i) formatted = detail::ApplyValueFormat(format, *i);
            } else {
                std::optional<double> r;
                if (value.kind == TTagVariant::Integer)
                    r = static_cast<double>(value.integer);
                else if (value.kind == TTagVariant::Real)
                    r = value.real;
                else
                    r = detail::TextToFloat(text);
                if (r) formatted = detail::ApplyValueFormat(format, *r);
            }
            if (formatted) text = *formatted;
        }
    } catch (const std::exception&) {
    }
    return text;
}

// A row's Tag serves as a zero-based index into the separated items: with three items, the row
// with Tag 2 takes the last and a row with Tag 3 is skipped. If no row fits, the result is just
// "INLINE;".
std::string DecodeCanonRecord(const std::string& valueText, TTagTable subTable) {
    std::lock_guard guard(TagDictionaryLock());
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t comma = valueText.find(ListSeparator, start);
        items.push_back(valueText.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::string result = "INLINE;";
    bool first = true;
    for (const TTagEntry& row : subTable) {
        if (row.Tag >= items.size()) continue;
        try {
            TTifTag temp;
            temp.TagNumber = row.Tag;
            temp.DataFormat = tdfAsciiString;
            temp.SetValue(items[row.Tag]);
            // The piece is completed before result changes, so a row that throws leaves neither
            // half an entry nor a stray comma.
            std::string piece(1, '"');
            piece += row.Label();
            piece += ValueSeparator;
            piece += FormatTagValue(temp, row);
            piece += '"';
            if (!first) result += ",";
            result += piece;
            first = false;
        } catch (const std::exception&) {
        }
    }
    return result;
}

// Without the separator the whole text counts as before it, and TextAfter gives nothing. Both cut
// at the first occurrence: "a=b=c" splits into "a" and "b=c".
std::string TextBefore(const std::string& text, const std::string& separator) {
    size_t p = separator.empty() ? std::string::npos : text.find(separator);
    return p == std::string::npos ? text : text.substr(0, p);
}

std::string TextAfter(const std::string& text, const std::string& separator) {
    size_t p = separator.empty() ? std::string::npos : text.find(separator);
    return p == std::string::npos ? "" : text.substr(p + separator.size());
}

// Counts without overlap: "aaa" holds "aa" once.
int CountSeparators(const std::string& text, const std::string& separator) {
    if (separator.empty()) return 0;
    int n = 0;
    for (size_t p = text.find(separator); p != std::string::npos; p = text.find(separator, p + separator.size())) ++n;
    return n;
}

// Counts from 1: item 2 of "a,b,c" drops "a," and then takes the text before the next comma, "b".
// Asking for item 4 gives empty text.
std::string NthItem(const std::string& text, const std::string& separator, int n) {
    if (n < 1) return "";
    std::string rest = text;
    for (int i = 1; i < n; ++i) {
        size_t p = separator.empty() ? std::string::npos : rest.find(separator);
        if (p == std::string::npos) return "";
        rest = rest.substr(p + separator.size());
    }
    return TextBefore(rest, separator);
}

// Reads "n/d" or "w n/d": "1 1/2" gives (1 * 2 + 1) / 2 = 1.5. Text without a slash, unreadable
// parts and a zero denominator all give 0.0, which callers cannot tell from a true zero.
double ParseRationalText(const std::string& text) {
    const std::string t = Trim(text);
    std::string whole, fraction = t;
    size_t space = t.find(' ');
    if (space != std::string::npos) {
        whole = t.substr(0, space);
        fraction = t.substr(space + 1);
    }
    size_t slash = fraction.find('/');
    if (slash == std::string::npos) return 0.0;
    auto n = detail::TextToFloat(fraction.substr(0, slash));
    auto d = detail::TextToFloat(fraction.substr(slash + 1));
    if (!n || !d || *d == 0.0) return 0.0;
    double w = 0.0;
    if (!whole.empty()) {
        auto wv = detail::TextToFloat(whole);
        if (!wv) return 0.0;
        w = *wv;
    }
    return (w * *d + *n) / *d;
}

std::string FormatExifDateTime(double dateTime) {
    // The quoted colons are literal, so no locale's time separator replaces them; "nn" is minutes,
    // since "mm" is the month. Example: 2021:03:05 14:07:09.
    return FormatDateTime("yyyy\":\"mm\":\"dd hh\":\"nn\":\"ss", dateTime, InvariantFormatSettings());
}

}  // namespace vx
