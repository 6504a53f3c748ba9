// EXIF/IPTC <-> XMP: the import fills a packet's model from a metadata document through the tag-to-XMP mapping
// and a few fixed rules; the export writes mapped values back into IPTC datasets and a few EXIF tags.
#include <iconv.h>
#include <unistd.h>

#include <QString>
#include <filesystem>
#include <set>

#include "framework/public_unit.h"
#include "metadata/detail/owned.h"
#include "metadata/tag_dictionary.h"
#include "metadata/tif.h"
#include "metadata/xmp_packet.h"
#include "metadata/xmp_schema_catalogue.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/text_encoding.h"

namespace vx {

namespace {

constexpr int kTagComponentsConfiguration = 37121;
constexpr int kTagFlash = 37385;
constexpr int kTagFileSource = 41728;
constexpr int kTagSceneType = 41729;
constexpr int kTagXPTitle = 40091;
// These are IPTC dataset numbers, kept in the same TagNumber field that holds the EXIF tag numbers
// above.
constexpr int kIptcSubjectReference = 12;
constexpr int kIptcKeywords = 25;
constexpr int kIptcDateCreated = 55;
constexpr int kIptcTimeCreated = 60;
constexpr int kIptcProgram = 65;
constexpr int kIptcProgramVersion = 70;

// Serves as the title when the metadata gives none. Only the last extension goes:
// "dir/beach.raw.tif" gives "beach.raw".
std::string FileTitle(const std::string& fileName) {
    return std::filesystem::path(fileName).stem().string();
}

// Strips NUL and space padding from the end only; a NUL or space inside the text stays.
std::string TrimEnd(std::string s) {
    while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
    return s;
}

// Converts bytes in the charset named by from into UTF-8. An unknown charset gives an empty
// string, and bytes that cannot be converted are dropped one at a time, so one bad byte does not
// lose the rest of the text.
std::string Iconv(const char* from, const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string in = bytes, out(bytes.size() * 4 + 16, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    // iconv moves ip, il, op and ol itself, even when it fails, so after an error the loop goes on
    // from the offending byte. Any error other than a bad or cut-off sequence ends the loop with
    // what has been converted so far.
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
            if (errno != EILSEQ && errno != EINVAL) break;
            ++ip;  // a byte that is no character of the set is left out
            --il;
        }
    }
    iconv_close(cd);
    // ol is the room left over, so the size minus ol is the number of bytes written.
    out.resize(out.size() - ol);
    return out;
}

// UserComment by its 8-byte character code: UNICODE in the document's byte order, JIS as JIS X 0208 (raw
// two-byte codes or with ISO-2022 escapes), ASCII and the undefined code as the document's text rule.
std::string UserCommentText(const TTifTag& tag, TTifByteOrder order) {
    const std::vector<uint8_t>& d = tag.Data();
    // Eight bytes of character code come first: a shorter value (the 6-byte "ASCII" a JPEG without a comment
    // is given) holds no text.
    if (d.size() <= 8) return {};
    // The code is compared by its prefix only, so whatever pads it to eight bytes does not matter.
    const std::string code = std::string(d.begin(), d.begin() + 8);
    const std::string body(d.begin() + 8, d.end());
    if (code.rfind("UNICODE", 0) == 0) {
        std::string out;
        // Steps through two-byte units; an odd last byte is ignored.
        for (size_t i = 0; i + 1 < body.size(); i += 2) {
            const auto b0 = static_cast<uint8_t>(body[i]), b1 = static_cast<uint8_t>(body[i + 1]);
            uint32_t c = order == tboMotorola ? (b0 << 8 | b1) : (b1 << 8 | b0);
            if (c >= 0xD800 && c < 0xDC00 && i + 3 < body.size()) {
                const auto c0 = static_cast<uint8_t>(body[i + 2]), c1 = static_cast<uint8_t>(body[i + 3]);
                const uint32_t low = order == tboMotorola ? (c0 << 8 | c1) : (c1 << 8 | c0);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D
                    // << 10) + 0x200 = 0x1F600. The extra i += 2 skips the low half, which would
                    // otherwise be read again as a character of its own.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            // A NUL unit ends the text, so anything after it in the buffer is not read.
            if (c == 0) break;
            AppendUtf8(out, c);
        }
        return TrimEnd(out);
    }
    if (code.rfind("JIS", 0) == 0) {
        // An escape byte means the text switches character sets by itself, so it goes to the
        // decoder unchanged; setting high bits as below would spoil the escapes.
        if (body.find('\x1B') != std::string::npos) return TrimEnd(Iconv("ISO-2022-JP", body));
        std::string euc = body;
        // Raw JIS X 0208 codes become EUC-JP by setting the high bit of each byte: 24 22 turns
        // into A4 A2. Spaces and NULs lie outside the range and stay as they are, so TrimEnd can
        // still remove them as padding.
        for (char& c : euc)
            if (static_cast<uint8_t>(c) >= 0x21 && static_cast<uint8_t>(c) < 0x7F) c = static_cast<char>(c | 0x80);
        return TrimEnd(Iconv("EUC-JP", TrimEnd(euc)));
    }
    const std::string raw = tag.RawTagValue();
    // The decoded text may be shorter than the raw data, and substr throws when its start lies
    // past the end, hence the min.
    return TrimEnd(raw.substr(std::min<size_t>(8, raw.size())));
}

// One text per component of a numeric tag (several components give one array element each).
std::vector<std::string> ComponentTexts(const TTifTag& tag) {
    const std::vector<uint8_t>& d = tag.Data();
    const int size = ComponentSize(tag.DataFormat);
    std::vector<std::string> out;
    if (size <= 0) return out;
    // Assembles n bytes with the lowest first, whatever the document's byte order: 2C 01 gives
    // 0x012C = 300.
    auto u = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | d[at + static_cast<size_t>(k)];
        return v;
    };
    // A cut-off last component is dropped, and at most 4096 elements are produced however long the
    // data is.
    for (size_t at = 0; at + static_cast<size_t>(size) <= d.size() && out.size() < 4096; at += size) {
        switch (tag.DataFormat) {
            case tdfUnsignedByte:
                out.push_back(IntToStr(d[at]));
                break;
            case tdfSignedByte:
                out.push_back(IntToStr(static_cast<int8_t>(d[at])));
                break;
            case tdfUnsignedShort:
                out.push_back(IntToStr(static_cast<int64_t>(u(at, 2))));
                break;
            case tdfSignedShort:
                out.push_back(IntToStr(static_cast<int16_t>(u(at, 2))));
                break;
            case tdfUnsignedLong:
                out.push_back(IntToStr(static_cast<int64_t>(u(at, 4))));
                break;
            case tdfSignedLong:
                // The cast to the signed type of the same width restores the sign: FF FF FF FF
                // gives -1, not 4294967295.
                out.push_back(IntToStr(static_cast<int32_t>(u(at, 4))));
                break;
            case tdfUnsignedRational:
                // Rationals stay fractions, "1/3" rather than a rounded decimal; the numerator
                // comes first and the denominator four bytes later.
                out.push_back(IntToStr(static_cast<int64_t>(u(at, 4))) + "/" +
                              IntToStr(static_cast<int64_t>(u(at + 4, 4))));
                break;
            case tdfSignedRational:
                out.push_back(IntToStr(static_cast<int32_t>(u(at, 4))) + "/" +
                              IntToStr(static_cast<int32_t>(u(at + 4, 4))));
                break;
            default:
                return {};
        }
    }
    return out;
}

// True for text with nothing but zeros, spaces and separators, such as "0000:00:00 00:00:00", and
// for empty text. T counts as a separator so that a joined date and time can be blank too.
bool IsBlankDate(const std::string& text) {
    for (char c : text)
        if (c != ' ' && c != '0' && c != ':' && c != '-' && c != 'T' && c != '\0') return false;
    return true;
}

// A field that the structure does not have is passed over silently.
void SetField(TMacroParam* structure, const char* command, const Variant& v) {
    if (TMacroParam* f = structure->CustomParams()->FindByCommand(command, false)) f->SetParamContent(v);
}

}  // namespace

// ---- import

void TXMP::ImportDirectoryTags(const TTifIFD& ifd, const TTif& tif, std::set<int>* seen,
                               std::set<TMacroParam*>* filled) {
    if (!TagToXmpMapping || !XMPSchemaCatalogue) return;
    for (int i = 0; i < ifd.Tags.Count(); ++i) {
        const TTifTag& tag = ifd.Tags[i];
        try {
            // A later directory (the thumbnail's) does not overwrite what an earlier one gave.
            if (seen && !seen->insert(tag.TagNumber).second) continue;
            const TImageMetaMapping* m = TagToXmpMapping->Mappings->FindByImageField(IntToStr(tag.TagNumber));
            if (!m) continue;
            const std::string field = m->MetaField();
            const size_t colon = field.find(':');
            if (colon == std::string::npos) continue;
            // The part before the colon picks the schema and the full name picks the property:
            // "dc:title" looks up prefix "dc", then "dc:title" inside it.
            const TMacroParam* schema = XMPSchemaCatalogue->FindById(field.substr(0, colon), false);
            const TMacroParam* def = schema ? schema->SubParams()->FindByCommand(field, true) : nullptr;
            if (!def) continue;
            const bool dateTag = def->DataType() == dtDateTime;
            std::string text =
                tag.TagNumber == kTagUserComment ? UserCommentText(tag, tif.ByteOrder) : tag.RawTagValue();
            if (dateTag && IsBlankDate(text)) continue;
            if (tag.TagNumber == kTagUserComment && text.empty()) continue;  // a code and no comment
            TMacroParam* p = EnsureData(def, true);
            if (!p) continue;
            const Variant value = TextToValue(p, text);
            if (IsArrayParamType(p->ParamType())) {
                // Repeated datasets (two By-lines) add elements; the first replaces the defaults.
                const bool first = !filled || filled->insert(p).second;
                if (first) p->ArrayContent()->Clear();
                // One value may hold several keywords: "sea, sky" becomes the elements "sea" and
                // "sky". Empty text still adds one empty element.
                if (tag.TagNumber == kIptcSubjectReference || tag.TagNumber == kIptcKeywords) {
                    size_t start = 0;
                    for (;;) {
                        const size_t at = text.find(',', start);
                        p->AddArrayElement(
                            Trim(text.substr(start, at == std::string::npos ? std::string::npos : at - start)));
                        if (at == std::string::npos) break;
                        start = at + 1;
                    }
                } else if (tag.TagNumber == kTagComponentsConfiguration) {
                    // Each byte is a number of its own, so the elements come from the data and not
                    // from the tag's text.
                    for (uint8_t b : tag.Data()) p->AddArrayElement(static_cast<int>(b));
                } else if (tag.TagNumber == kTagUserComment) {
                    p->AddArrayElement(text);
                } else if (const auto parts = ComponentTexts(tag); parts.size() > 1) {
                    for (const std::string& part : parts) p->AddArrayElement(TextToValue(p, part));
                } else {
                    p->AddArrayElement(value);
                }
            } else if (tag.TagNumber == kTagFlash) {
                // The bits as the XMP standard reads them.
                const uint32_t v = tag.NumericValue();
                SetField(p, "exif:Fired", (v & 1) != 0);
                SetField(p, "exif:Return", static_cast<int>((v >> 1) & 3));
                SetField(p, "exif:Mode", static_cast<int>((v >> 3) & 3));
                SetField(p, "exif:Function", (v & 0x20) != 0);
                SetField(p, "exif:RedEyeMode", (v & 0x40) != 0);
            } else if (tag.TagNumber == kTagFileSource || tag.TagNumber == kTagSceneType) {
                // The value is the first raw byte taken as a number; with no data the property is
                // left as EnsureData gave it.
                if (!tag.Data().empty()) p->SetParamContent(static_cast<int>(tag.Data()[0]));
            } else {
                p->SetParamContent(value);
            }
        } catch (const std::exception&) {
            // This tag only.
        }
    }
}

// Sets photoshop:DateCreated from the EXIF original date. The IPTC date, joined to its time by a
// T, is used only when that EXIF tag is absent.
void TXMP::ImportDateCreated(const TTif& tif) {
    std::string text;
    if (const TTifTag* original = tif.ExifIFD.FindTag(36867)) {
        text = original->RawTagValue();
    } else if (const TTifTag* date = tif.IPTCIFD.FindTag(kIptcDateCreated)) {
        text = date->RawTagValue();
        if (const TTifTag* time = tif.IPTCIFD.FindTag(kIptcTimeCreated)) text += "T" + time->RawTagValue();
    }
    // Without a source date, or with a blank one, nothing is made up.
    if (Trim(text).empty() || IsBlankDate(text)) return;
    const TMacroParam* def = FindDefinition(kNsPhotoshop, "photoshop:DateCreated");
    if (!def) return;
    const TDateTime when = XMPToDateTime(text);
    // Zero stands for no date, so text that yields it leaves the property alone.
    if (when == 0) return;
    EnsureData(def, true)->SetParamContent(Variant::FromDateTime(when));
}

// Later steps overwrite earlier ones: first all directories, then Exif, then IPTC. Each flag
// switches on its own step, and properties that no step supplies keep what the packet already had.
void TXMP::ImportFromTif(const TTif& tif, bool allDirectories, bool exif, bool iptc) {
    if (allDirectories) {
        // Set before the directories are read, so that a title tag found there replaces the file
        // name.
        SetValue(kNsDc, "dc:title", FileTitle(tif.FileName));
        // Both sets are shared by all directories; that is how the first directory with a tag
        // takes precedence over later ones.
        std::set<int> seen;
        std::set<TMacroParam*> filled;
        for (int i = 0; i < tif.IFDs.Count(); ++i) ImportDirectoryTags(tif.IFDs[i], tif, &seen, &filled);
    }
    if (exif) {
        ImportDirectoryTags(tif.ExifIFD, tif, nullptr, nullptr);
        auto& doc = const_cast<TTif&>(tif);
        // Without the focal lengths the lens text is only its frame ("- mm"): no lens is known.
        if (const std::string lens = doc.GetLensText(); !lens.empty() && Trim(lens) != "- mm")
            SetValue(kNsLmx, "lmx:LensInformation", lens);
        // Comes after the tag import, so this text replaces the ISO value mapped from the plain
        // tag.
        if (const std::string iso = doc.GetIsoText(); !iso.empty()) SetValue(kNsExif, "exif:ISOSpeedRatings", iso);
    }
    if (iptc) {
        std::set<TMacroParam*> filled;
        ImportDirectoryTags(tif.IPTCIFD, tif, nullptr, &filled);
        // Must follow the mapped datasets, because the combined date and time replaces whatever
        // the mapping stored in the same property.
        ImportDateCreated(tif);
        const TMacroParam* title = FindData(kNsDc, "dc:title");
        // The file name is only a fallback here, used when neither the packet nor the import has
        // left a title with visible text.
        if (!title || title->IsEmpty() || title->GetDisplayText().empty())
            SetValue(kNsDc, "dc:title", FileTitle(tif.FileName));
    }
}

void TXMP::ImportIPTCFromTif(const TTif& tif) {
    ImportFromTif(tif, false, false, true);
}

bool TXMP::ImportFromImageFile(const std::string& fileName, bool allDirectories, bool exif, bool iptc) {
    if (!FileExists(fileName)) return false;
    auto tif = detail::MakeOwned<TTif>();
    // LoadFromFile takes no name, so FileName has to be set first; ImportFromTif also derives the
    // fallback title from it.
    tif->FileName = fileName;
    tif->LoadFromFile(true, false);
    ImportFromTif(*tif, allDirectories, exif, iptc);
    return true;
}

bool TXMP::ImportIPTCFromImageFile(const std::string& fileName) {
    ImportFromImageFile(fileName, false, false, true);
    return true;
}

// ---- export

namespace {

// Returns the document's dataset, or appends an empty text dataset with that number for the caller
// to fill.
TTifTag* EnsureIptc(TTif& tif, int number) {
    if (TTifTag* t = tif.FindTag(number, tgIptc)) return t;
    TTifTag* t = tif.IPTCIFD.Tags.Add();
    t->TagNumber = number;
    t->DataFormat = tdfAsciiString;
    return t;
}

// Makes sure there is a first directory and that some directory carries the pointer to the Exif
// directory, then returns the first one.
TTifIFD& Ifd0WithExifPointer(TTif& tif) {
    if (tif.IFDs.Count() == 0) tif.IFDs.Add();
    TTifIFD& ifd0 = tif.IFDs[0];
    if (!tif.IFDs.FindTag(kTagExifOffset).second) {
        TTifTag* pointer = ifd0.Tags.Add();
        pointer->TagNumber = kTagExifOffset;
        pointer->SetLong(0);  // placed when the document is written
    }
    return ifd0;
}

}  // namespace

// Writes every mapped IPTC property that the packet holds. A property missing from the packet
// leaves the document's dataset as it was; a refused value throws and ends the whole export.
void TXMP::ExportMappedIPTC(TTif& tif) {
    if (!TagToXmpMapping) return;
    for (int i = 0; i < TagToXmpMapping->Mappings->Count(); ++i) {
        const TImageMetaMapping* m = TagToXmpMapping->Mappings->GetItem(i);
        int number = 0;
        // The mapping also holds fields that are no IPTC datasets; those are skipped here.
        if (!TryStrToInt(m->ImageField(), number) || !FindIptcTagEntry(number)) continue;
        // Date and time created are written from the date-time itself below.
        if (number == kIptcDateCreated || number == kIptcTimeCreated) continue;
        const TMacroParam* p = data_->Params->FindByCommand(m->MetaField(), true);
        if (!p) continue;
        if (!EnsureIptc(tif, number)->SetValue(p->GetDisplayText())) throw EXMPError("IPTC dataset refused");
    }
}

void TXMP::ExportDateCreated(TTif& tif) {
    const TMacroParam* p = data_->Params->FindByCommand("photoshop:DateCreated", true);
    if (!p || p->ParamContent().IsEmptyOrNull()) return;  // no date is written for none
    const Variant& c = p->ParamContent();
    const std::string text = c.IsString() ? c.StringRef() : DateTimeToXMP(c.AsDateTime());
    const size_t t = text.find('T');
    // Splits the XMP form at the T and drops the hyphens: "2024-01-31T10:15:00" gives the date
    // "20240131". Only the date part loses them, because in the time part a hyphen is the sign of
    // the zone.
    EnsureIptc(tif, kIptcDateCreated)->SetValue(StringReplace(text.substr(0, t), "-", "", rfReplaceAll));
    if (t != std::string::npos) {
        std::string time = StringReplace(text.substr(t + 1), ":", "", rfReplaceAll);
        // IPTC time has no fractions, so the digits from the dot up to the zone go:
        // "101500.25+0100" becomes "101500+0100". Without a zone everything from the dot on is
        // cut.
        if (const size_t dot = time.find('.'); dot != std::string::npos) {
            const size_t zone = time.find_first_of("+-Z", dot);
            time.erase(dot, zone == std::string::npos ? std::string::npos : zone - dot);
        }
        // IPTC wants a numeric offset, so "101500Z" becomes "101500+0000".
        if (!time.empty() && time.back() == 'Z') time.replace(time.size() - 1, 1, "+0000");
        EnsureIptc(tif, kIptcTimeCreated)->SetValue(time);
    }
}

// Runs after ExportMappedIPTC, so these two datasets name this program even if the mapping wrote
// other values to them.
void TXMP::ExportProgramInfo(TTif& tif) {
    EnsureIptc(tif, kIptcProgram)->SetValue(std::string(kXmpProductText));
    EnsureIptc(tif, kIptcProgramVersion)->SetValue(AppVersion());
}

// Writes five packet properties into EXIF tags, reusing a tag found in the directory chain or the
// Exif directory and creating it otherwise. Properties missing from the packet leave their tags
// untouched.
void TXMP::ExportDescriptiveTags(TTif& tif) {
    struct Pair {
        const char* command;
        int tag;
    };
    // Headline comes after the description texts; UserComment lives in the Exif directory.
    static const Pair kPairs[] = {{"dc:description", 270},
                                  {"dc:title", kTagXPTitle},
                                  {"dc:creator", 315},
                                  {"dc:rights", 33432},
                                  {"photoshop:Headline", kTagUserComment}};
    for (const Pair& pair : kPairs) {
        const TMacroParam* p = data_->Params->FindByCommand(pair.command, true);
        if (!p) continue;
        const std::string text = p->GetDisplayText();
        TTifTag* tag = tif.FindTag(pair.tag, tgChain | tgExif);
        if (!tag) {
            TTifIFD& ifd0 = Ifd0WithExifPointer(tif);
            // A new UserComment goes to the Exif directory, which a reader can reach only through
            // the pointer ensured just above.
            TTifIFD& home = pair.tag == kTagUserComment ? tif.ExifIFD : ifd0;
            tag = home.Tags.Add();
            tag->TagNumber = pair.tag;
            tag->DataFormat = pair.tag == kTagUserComment ? tdfUndefined
                              : pair.tag == kTagXPTitle   ? tdfUnsignedByte
                                                          : tdfAsciiString;
        }
        if (pair.tag == kTagXPTitle) {
            // Windows' title: BYTE, UTF-16LE with a closing NUL.
            std::vector<uint8_t> bytes;
            // UTF-16 units are written low byte first: "Hi" becomes 48 00 69 00 00 00, six
            // components. A character beyond the 16-bit range takes two units.
            const std::u16string wide = QString::fromStdString(text).toStdU16String();
            for (char16_t c : wide) {
                bytes.push_back(static_cast<uint8_t>(c & 0xFF));
                bytes.push_back(static_cast<uint8_t>(c >> 8));
            }
            bytes.push_back(0);
            bytes.push_back(0);
            // An existing tag may carry another format, so format and count are set again to match
            // the new bytes.
            tag->DataFormat = tdfUnsignedByte;
            tag->Components = static_cast<uint32_t>(bytes.size());
            tag->SetData(std::move(bytes));
        } else if (pair.tag == kTagUserComment) {
            // The eight-byte character code comes before the text, as UserCommentText expects on
            // import. It counts towards Components, so "Hi" gives 10, and no closing NUL is added.
            std::vector<uint8_t> bytes{'A', 'S', 'C', 'I', 'I', 0, 0, 0};
            bytes.insert(bytes.end(), text.begin(), text.end());
            tag->DataFormat = tdfUndefined;
            tag->Components = static_cast<uint32_t>(bytes.size());
            tag->SetData(std::move(bytes));
        } else if (!tag->SetValue(text)) {
            throw EXMPError("EXIF tag refused");
        }
    }
}

// Turns an exception from any step into false. Nothing is rolled back: what the earlier steps
// wrote stays in tif.
bool TXMP::ExportTags(TTif& tif) {
    try {
        ExportMappedIPTC(tif);
        ExportDateCreated(tif);
        ExportProgramInfo(tif);
        ExportDescriptiveTags(tif);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TXMP::ExportTagsToImageFile(const std::string& fileName) {
    // Checked before loading, so a missing or read-only file is turned down without being parsed.
    if (!FileExists(fileName) || ::access(fileName.c_str(), W_OK) != 0) return false;
    auto tif = detail::MakeOwned<TTif>();
    tif->FileName = fileName;
    tif->LoadFromFile(true, false);
    ExportTags(*tif);
    return tif->SaveMetadata();
}

}  // namespace vx
