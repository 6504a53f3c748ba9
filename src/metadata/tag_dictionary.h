#pragma once
// The tag dictionary: fixed tables that name and format every metadata field (TIFF/EXIF, GPS, IPTC record 2
// and the maker-note tags of several makers, Canon sub-records included). Every look-up and every formatting
// call runs under TagDictionaryLock, which the same thread may re-enter (a Canon record formats its items
// through FormatTagValue while the outer call holds the lock).
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace vx {

class TTifTag;

// A special formatter receives the value as text and returns the display text.
using TTagFormatter = std::string (*)(const std::string& valueText);

struct TTagEntry {
    uint16_t Record;          // IPTC record number (2, or 8 for the one record-8 row); 0 elsewhere
    uint16_t Tag;             // tag or dataset number; look-ups compare these 16 bits
    const char* Name;         // "Skip" (any case) hides the row from the text dump
    const char* Description;  // display label; empty means Name serves as label
    const char* ValueNames;   // "key:name" items joined by ","; or empty
    const char* Format;       // a format for the value ("%5.2f", "%s sec", "%dK", ...) or empty
    int32_t IptcMaxLength;    // IPTC rows: the dataset's maximum length in bytes; 0 elsewhere
    TTagFormatter Formatter;  // a special formatter or nullptr

    // The row's display label.
    std::string Label() const { return (Description && *Description) ? Description : Name; }
};

using TTagTable = std::span<const TTagEntry>;

extern const TTagTable ExifTagTable;
extern const TTagTable GpsTagTable;
extern const TTagTable IptcTagTable;
extern const TTagTable NikonType1TagTable;
extern const TTagTable NikonType23TagTable;
extern const TTagTable CanonTagTable;
extern const TTagTable CanonSettingsTagTable;
extern const TTagTable CanonFocalLengthTagTable;
extern const TTagTable CanonShotInfoTagTable;
extern const TTagTable CanonPanoramaTagTable;
extern const TTagTable CanonColorInfoTagTable;
extern const TTagTable CanonLensInfoTagTable;
extern const TTagTable CanonFileInfoTagTable;
extern const TTagTable OlympusTagTable;
extern const TTagTable CasioTagTable;
extern const TTagTable FujifilmTagTable;
extern const TTagTable SeikoTagTable;
extern const TTagTable SanyoTagTable;

inline constexpr const char* ListSeparator = ",";
inline constexpr const char* ValueSeparator = " = ";

// The dictionary's one lock. It lives in static storage so that it exists whatever the start-up order;
// InitTagDictionary and DoneTagDictionary mark the unit's life for the start-up sequence.
std::recursive_mutex& TagDictionaryLock();
void InitTagDictionary();
void DoneTagDictionary();

// Look-ups under the lock; nullptr means not found.
const TTagEntry* FindTagEntryByNumber(TTagTable table, int number);
const TTagEntry* FindTagEntryByName(TTagTable table, const std::string& name);
const TTagEntry* FindExifTagEntry(int number);
const TTagEntry* FindIptcTagEntry(int number);
void ListTagNames(TTagTable table, std::vector<std::string>* list);
void ListExifTagNames(std::vector<std::string>* list);
void ListIptcTagNames(std::vector<std::string>* list);

// The display text of a tag through a row; never raises.
std::string FormatTagValue(const TTifTag& tag, const TTagEntry& row);
// The name of a value from a value-name list, or the value text itself.
std::string DecodeValueName(const std::string& valueText, const std::string& valueNames);
// "INLINE;" followed by "\"label = text\"" pieces for the items of a Canon record.
std::string DecodeCanonRecord(const std::string& valueText, TTagTable subTable);

// The first row with that number across the tables a tag's name comes from (each search takes the lock).
const TTagEntry* LookupTagEntry(int number);

// Text helpers over a separator.
std::string TextBefore(const std::string& text, const std::string& separator);
std::string TextAfter(const std::string& text, const std::string& separator);
int CountSeparators(const std::string& text, const std::string& separator);
std::string NthItem(const std::string& text, const std::string& separator, int n);  // n counted from 1
// "n/d" or "w n/d" as a number; 0 when the text is not of that form.
double ParseRationalText(const std::string& text);
// "yyyy:mm:dd hh:nn:ss" of a date-time given as days since 1899-12-30.
std::string FormatExifDateTime(double dateTime);

// The special formatters (rows point at these).
std::string FormatNikonLens(const std::string& valueText);
std::string FormatNikonColorHue(const std::string& valueText);
std::string FormatCanonSettings(const std::string& valueText);
std::string FormatCanonFocalLength(const std::string& valueText);
std::string FormatCanonShotInfo(const std::string& valueText);
std::string FormatCanonPanorama(const std::string& valueText);
std::string FormatCanonColorInfo(const std::string& valueText);
std::string FormatCanonLensInfo1D(const std::string& valueText);
std::string FormatCanonFileInfo(const std::string& valueText);
std::string FormatGpsCoordinate(const std::string& valueText);
std::string FormatGpsTimeStamp(const std::string& valueText);
std::string FormatComponentsConfiguration(const std::string& valueText);
std::string FormatUserComment(const std::string& valueText);
std::string FormatPresence(const std::string& valueText);
std::string FormatShutterSpeed(const std::string& valueText);
std::string FormatXpText(const std::string& valueText);

}  // namespace vx
