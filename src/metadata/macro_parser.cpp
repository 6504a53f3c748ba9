// The macro language: image, personal and date macros, the prefixed metadata families, the current time,
// and the replacement with its conditional blocks.
#include "metadata/macro_parser.h"

#include <cctype>
#include <set>

#include "framework/common_strings.h"
#include "framework/translation.h"
#include "framework/word_parser.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// A condition macro that fails puts this pair around its block, and ApplyMacroValues hands the
// pair to the word parser, which drops what lies between. Both are inserted as plain text rather
// than as marks, because the parser has to see them.
constexpr const char* kDelete = "<_delete>";
constexpr const char* kEndDelete = "</_delete>";

// Marks are private-use characters: U+E000, the index as U+E010.., U+E001. A template character in
// U+E000..U+E01F is written U+E002 followed by it moved up by 0x20.
constexpr unsigned char kLead0 = 0xEE, kLead1 = 0x80;
// All these characters share the lead bytes EE 80, so the third byte alone tells them apart. The
// mark for index 12 is EE 80 80, EE 80 91, EE 80 92, EE 80 81: open, digit 1, digit 2, close.
constexpr unsigned char kMarkOpen = 0x80, kMarkClose = 0x81, kEscape = 0x82, kDigit0 = 0x90, kShift = 0x20;

// Folds A to Z only and keeps the byte length, so an offset found in the lowered copy is valid in
// the original text. The searches below depend on that.
std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Names are ASCII letters and digits ("#system:" names letters only), with ":" for "%xmp:".
bool IsNameChar(char c, bool colon, bool digits = true) {
    // The cast and the test below 128 keep UTF-8 bytes away from isalpha and isdigit, where a
    // negative char is undefined and the locale could count a high byte as a letter.
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 128 && (std::isalpha(u) || (digits && std::isdigit(u)) || (colon && c == ':'));
}

// Every occurrence of what (ASCII, ignoring case) replaced; with wholeName only where no name character
// follows.
std::string ReplaceIgnoringCase(const std::string& text, const std::string& what, const std::string& with,
                                bool wholeName, bool colon, bool digits = true) {
    // An empty key would match at the same position for ever, since the search advances by the
    // key's length.
    if (what.empty()) return text;
    const std::string lower = AsciiLower(text), key = AsciiLower(what);
    std::string out;
    size_t from = 0;
    for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at)) {
        const size_t end = at + key.size();
        // A longer name is passed over, not copied yet: with the key "%exif:Date", the text
        // "%exif:DateTime" stays whole because from is left where it was.
        if (wholeName && end < text.size() && IsNameChar(text[end], colon, digits)) {
            at = end;
            continue;
        }
        out.append(text, from, at - from);
        out += with;
        // The search goes on in the lowered original behind the match, so the inserted text is
        // never searched.
        from = at = end;
    }
    out.append(text, from, std::string::npos);
    return out;
}

const std::set<std::string>& ConditionNames() {
    // Built once, from 4 bases in 4 forms plus the 4 orientation names, 20 in all. They are stored
    // in lower case, so a caller must lower a name before looking it up.
    static const std::set<std::string> names = [] {
        std::set<std::string> s;
        for (const char* base : {"EXIFExists", "IPTCExists", "XMPExists", "AudioExists"})
            for (const char* form : {"%", "%/", "%Not", "%/Not"}) s.insert(AsciiLower(std::string(form) + base));
        for (const char* n : {"%IsPortrait", "%/IsPortrait", "%IsLandscape", "%/IsLandscape"}) s.insert(AsciiLower(n));
        return s;
    }();
    return names;
}

bool WholeNumber(const std::string& text, int& value) {
    return !text.empty() && TryStrToInt(text, value);
}

}  // namespace

// Must run before the first Mark, or it would escape real marks too. The escape character lies in
// the escaped range itself, so Resolve can undo this without ambiguity. For example U+E005, EE 80
// 85, becomes EE 80 82 EE 80 A5.
std::string TMacroParser::Protect(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == kLead0 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == kLead1) {
            const unsigned char t = static_cast<unsigned char>(text[i + 2]);
            if (t >= 0x80 && t < 0xA0) {
                out += {static_cast<char>(kLead0), static_cast<char>(kLead1), static_cast<char>(kEscape),
                        static_cast<char>(kLead0), static_cast<char>(kLead1), static_cast<char>(t + kShift)};
                // Two here and one from the loop header step over the three-byte character.
                i += 2;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Stores the filtered value and returns a placeholder that holds its index in marked_. The list
// only grows, so marks already in the text stay valid. Values need no Protect, because Resolve
// copies them out without reading them again.
std::string TMacroParser::Mark(const std::string& value) {
    marked_.push_back(ValueFilter ? ValueFilter(value) : value);
    std::string mark{static_cast<char>(kLead0), static_cast<char>(kLead1), static_cast<char>(kMarkOpen)};
    for (char d : std::to_string(marked_.size() - 1))
        mark += {static_cast<char>(kLead0), static_cast<char>(kLead1), static_cast<char>(kDigit0 + (d - '0'))};
    mark += {static_cast<char>(kLead0), static_cast<char>(kLead1), static_cast<char>(kMarkClose)};
    return mark;
}

// Undoes Mark and Protect in a single pass over the text. It has to be the last step on a text:
// once values are in, nothing separates them from template text.
std::string TMacroParser::Resolve(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    // Gives the third byte of a mark character at i, or -1 when there is none or the text ends too
    // early, so the callers can look ahead without checking bounds.
    auto trail = [&](size_t i) -> int {
        if (i + 2 < text.size() + 0 && static_cast<unsigned char>(text[i]) == kLead0 &&
            static_cast<unsigned char>(text[i + 1]) == kLead1)
            return static_cast<unsigned char>(text[i + 2]);
        return -1;
    };
    for (size_t i = 0; i < text.size();) {
        const int t = trail(i);
        if (t == kMarkOpen) {
            size_t j = i + 3, index = 0;
            bool digits = false;
            for (int d = trail(j); d >= kDigit0 && d < kDigit0 + 10; d = trail(j)) {
                index = index * 10 + static_cast<size_t>(d - kDigit0);
                digits = true;
                j += 3;
            }
            // A mark counts only with at least one digit, a closing character and an index that
            // exists. Otherwise the code falls through and copies the bytes one by one as ordinary
            // text.
            if (digits && trail(j) == kMarkClose && index < marked_.size()) {
                out += marked_[index];
                i = j + 3;
                continue;
            }
        } else if (t == kEscape) {
            // The reverse of Protect: A5 behind an escape goes back to 85, and the six bytes read
            // become three.
            const int u = trail(i + 3);
            if (u >= 0xA0 && u < 0xC0) {
                out += {static_cast<char>(kLead0), static_cast<char>(kLead1), static_cast<char>(u - kShift)};
                i += 6;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// The lists come in the order names, values here, while ExpandImageMacros takes values first. Both
// have the same type, so a swapped call still compiles.
void TMacroParser::ExpandPersonalMacros(TStringList& names, TStringList& values, const TMacroPersonal* personal) {
    for (const std::string& n : names.Strings())
        if (SameText(n, "%PersonalName")) return;
    const TMacroPersonal none;
    const TMacroPersonal& p = personal ? *personal : none;
    for (const char* n : {"%PersonalName", "%PersonalEMail", "%PersonalWebsite", "%PersonalPhone", "%PersonalAddress",
                          "%PersonalCompany", "%PersonalNotes", "%Today"})
        names.Add(n);
    // These six values, the notes and the date must follow the order of the eight names above,
    // since names and values are paired by position alone.
    for (const std::string* v : {&p.Name, &p.EMail, &p.WebSite, &p.Phone, &p.Address, &p.Company}) values.Add(*v);
    TStringList notes;
    notes.AddStrings(p.Notes);
    std::string html;
    TextToHtml(notes.Text(), html);
    // Empty notes give a non-breaking space entity instead of an empty value.
    values.Add(notes.Text().empty() ? "&nbsp;" : html);
    values.Add(DateToStr(Date()));
}

void TMacroParser::ExpandImageMacros(IMacroImage& item, const TMacroPersonal* personal, const std::string& imageNumber,
                                     TStringList& values, TStringList& names) {
    ExpandPersonalMacros(names, values, personal);
    // The size of the loaded picture wins; the stored size stands in when no picture is loaded.
    std::string dimension = item.MacroLoadedDimension();
    if (dimension.empty()) dimension = item.MacroStoredImageSize();
    std::string width, height;
    GetDimensionWidth(dimension, width);
    GetDimensionHeight(dimension, height);
    const std::string fileName = item.MacroFileName();
    const int index = item.MacroIndex();
    std::string description;
    for (const std::string& line : item.MacroDescription()) description += line + "\r\n";
    // Returns the values for the opening and closing macro, then for the "Not" pair. With EXIF
    // present, "%EXIFExists" and "%/EXIFExists" become empty and their text stays, while the
    // "%NotEXIFExists" block gets the delete markers. Without EXIF it is the other way round.
    auto block = [](bool holds) {
        return std::vector<std::string>{holds ? "" : kDelete, holds ? "" : kEndDelete, holds ? kDelete : "",
                                        holds ? kEndDelete : ""};
    };
    const bool exif = item.MacroHasExif();
    const bool iptc = item.MacroHasIptc();
    const bool xmp = item.MacroHasXmp();
    const std::string wav = item.MacroWavCompanion();
    // Landscape is simply "not portrait": "3000x4000" is portrait, while "800x800" and a missing
    // or unreadable dimension all keep the "%IsLandscape" block.
    int w = 0, h = 0;
    // A dimension that is not two whole numbers counts as none.
    const bool portrait = WholeNumber(width, w) && WholeNumber(height, h) && w < h;
    std::string extension = Trim(ExtractFileExt(fileName));
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    const std::vector<std::string> e4 = block(exif), i4 = block(iptc), x4 = block(xmp), a4 = block(!wav.empty());
    // Name and value share a row so that the two lists cannot drift apart. The values are all
    // fetched here, whether or not the template uses them; the EXIF summary is read only when EXIF
    // is present.
    const std::vector<std::pair<const char*, std::string>> table = {
        {"%ImageName", item.MacroImageName()},
        {"%ImageDescription", description},
        {"%ImageNumber", imageNumber.empty() ? std::to_string(index) : imageNumber},
        {"%ImageWidth", width},
        {"%ImageHeight", height},
        {"%FilePath", ExcludeTrailingPathDelimiter(ExtractFilePath(fileName))},
        {"%FileName", ChangeFileExt(ExtractFileName(fileName), "")},
        {"%FileExtension", extension},
        {"%ImageDimension", dimension},
        {"%ImageFileSize", std::to_string(item.MacroFileSize())},
        {"%ImageFileStamp", DateTimeToStr(item.MacroFileStamp())},
        {"%ImagePhotoDate", DateTimeToStr(item.MacroPhotoDate())},
        {"%OriginalImageDimension", item.MacroStoredImageSize()},
        {"%OriginalImageFileSize", item.MacroFileSizeText()},
        {"%EXIFExists", e4[0]},
        {"%/EXIFExists", e4[1]},
        {"%NotEXIFExists", e4[2]},
        {"%/NotEXIFExists", e4[3]},
        {"%ImageEXIF", exif ? item.MacroExifSummary() : ""},
        {"%IPTCExists", i4[0]},
        {"%/IPTCExists", i4[1]},
        {"%NotIPTCExists", i4[2]},
        {"%/NotIPTCExists", i4[3]},
        {"%XMPExists", x4[0]},
        {"%/XMPExists", x4[1]},
        {"%NotXMPExists", x4[2]},
        {"%/NotXMPExists", x4[3]},
        {"%ImageCopyright", item.MacroUDF(1)},
        {"%ImageArtist", item.MacroUDF(2)},
        {"%AudioExists", a4[0]},
        {"%/AudioExists", a4[1]},
        {"%NotAudioExists", a4[2]},
        {"%/NotAudioExists", a4[3]},
        {"%AudioFileName", wav},
        {"%IsPortrait", portrait ? "" : kDelete},
        {"%/IsPortrait", portrait ? "" : kEndDelete},
        {"%IsLandscape", portrait ? kDelete : ""},
        {"%/IsLandscape", portrait ? kEndDelete : ""},
        {"%ImageUDF1", item.MacroUDF(1)},
        {"%ImageUDF2", item.MacroUDF(2)},
        {"%ImageUDF3", item.MacroUDF(3)},
        {"%ImageUDF4", item.MacroUDF(4)},
        {"%ImageUDF5", item.MacroUDF(5)},
        {"%FirstOnPage", std::to_string(index)},
    };
    for (const auto& row : table) names.Add(row.first);
    for (const auto& row : table) values.Add(row.second);
    BuildDateMacroTable(names, values, item.MacroPhotoDate());
}

// Finds the next prefix, reads the name behind it, looks the value up once and replaces every
// occurrence of that whole name with the same mark. The prefix must be given in lower case,
// because it is searched for in a lowered copy of the text.
void TMacroParser::ExpandFamily(TStringList& lines, const std::string& prefix, bool colonInName,
                                const std::function<std::string(const std::string&)>& lookUp) {
    std::string text = lines.Text();
    size_t from = 0;
    for (;;) {
        const size_t at = AsciiLower(text).find(prefix, from);
        if (at == std::string::npos) break;
        const size_t start = at + prefix.size();
        size_t end = start;
        while (end < text.size() && IsNameChar(text[end], colonInName)) ++end;
        // A bare prefix stays as written; the scan goes on behind it.
        if (end == start) {
            from = start;
            continue;
        }
        const std::string name = text.substr(start, end - start);
        std::string value = lookUp(name);
        // An unknown or empty field shows as a translated word, so the result cannot tell a
        // missing field from an empty one.
        if (value.empty()) value = _("unknown");
        const std::string replaced = ReplaceIgnoringCase(text, prefix + name, Mark(value), true, colonInName);
        // Going on from the same position is enough, since a mark now stands there and cannot
        // match the prefix.
        from = replaced == text ? end : at;  // every pass replaces at least the occurrence it found
        text = replaced;
    }
    lines.SetText(text);
}

void TMacroParser::ExpandExifMacros(TStringList& lines, IMacroMetadata* source) {
    if (!source) return;
    // The colon belongs to the prefix, so "%exifmakernote:" texts are not caught here and the
    // order of the two EXIF passes does not matter.
    ExpandFamily(lines, "%exif:", false, [source](const std::string& n) { return source->MacroExifValue(n, 63); });
}

void TMacroParser::ExpandExifMakerNoteMacros(TStringList& lines, IMacroMetadata* source) {
    if (!source) return;
    ExpandFamily(lines, "%exifmakernote:", false,
                 [source](const std::string& n) { return source->MacroExifValue(n, 32); });
}

void TMacroParser::ExpandIptcMacros(TStringList& lines, IMacroMetadata* source) {
    if (!source) return;
    ExpandFamily(lines, "%iptc:", false, [source](const std::string& n) { return source->MacroIptcValue(n); });
}

void TMacroParser::ExpandXmpMacros(TStringList& lines, IMacroMetadata* source) {
    if (!source) return;
    // Names may hold colons, so "%xmp:dc:title" looks up "dc:title". A colon written directly
    // behind the macro is taken into the name as well.
    ExpandFamily(lines, "%xmp:", true, [source](const std::string& n) { return source->MacroXmpValue(n); });
}

void TMacroParser::ExpandSystemMacros(TStringList& lines) {
    std::string text = lines.Text();
    const std::string prefix = "#system:";
    if (AsciiLower(text).find(prefix) == std::string::npos) return;
    TStringList dateNames, dateValues;
    // The clock is read once, so all "#system:" macros of a text show the same moment even if a
    // second passes during the expansion.
    BuildDateMacroTable(dateNames, dateValues, Now());
    size_t from = 0;
    for (;;) {
        const size_t at = AsciiLower(text).find(prefix, from);
        if (at == std::string::npos) break;
        const size_t start = at + prefix.size();
        size_t end = start;
        while (end < text.size() && IsNameChar(text[end], false, false)) ++end;
        const std::string name = text.substr(start, end - start);
        // The whole run of letters must be one date macro: "#system:yyyy" is found as "%yyyy", but
        // "#system:yyyymm" matches no row and stays. The table's names are in lower case, which is
        // why the name is lowered first.
        const int row = name.empty() ? -1 : dateNames.IndexOf("%" + AsciiLower(name));
        if (row < 0) {  // not a date macro: stays as written
            from = end > start ? end : start;
            continue;
        }
        const std::string replaced =
            ReplaceIgnoringCase(text, prefix + name, Mark(dateValues[row]), true, false, false);
        from = replaced == text ? end : at;
        text = replaced;
    }
    lines.SetText(text);
}

void TMacroParser::ApplyMacroValues(const std::string& text, const TStringList& names, std::string& result,
                                    const TStringList& values) {
    // This test respects case although the replacement below does not. "%imagename" alone stays as
    // written, but it is replaced once "%ImageWidth" occurs in the same text. On this path no
    // blocks are removed either.
    if (!HasAnyMacro(text, names)) {
        result = Resolve(text);
        return;
    }
    TStringList n = names, v = values;
    // Works on copies, because sorting reorders both lists and the caller's are const.
    SortMacroValues(n, v);
    std::string out = text;
    for (int i = 0; i < n.Count(); ++i) {
        const std::string& name = n[i];
        if (Trim(name).empty()) continue;
        // Skipping absent names also keeps Mark from storing values, and calling the filter, for
        // macros the text does not use.
        if (AsciiLower(out).find(AsciiLower(name)) == std::string::npos) continue;
        const std::string value = i < v.Count() ? v[i] : std::string();
        // Only the condition macros' own markers open and close blocks.
        const bool marker = ConditionNames().count(AsciiLower(name)) && (value == kDelete || value == kEndDelete);
        // No whole-name test here, so a macro may touch the following letters: "%dth" on the 5th
        // gives "5th". That makes the longest-first order essential. Marks hold no "%", so a
        // later, shorter name cannot match inside an inserted value.
        out = ReplaceIgnoringCase(out, name, marker ? value : Mark(value), false, false);
    }
    // The marks are still in place while the parser runs, so a value that contains "<_delete>"
    // cannot open or close a block. Marks inside a removed block vanish with it.
    TWordParser parser;
    parser.Separators.Clear();
    parser.AddIgnore(kDelete, kEndDelete);
    parser.Parse(out);
    result = Resolve(parser.Words.Text());
}

bool HasAnyMacro(const std::string& text, const TStringList& names) {
    for (const std::string& name : names.Strings())
        if (!Trim(name).empty() && text.find(name) != std::string::npos) return true;
    return false;
}

// Values are first padded with empty strings, so each exchange has a partner in both lists.
// Longest first puts "%mmm" before "%mm" and "%m"; otherwise "%m" would take the front of "%mmm"
// and leave "mm" behind.
void SortMacroValues(TStringList& names, TStringList& values) {
    while (values.Count() < names.Count()) values.Add("");
    for (int i = 0; i + 1 < names.Count(); ++i)
        for (int j = i + 1; j < names.Count(); ++j)
            if (names[j].size() > names[i].size()) {
                names.Exchange(i, j);
                values.Exchange(i, j);
            }
}

void BuildDateMacroTable(TStringList& names, TStringList& values, TDateTime when) {
    // "m" stands for the month, so minutes use "n". New names must be in lower case, or
    // ExpandSystemMacros will not find them.
    int year, month, day, hour, minute, second, ms;
    DecodeDateTime(when, year, month, day, hour, minute, second, ms);
    auto pad = [](int value, int width) { return PadString(std::to_string(value), U'0', width, false); };
    const std::pair<const char*, std::string> table[] = {
        {"%ddd", FormatDateTime("ddd", when)},
        {"%dd", pad(day, 2)},
        {"%d", std::to_string(day)},
        {"%mmm", FormatDateTime("mmm", when)},
        {"%mm", pad(month, 2)},
        {"%m", std::to_string(month)},
        {"%yyyy", FormatDateTime("yyyy", when)},
        {"%yy", FormatDateTime("yy", when)},
        {"%hh", pad(hour, 2)},
        {"%h", std::to_string(hour)},
        {"%nn", pad(minute, 2)},
        {"%n", std::to_string(minute)},
        {"%ss", pad(second, 2)},
        {"%s", std::to_string(second)},
        {"%zzz", pad(ms, 3)},
        {"%z", std::to_string(ms)},
        {"%am", FormatDateTime("AM/PM", when)},
    };
    for (const auto& row : table) names.Add(row.first);
    for (const auto& row : table) values.Add(row.second);
}

void TextToHtml(const std::string& text, std::string& html) {
    TStringList lines;
    lines.SetText(text);
    std::string joined;
    for (const std::string& line : lines.Strings()) {
        if (Trim(line).empty()) continue;
        if (!joined.empty()) joined += "<br>";
        joined += line;
    }
    // Only double quotes and apostrophes are changed. Ampersands and angle brackets stay, so
    // markup and entities typed by the user keep working.
    auto escape = [](const std::string& part) {
        return StringReplace(StringReplace(part, "\"", "&quot;", rfReplaceAll), "'", "&rsquo;", rfReplaceAll);
    };
    TWordParser parser;
    TStringList tags;
    parser.ParseHTML(joined, &tags);
    html.clear();
    std::string rest = joined;
    // Walks the tags through the text: what precedes a tag is escaped, the tag is copied
    // untouched, and both are cut from rest so that a repeated tag matches its next occurrence.
    // Thus say "hi"<br>it's becomes say &quot;hi&quot;<br>it&rsquo;s.
    for (const std::string& tag : tags.Strings()) {
        const size_t at = rest.find(tag);
        if (at == std::string::npos) continue;
        html += escape(rest.substr(0, at)) + tag;
        rest.erase(0, at + tag.size());
    }
    html += escape(rest);
}

void GetDimensionWidth(const std::string& dimension, std::string& width) {
    const size_t x = dimension.find('x');
    width = x == std::string::npos ? std::string() : dimension.substr(0, x);
}

void GetDimensionHeight(const std::string& dimension, std::string& height) {
    const size_t x = dimension.find('x');
    // Everything behind the first "x" counts, so "10x20x30" gives "20x30", which is no whole
    // number and therefore makes no portrait.
    height = x == std::string::npos ? std::string() : dimension.substr(x + 1);
}

std::string TMacroParser::ExpandTemplate(const std::string& templateText, IMacroImage& item,
                                        const TMacroPersonal* personal, const std::string& imageNumber,
                                        IMacroMetadata* source) {
    TStringList lines;
    // Protect comes first, before any mark exists, and ApplyMacroValues last, because it turns the
    // marks of all the passes between them into values.
    lines.SetText(Protect(templateText));
    TStringList names, values;
    ExpandImageMacros(item, personal, imageNumber, values, names);
    ExpandExifMacros(lines, source);
    ExpandExifMakerNoteMacros(lines, source);
    ExpandIptcMacros(lines, source);
    ExpandXmpMacros(lines, source);
    ExpandSystemMacros(lines);
    std::string result;
    ApplyMacroValues(lines.Text(), names, result, values);
    // The values are already in, so line breaks at the end of a value go too, such as the CR LF
    // that closes the last line of "%ImageDescription".
    return StripTrailingLineBreaks(result);
}

std::string StripTrailingLineBreaks(std::string text) {
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    return text;
}

}  // namespace vx
