// Queries of the metadata document: single tag texts, camera, size, date, ISO, lens, the one-line summary
// and the text dump.
#include <optional>

#include "metadata/detail/file_kinds.h"
#include "metadata/detail/number_text.h"
#include "metadata/tif.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

using detail::MakePrefix;

// The maker table chosen by the first five letters of the make.
std::optional<TTagTable> MakerTable(const std::string& make) {
    const std::string p = MakePrefix(make);
    if (p == "CANON") return CanonTagTable;
    // The make alone does not tell the note variants apart, so lookups by name or number use this
    // table; GetMetadataText chooses by IFDType instead.
    if (p == "NIKON") return NikonType23TagTable;
    if (p == "CASIO") return CasioTagTable;
    if (p == "OLYMP" || p == "MINOL" || p == "KONIC") return OlympusTagTable;
    if (p == "FUJIF") return FujifilmTagTable;
    if (p == "SEIKO") return SeikoTagTable;
    if (p == "SANYO") return SanyoTagTable;
    return std::nullopt;
}

// The Canon sub-record tables with the maker tag that holds each record.
struct CanonRecord {
    const TTagTable* table;
    int makerTag;
};
// GetTagValueByName searches these in order and stops at the first table that knows the name, so
// the order decides when two tables share one.
const CanonRecord kCanonRecords[] = {
    {&CanonSettingsTagTable, 1},   {&CanonFocalLengthTagTable, 2}, {&CanonShotInfoTagTable, 4},
    {&CanonFileInfoTagTable, 147}, {&CanonLensInfoTagTable, 13},   {&CanonPanoramaTagTable, 5},
    {&CanonColorInfoTagTable, 10},
};

bool IsSkipRow(const TTagEntry& row) {
    return SameText(row.Name, "Skip");
}

// The items of an "INLINE;" text: a comma list whose items are quoted.
std::vector<std::string> InlineItems(const std::string& text) {
    // The text before the marker is dropped too, so DumpDirectory may pass a whole line with its
    // label. What follows, such as "A = 1","B = 2", gives the items A = 1 and B = 2, without their
    // quotes.
    TStringList list;
    list.SetCommaText(TextAfter(text, "INLINE;"));
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

bool NonZeroDate(const std::string& d) {
    // Cameras without a set clock may write 0000:00:00 00:00:00. Searching backwards from position
    // 0 tests only the start of the text.
    return !d.empty() && d.rfind("0000", 0) != 0;
}

}  // namespace

std::string TTif::GetCameraModel() const {
    const TTifTag* t = FindTag(272);
    return t ? t->TagValue() : "";
}

const TTagEntry* TTif::MakerTableRow(int number) const {
    auto table = MakerTable(GetCameraMake());
    return table ? FindTagEntryByNumber(*table, number) : nullptr;
}

std::string TTif::GetTagValueByNumber(int number, int mask) {
    const TTagEntry* row = nullptr;
    // The first table that has the number supplies the row, and a number can mean different things
    // in different groups: 1 is a GPS tag and also a maker tag in kCanonRecords. To read one
    // particular group, pass only its mask bit.
    if (mask & (tgChain | tgExif)) row = FindTagEntryByNumber(ExifTagTable, number);
    if (!row && (mask & tgGps)) row = FindTagEntryByNumber(GpsTagTable, number);
    if (!row && (mask & tgIptc)) row = FindTagEntryByNumber(IptcTagTable, number);
    if (!row && (mask & tgMakerNotes)) row = MakerTableRow(number);
    if (!row) return "";
    const TTifTag* tag = FindTag(number, mask);
    if (!tag) return "";
    std::string text = FormatTagValue(*tag, *row);
    // 34855 is the ISO speed. The tag is there but its formatted text is empty, so GetIsoText is
    // asked for the plain value.
    if (text.empty() && row->Tag == 34855) text = GetIsoText();
    return text;
}

std::string TTif::GetTagValueByName(const std::string& name, int mask) {
    const std::string make = GetCameraMake();
    // GetLensText answers for the excluded make by calling this method with the same name, so
    // without the make test the two would call each other without end.
    if (MakePrefix(make) != "NIKON" && SameText(name, "LensInformation")) return GetLensText();
    // This name and the lens name above are answered before the mask is looked at, so they may
    // draw on groups the caller did not ask for.
    if (SameText(name, "ISO")) return GetIsoText();
    const TTagEntry* row = nullptr;
    if (mask & (tgChain | tgExif)) row = FindTagEntryByName(ExifTagTable, name);
    if (!row && (mask & tgGps)) row = FindTagEntryByName(GpsTagTable, name);
    if (!row && (mask & tgIptc)) row = FindTagEntryByName(IptcTagTable, name);
    if (!row && (mask & tgMakerNotes)) {
        if (auto table = MakerTable(make)) row = FindTagEntryByName(*table, name);
        if (!row && MakePrefix(make) == "CANON") {
            // These values have no tag of their own: each is one item inside the formatted text of
            // a maker tag. The name leads to the record, the record to its tag, and the item is
            // then found by its label.
            for (const CanonRecord& rec : kCanonRecords) {
                const TTagEntry* sub = FindTagEntryByName(*rec.table, name);
                if (!sub) continue;
                const TTifTag* tag = ExifMarkerNotesIFD.FindTag(rec.makerTag);
                const TTagEntry* canonRow = FindTagEntryByNumber(CanonTagTable, rec.makerTag);
                // Once a table knows the name the search ends, even if the file lacks the record;
                // later tables are not tried.
                if (!tag || !canonRow) return "";
                const std::vector<std::string> items = InlineItems(FormatTagValue(*tag, *canonRow));
                const std::string label = sub->Label();
                // Searching from the back makes the last item that starts with the label count.
                // The value is what follows the separator.
                for (auto it = items.rbegin(); it != items.rend(); ++it)
                    if (StartsText(label, *it)) return TextAfter(*it, ValueSeparator);
                return "";
            }
        }
    }
    if (!row) return "";
    const TTifTag* tag = FindTag(row->Tag, mask);
    if (!tag) return "";
    std::string text = FormatTagValue(*tag, *row);
    if (text.empty() && row->Tag == 34855) text = GetIsoText();
    return text;
}

std::string TTif::GetExposureTimeText() {
    std::string t = GetTagValueByName("ExposureTime", tgAll);
    // The shutter speed stands in both when the exposure time is missing and when it formats to an
    // empty text.
    return t.empty() ? GetTagValueByName("ShutterSpeedValue", tgAll) : t;
}

std::string TTif::GetImageSizeText() const {
    auto text = [this](int number) {
        const TTifTag* t = FindTag(number);
        const TTagEntry* row = FindExifTagEntry(number);
        return t && row ? FormatTagValue(*t, *row) : std::string();
    };
    std::string w = text(40962), h = text(40963);
    // Width and height are replaced together, so the Exif pixel size (40962, 40963) is not mixed
    // with the directory's own size (256, 257).
    if (w.empty()) w = text(256), h = text(257);
    if (w.empty()) return "";
    const TTifTag* orientation = FindTag(274);
    if (orientation && orientation->NumericValue() != 1 && orientation->NumericValue() != 3) return h + "x" + w;
    return w + "x" + h;
}

std::string TTif::GetPhotoDateText() const {
    auto text = [this](int number) {
        const TTifTag* t = FindTag(number);
        return t ? t->TagValue() : std::string();
    };
    // Each date tag is paired with its own fraction of a second: first when the picture was taken,
    // then when it was digitised, then when the file was changed. A missing or zero date moves on
    // to the next pair.
    const int pairs[3][2] = {{36867, 37521}, {36868, 37522}, {306, 37520}};
    for (const auto& p : pairs) {
        const std::string date = Trim(text(p[0]));
        if (!NonZeroDate(date)) continue;
        const std::string sub = Trim(text(p[1]));
        // The fraction is joined with a colon, so 2004:05:06 07:08:09 and 123 give 2004:05:06
        // 07:08:09:123. A fraction that is not a number is left off.
        return detail::TextToFloat(sub) ? date + ":" + sub : date;
    }
    return "";
}

// Reads by fixed columns, as in 2004:05:06 07:08:09, and does not check the separators between
// them. Returns 0.0 for text that is too short or is not a valid date and time, so callers must
// take 0.0 as no date.
double ParseExifDateTime(const std::string& text) {
    if (text.size() < 19) return 0.0;
    auto part = [&](size_t from, size_t n) {
        // The value -1 marks a part that is not a number, because 0 is a valid hour, minute or
        // second.
        int32_t v = -1;
        return TryStrToInt(text.substr(from, n), v) ? v : -1;
    };
    const int y = part(0, 4), mo = part(5, 2), d = part(8, 2), h = part(11, 2), mi = part(14, 2), s = part(17, 2);
    int ms = 0;
    if (text.size() > 20) {
        ms = part(20, std::min<size_t>(3, text.size() - 20));
        if (ms < 0) return 0.0;
    }
    TDateTime date = 0, time = 0;
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return 0.0;
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, std::min(ms, 999), time)) return 0.0;
    // A TDateTime counts days, with the time as a fraction of one: noon adds 0.5.
    return date + time;
}

double TTif::GetPhotoDate() const {
    const std::string text = GetPhotoDateText();
    return NonZeroDate(text) ? ParseExifDateTime(text) : 0.0;
}

std::string TTif::GetIsoText() {
    // The Exif tag wins whenever it exists; the maker notes are asked only without it.
    if (const TTifTag* iso = FindTag(34855)) return iso->TagVariant().AsText();
    const std::string make = MakePrefix(GetCameraMake());
    if (make == "NIKON") {
        // The notes may not have been parsed yet, so they are read on demand. This is one reason
        // the method cannot be const.
        if (ExifMarkerNotesIFD.Empty()) ParseMakerNotes(nullptr, nullptr, 0);
        const TTifTag* t = ExifMarkerNotesIFD.FindTag(2);
        if (!t) return "";
        std::string text = t->TagVariant().AsText();
        if (text.find(',') != std::string::npos) {
            auto a = detail::TextToFloat(TextBefore(text, ",")), b = detail::TextToFloat(TextAfter(text, ","));
            // The tag can hold two numbers, of which the larger is taken: "0,200" gives 200. If
            // either half is not a number, the text is returned whole.
            if (a && b) return *a >= *b ? Trim(TextBefore(text, ",")) : Trim(TextAfter(text, ","));
        }
        return text;
    }
    if (make == "CANON") {
        std::vector<std::string> lines;
        // Here the value sits inside a maker record, which the dump spreads over separate lines.
        // The whole dump is therefore built just to find the first line that starts with "ISO = ".
        // The dump must not call this method in turn, or the calls would not end.
        GetMetadataText(lines, tgAll);
        for (const std::string& line : lines)
            if (line.size() >= 6 && SameText(line.substr(0, 6), "ISO = ")) return TextAfter(line, ValueSeparator);
    }
    return "";
}

std::string TTif::GetLensText() {
    const std::string make = MakePrefix(GetCameraMake());
    if (make == "NIKON") return GetTagValueByName("LensInformation", tgMakerNotes);
    if (make == "CANON")
        return GetTagValueByName("LensShortFocal", tgMakerNotes) + "-" +
               GetTagValueByName("LensLongFocal", tgMakerNotes) + " mm";
    return "";
}

std::string TTif::BuildExifSummary(const std::string& separator, bool withLabels) {
    const std::string make = GetCameraMake();
    std::string text = make;
    if (!make.empty()) text += "-";
    text += GetCameraModel();
    auto add = [&](const std::string& part) {
        if (!text.empty()) text += separator;
        text += part;
    };
    // No result means that the tag or its table row is missing, and the summary then skips the
    // part along with its separator. A tag that formats to an empty text still adds its label.
    auto formatted = [this](int number) -> std::optional<std::string> {
        const TTifTag* t = FindTag(number);
        const TTagEntry* row = FindExifTagEntry(number);
        if (!t || !row) return std::nullopt;
        return FormatTagValue(*t, *row);
    };
    // The first 10 characters are the date without the time: 2004:05:06 out of 2004:05:06
    // 07:08:09.
    if (auto d = formatted(306)) add((withLabels ? "Date/Time: " : "") + d->substr(0, 10));
    if (auto f = formatted(37386)) add((withLabels ? "Focal Length: " : "") + *f);
    if (auto f = formatted(33437)) add((withLabels ? "F-Number: " : "") + *f);
    if (auto e = formatted(33434)) add((withLabels ? "Exposure Time: " : "") + *e);
    // Taken from GetIsoText rather than from the tag, so that a value found only in the maker
    // notes is shown too.
    const std::string iso = GetIsoText();
    if (!iso.empty()) add((withLabels ? "ISO: " : "ISO-") + iso);
    if (auto f = formatted(37385)) add((withLabels ? "Flash: " : "Flash-") + *f);
    return text;
}

void TTif::DumpDirectory(std::vector<std::string>& lines, const TTifIFD& ifd, TTagTable table) {
    const size_t before = lines.size();
    try {
        for (int i = 0; i < ifd.Tags.Count(); ++i) {
            const TTifTag& tag = ifd.Tags[i];
            // Values above 3072 bytes are left out of the dump, as are tags numbered 0.
            if (tag.Data().size() > 3072 || tag.TagNumber == 0) continue;
            const TTagEntry* row = FindTagEntryByNumber(table, tag.TagNumber);
            if (!row || IsSkipRow(*row)) continue;
            const std::string line = row->Label() + ValueSeparator + FormatTagValue(tag, *row);
            // A record packed into one value becomes one line per item, closed by an empty line.
            // GetIsoText relies on this split to find its line.
            if (line.find("INLINE;") != std::string::npos) {
                for (const std::string& item : InlineItems(line)) lines.push_back(item);
                lines.push_back("");
            } else {
                lines.push_back(line);
            }
        }
    } catch (const std::exception&) {
    }
    if (lines.size() > before) lines.push_back(" ");
}

void TTif::GetMetadataText(std::vector<std::string>& lines, int mask) {
    // Lines are appended and the caller's list is not cleared first.
    if (!HasExif()) return;
    if (ByteOrder == tboIntel) lines.push_back("Intel Byte Order");
    if (ByteOrder == tboMotorola) lines.push_back("Motorola Byte Order");
    if (mask & tgChain)
        for (int i = 0; i < IFDs.Count(); ++i) DumpDirectory(lines, IFDs[i], ExifTagTable);
    if (mask & tgExif) DumpDirectory(lines, ExifIFD, ExifTagTable);
    if ((mask & tgMakerNotes) && FindTag(271)) {
        const std::string make = MakePrefix(GetCameraMake());
        std::optional<TTagTable> table = MakerTable(make);
        if (make == "NIKON") {
            const std::string& type = ExifMarkerNotesIFD.IFDType;
            bool type23 = type == "2" || type == "3";
            // Reached when the variant is unset or is not 1, 2 or 3. The Exif version then
            // decides: "0220" reads as 220, above 210, and selects the type 2/3 table, while
            // "0210" selects type 1.
            if (type != "1" && !type23) {
                // A version that is not a number counts as an early one rather than ending the dump.
                const TTifTag* version = FindTag(36864);
                auto n = version ? detail::TextToInteger(version->RawTagValue()) : std::nullopt;
                type23 = n && *n > 210;
            }
            table = type23 ? NikonType23TagTable : NikonType1TagTable;
        }
        // An unknown make has no table, so its notes are passed over.
        if (table) DumpDirectory(lines, ExifMarkerNotesIFD, *table);
        lines.push_back(" ");
    }
    if (mask & tgIptc) {
        lines.push_back(" ");
        if (HasIptc()) {
            lines.push_back(" IPTC Segment Available!\r\n");
            DumpDirectory(lines, IPTCIFD, IptcTagTable);
        }
    }
}

}  // namespace vx
