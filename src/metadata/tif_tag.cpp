/*
 * Reads, converts, displays and writes the 12-byte entries of a TIFF directory together with their
 * values. Loading brings a value's bytes into one held order, which the text and number accessors
 * decode by field type, and writing converts a copy back to the order asked for. A list is saved
 * in two passes: first the values, which settles each tag's count, inline flag and offset, then
 * the sorted entries that record them. The order matters, since an entry written before its value
 * would carry stale numbers. Display text comes in a raw form, a typed variant and a form made
 * through the tag dictionary.
 */
#include "metadata/tif_tag.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "metadata/detail/byte_property.h"
#include "metadata/detail/number_text.h"
#include "metadata/detail/text_bytes.h"
#include "metadata/tag_dictionary.h"
#include "platform/rtl/format_settings.h"

namespace vx {

namespace {

// Indexed by field type 0 to 12. Type 0 has size 0, the same answer ComponentSize gives for types
// above 12, so 0 means "no known size" throughout.
constexpr int kComponentSize[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// Shared by the whole process and null until a handler is set, in which case a beep does nothing.
TBeepHandler g_beep = nullptr;

// The piece size in which a value is converted between byte orders. ASCII, the maker note (its own
// structure) and the IPTC block (raw IIM bytes, whatever type it was filed under) are never converted.
int ConversionUnit(const TTifTag& tag) {
    // A unit of 1 leaves the bytes as they are.
    if (tag.DataFormat == tdfAsciiString || tag.TagNumber == kTagMakerNote || tag.TagNumber == kTagIptc) return 1;
    // A rational takes 8 bytes but is two 4-byte numbers. Converting it in one piece of 8 would
    // also swap numerator and denominator.
    if (tag.DataFormat == tdfUnsignedRational || tag.DataFormat == tdfSignedRational) return 4;
    return ComponentSize(tag.DataFormat);
}

// Tags whose single unsigned rational RawTagValue shows in reduced form; other tags keep the
// fraction as stored.
bool IsReducedRational(int number) {
    return number == 33434 || number == 37377 || number == 37378 || number == 37380 || number == 37386;
}

// Tags whose single rational TagVariant gives as a fraction such as "1/60" instead of a real
// number. Each of them is also in IsReducedRational.
bool IsRationalKeptAsText(int number) {
    return number == 33434 || number == 37377 || number == 37380;
}

std::string FractionText(int64_t n, int64_t d) {
    return std::to_string(n) + "/" + std::to_string(d);
}

// Reads component number index as a T in the machine's byte order. An index past the data gives
// zero, so callers may ask for component 0 of an empty value. Copying with memcpy avoids an
// unaligned read.
template <typename T>
T Component(const std::vector<uint8_t>& data, size_t index) {
    T v{};
    if ((index + 1) * sizeof(T) <= data.size()) std::memcpy(&v, data.data() + index * sizeof(T), sizeof(T));
    return v;
}

// The separator goes between parts only, so an empty list gives an empty string and a single part
// stands alone.
std::string Joined(const std::vector<std::string>& parts) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) s += ListSeparator;
        s += parts[i];
    }
    return s;
}

// Each component of a numeric value as text; empty vector for non-numeric types.
std::vector<std::string> NumericItems(const TTifTag& tag, size_t count) {
    std::vector<std::string> items;
    const auto& data = tag.Data();
    for (size_t i = 0; i < count; ++i) {
        switch (tag.DataFormat) {
            case tdfUnsignedByte:
                // to_string promotes the byte to int, so a stored 65 gives "65" and not the letter
                // "A".
                items.push_back(std::to_string(Component<uint8_t>(data, i)));
                break;
            case tdfUnsignedShort:
                items.push_back(std::to_string(Component<uint16_t>(data, i)));
                break;
            case tdfUnsignedLong:
                items.push_back(std::to_string(Component<uint32_t>(data, i)));
                break;
            case tdfSignedByte:
                items.push_back(std::to_string(Component<int8_t>(data, i)));
                break;
            case tdfSignedShort:
                items.push_back(std::to_string(Component<int16_t>(data, i)));
                break;
            case tdfSignedLong:
                items.push_back(std::to_string(Component<int32_t>(data, i)));
                break;
            case tdfSingleFloat:
                items.push_back(detail::FloatText(Component<float>(data, i)));
                break;
            case tdfDoubleFloat:
                items.push_back(detail::FloatText(Component<double>(data, i)));
                break;
            default:
                break;
        }
    }
    return items;
}

// Numerator and denominator of component i, as the signed 32-bit numbers "%d" shows.
void RationalParts(const TTifTag& tag, size_t i, int64_t& n, int64_t& d) {
    // Pair i occupies the 4-byte numbers 2i and 2i + 1, so component 1 is read from bytes 8 to 15.
    // An unsigned 4294967295 comes out as -1 here, and a caller needing the full unsigned range
    // must read the parts itself.
    n = Component<int32_t>(tag.Data(), 2 * i);
    d = Component<int32_t>(tag.Data(), 2 * i + 1);
}

}  // namespace

// Gives 0 for type 0 and for types above 12. Callers must test for 0 before dividing by the
// result.
int ComponentSize(uint8_t dataFormat) {
    return dataFormat <= 12 ? kComponentSize[dataFormat] : 0;
}

void SetMetadataBeepHandler(TBeepHandler handler) {
    g_beep = handler;
}
void MetadataBeep() {
    if (g_beep) g_beep();
}

// Shortens a fraction without finding the full common divisor. Shared factors of ten go first,
// then the smaller number is divided out if it divides the larger: 50/100 becomes 5/10, then 1/2.
// 4/6 stays as it is, and so does a fraction with a zero or negative part.
void ReduceFraction(int64_t& n, int64_t& d) {
    while (n >= 10 && d >= 10 && n % 10 == 0 && d % 10 == 0) {
        n /= 10;
        d /= 10;
    }
    if (n >= 2 && d >= 2) {
        if (d > n && d % n == 0) {
            d /= n;
            n = 1;
        }
        if (n > d && n % d == 0) {
            n /= d;
            d = 1;
        }
    }
}

// Reduces only when the result is a whole number: 48/2 becomes 24/1 and 0/5 becomes 0/1, while
// 5/10 is untouched. The zero test must come first because of the remainder. With 64-bit operands,
// the lowest 32-bit number divided by -1 does not overflow.
void ReduceWholeFraction(int64_t& n, int64_t& d) {
    if (d != 0 && n % d == 0) {
        n /= d;
        d = 1;
    }
}

std::string TTagVariant::AsText() const {
    switch (kind) {
        case Integer:
            return std::to_string(integer);
        case Real:
            return detail::FloatText(real);
        default:
            return text;
    }
}

// Multiplies in 64 bits because the count comes from the file. A count of 0x20000000 with 8-byte
// components would wrap to 0 in 32 bits and pass for an inline value.
uint64_t TTifTag::DeclaredSize() const {
    return static_cast<uint64_t>(Components) * static_cast<uint64_t>(ComponentSize(DataFormat));
}

// The field type is published as its number, so a type above 12 read from a file is stored as it came.
const TClassInfo& TTifTag::StaticClass() {
    // The local static registers the class once, on the first call. The four text properties get
    // no setter, as they are computed from the number, type and bytes.
    static const TClassInfo& info =
        TClassBuilder<TTifTag>("TTifTag", &TXOMObject::StaticClass())
            .Int("TagNumber", [](const TTifTag& t) { return t.TagNumber; }, [](TTifTag& t, int v) { t.TagNumber = v; })
            .Int<uint8_t>("DataFormat", [](const TTifTag& t) { return t.DataFormat; },
                          [](TTifTag& t, uint8_t v) { t.DataFormat = v; })
            .Int<uint32_t>("Components", [](const TTifTag& t) { return t.Components; },
                           [](TTifTag& t, uint32_t v) { t.Components = v; })
            .Str("TagName", &TTifTag::TagName, nullptr)
            .Str("TagDescription", &TTifTag::TagDescription, nullptr)
            .Str("TagValue", &TTifTag::TagValue, nullptr)
            .Str("RawTagValue", &TTifTag::RawTagValue, nullptr)
            .Register();
    return info;
}

const TClassInfo& TTifTags::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TTifTags>("TTifTags", &TXOMClass::StaticClass()).Register();
    return info;
}

// A source that is not a TTifTag goes to the base class only and leaves the fields here alone.
// WriteAt is not among the fields copied, so the placement chosen for writing does not follow the
// value.
void TTifTag::AssignFrom(const TPersistent* source) {
    TXOMObject::AssignFrom(source);
    const auto* other = dynamic_cast<const TTifTag*>(source);
    if (!other || other == this) return;
    TagNumber = other->TagNumber;
    DataFormat = other->DataFormat;
    Components = other->Components;
    ValueOffset = other->ValueOffset;
    Inline = other->Inline;
    PlacedOrder = other->PlacedOrder;
    data_ = other->data_;
}

void TTifTag::DefineProperties(TFiler& filer) {
    TXOMObject::DefineProperties(filer);
    detail::DefineBytesProperty(filer, "DataStream", data_);
}

// Reads one entry: number, type, count, then 4 bytes holding either the value or its offset from
// base. Returns false if the value can't be kept; number, type and count may have been overwritten
// by then, so the caller should not use the tag as loaded. Without a valueStream, offsets refer to
// the entry stream itself.
bool TTifTag::LoadFromStream(TStream& stream, TTifByteOrder order, TStream* valueStream, int64_t base) {
    TStream& values = valueStream ? *valueStream : stream;
    const int64_t p = stream.Position();
    bool kept = false;
    try {
        uint16_t number = 0, type = 0;
        uint32_t count = 0;
        if (ReadOrderedWord(stream, number, order) && ReadOrderedWord(stream, type, order) &&
            ReadOrderedLong(stream, count, order)) {
            TagNumber = number;
            DataFormat = static_cast<uint8_t>(type & 0xFF);
            Components = count;
           
            const uint64_t size = DeclaredSize();
            uint8_t field[4];
            if (ComponentSize(DataFormat) == 0) {
                kept = false;  // an unknown type: no size, nothing that could be written back
            } else if (size <= 4) {
                // The field is 4 bytes wide whatever the size, and a shorter value sits at its
                // start: one SHORT uses the first 2 bytes. A count of 0 is kept as an empty value.
                if (stream.Read(field, 4) == 4) {
                    data_.assign(field, field + size);
                    Inline = true;
                    ValueOffset = -1;
                    kept = true;
                }
            } else {
                uint32_t offset = 0;
                if (ReadOrderedLong(stream, offset, order)) {
                    ValueOffset = offset;
                    Inline = false;
                    // With base 12 and a stored offset of 8, the value starts at position 20 of
                    // the value stream.
                    const int64_t at = base + static_cast<int64_t>(offset);
                    // High-bit offsets, values past the end and oversized values are refused.
                    if ((offset & 0x80000000u) == 0 && size <= static_cast<uint64_t>(kMaxTagValueSize) && base >= 0 &&
                        at + static_cast<int64_t>(size) <= values.Size()) {
                        // The value stream may be shared with other readers, so its position is
                        // put back after the read.
                        const int64_t remembered = values.Position();
                        values.SetPosition(at);
                        // Allocated only after the size limit and stream end have been checked, so
                        // a corrupt count can't request a huge buffer.
                        std::vector<uint8_t> bytes(static_cast<size_t>(size));
                        if (values.Read(bytes.data(), static_cast<int64_t>(size)) == static_cast<int64_t>(size)) {
                            // The held bytes are replaced only once the whole value has been read;
                            // a short read leaves them as they were.
                            data_ = std::move(bytes);
                            PlacedOrder = order;
                            kept = true;
                        }
                        values.SetPosition(remembered);
                    }
                }
            }
            // Has to follow the assignment of TagNumber and DataFormat, since ConversionUnit
            // depends on both. Inline values are converted as well.
            if (kept) NormaliseByteOrder(data_, order, ConversionUnit(*this));
        }
    } catch (const std::exception&) {
        // A stream error costs this one entry, not the whole directory.
        kept = false;
    }
    // Whatever happened above, the stream ends at the next entry: an entry at 10 leaves it at 22.
    // A caller can therefore read on after a refused entry.
    stream.SetPosition(p + 12);
    return kept;
}

// Works on a copy, so the held bytes keep their order and the tag can be written again in either
// order.
std::vector<uint8_t> TTifTag::OrderedBytes(TTifByteOrder order) const {
    std::vector<uint8_t> copy = data_;
    NormaliseByteOrder(copy, order, ConversionUnit(*this));
    return copy;
}

// Settles Components, Inline and ValueOffset, which WriteEntry later records, so it has to run
// first. A long value is either left where it was, written at a fixed position or appended at the
// current one.
void TTifTag::WriteValue(TStream& stream, TTifByteOrder order) {
    const int cs = ComponentSize(DataFormat);
    if (cs == 0) {
       
        Components = 0;
    } else {
        // The count always describes the bytes held; a ragged tail is padded rather than cut.
        if (data_.size() % static_cast<size_t>(cs) != 0) data_.resize((data_.size() / cs + 1) * cs, 0);
        // For a SHORT holding 3 bytes, the padding has made 4 by now and the count becomes 2.
        Components = static_cast<uint32_t>(data_.size() / static_cast<size_t>(cs));
    }
    // Nothing goes to the stream here; WriteEntry puts such a value into the entry's own 4 bytes.
    if (data_.size() <= 4) {
        Inline = true;
        ValueOffset = -1;
        return;
    }
    std::vector<uint8_t> bytes = OrderedBytes(order);
    Inline = false;
    PlacedOrder = order;
    // Writes no bytes and leaves ValueOffset alone, so the entry will point to where the value
    // already lies.
    if (WriteAt == kWriteKeepsOffset) return;
    // A fixed position is overwritten in place, then the stream returns to where it was so that
    // later values are still appended in sequence.
    if (WriteAt >= 0) {
        const int64_t back = stream.Position();
        stream.SetPosition(WriteAt);
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        stream.SetPosition(back);
        ValueOffset = WriteAt;
        return;
    }
    // TIFF wants values at even offsets: at position 101 one zero byte is written and the value
    // starts at 102. WriteValues predicts this step for the maker note, so the two must agree.
    if (stream.Position() & 1) {
        const uint8_t pad = 0;
        stream.WriteBuffer(&pad, 1);
    }
    ValueOffset = stream.Position();
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Writes exactly 12 bytes from the state WriteValue left behind.
void TTifTag::WriteEntry(TStream& stream, TTifByteOrder order) const {
    WriteOrderedWord(stream, static_cast<uint16_t>(TagNumber), order);
    WriteOrderedWord(stream, DataFormat, order);
    WriteOrderedLong(stream, Components, order);
    if (Inline) {
        // Zeroed first, so the bytes after a value shorter than 4 are written as zeros.
        uint8_t field[4] = {0, 0, 0, 0};
        std::vector<uint8_t> bytes = OrderedBytes(order);
        if (!bytes.empty()) std::memcpy(field, bytes.data(), std::min<size_t>(4, bytes.size()));
        stream.WriteBuffer(field, 4);
    } else {
        WriteOrderedLong(stream, static_cast<uint32_t>(ValueOffset), order);
    }
}

bool TTifTag::SetValue(const std::string& value) {
   
    // Text is stored with a closing zero byte that counts as a component: "ab" gives 3 bytes and a
    // count of 3, an empty string gives 1. The zero is not doubled if the text already ends with
    // one.
    if (DataFormat == tdfAsciiString || DataFormat == tdfUndefined) {
        data_.assign(value.begin(), value.end());
        if (data_.empty() || data_.back() != 0) data_.push_back(0);
        Components = static_cast<uint32_t>(data_.size());
        return true;
    }
    if (DataFormat == tdfUnsignedShort) {
        auto v = detail::TextToInteger(value);
        if (!v) {
            auto f = detail::TextToFloat(value);
            if (!f) throw EConvertError("'" + value + "' is not a valid integer value");
            // Under the default rounding mode halves go to the even neighbour: "2.5" is stored as
            // 2 and "3.5" as 4. Text that is no number at all throws before the held value is
            // touched.
            v = static_cast<int64_t>(std::nearbyint(*f));
        }
        return SetValue(*v);
    }
    // Other field types can't be set from text: the value stays unchanged, the user hears a beep
    // and the caller gets false.
    MetadataBeep();
    return false;
}

// Replaces a SHORT value with one component, whatever count it had. Text types receive the decimal
// digits through the string overload, closing zero included.
bool TTifTag::SetValue(int64_t value) {
   
    if (DataFormat == tdfUnsignedShort) {
        data_.resize(2);
        PutLE16(data_.data(), static_cast<uint16_t>(value));
        Components = 1;
        return true;
    }
    if (DataFormat == tdfAsciiString || DataFormat == tdfUndefined) return SetValue(std::to_string(value));
    MetadataBeep();
    return false;
}

// A numeric variant goes straight to a SHORT; other combinations are turned into text with fixed
// format settings and follow the string overload's rules.
bool TTifTag::SetValue(const Variant& value) {
    if (DataFormat == tdfUnsignedShort && value.IsNumeric()) return SetValue(static_cast<int64_t>(value.AsInteger()));
    return SetValue(value.AsString(InvariantFormatSettings()));
}

Variant TTifTag::GetTagVariant() const {
    TTagVariant v = TagVariant();
    switch (v.kind) {
        case TTagVariant::Integer:
            return Variant(v.integer);
        case TTagVariant::Real:
            return Variant(v.real);
        default:
            return Variant(v.text);
    }
}

// Gives the first component of an integer type, or 0 for other types and empty data. Signed types
// are read as unsigned of the same width, so a signed byte of -1 gives 255.
uint32_t TTifTag::NumericValue() const {
    switch (DataFormat) {
        case tdfUnsignedByte:
        case tdfSignedByte:
            return Component<uint8_t>(data_, 0);
        case tdfUnsignedShort:
        case tdfSignedShort:
            return Component<uint16_t>(data_, 0);
        case tdfUnsignedLong:
        case tdfSignedLong:
            return Component<uint32_t>(data_, 0);
        default:
            return 0;
    }
}

// Changes the field type as well as the value, so a tag of any former type ends up with one LONG.
void TTifTag::SetLong(uint32_t value) {
    DataFormat = tdfUnsignedLong;
    Components = 1;
    data_.resize(4);
    PutLE32(data_.data(), value);
}

// Picks the natural kind for the value: a lone number as integer or real, lists and text types as
// text. The strip tags give a fixed label in place of their data.
TTagVariant TTifTag::TagVariant() const {
    if (TagNumber == kTagStripOffsets) return TTagVariant::FromText("Strip offsets");
    if (TagNumber == kTagStripByteCounts) return TTagVariant::FromText("Strip Byte Counts");
    const int cs = ComponentSize(DataFormat);
    // Must precede the test for size 0, which would otherwise catch these types too and give empty
    // text.
    if (DataFormat > 12) return TTagVariant::FromInteger(1);
    if (cs == 0) return TTagVariant::FromText("");
    // Counted from the bytes held, not from Components; an incomplete last component is left out.
    const size_t count = data_.size() / static_cast<size_t>(cs);
    switch (DataFormat) {
        case tdfAsciiString:
        case tdfUndefined:
            return TTagVariant::FromText(RawTagValue());
        case tdfUnsignedByte:
        case tdfUnsignedShort:
            // Bytes and shorts are text even when there is just one, so a SHORT of 5 gives "5" and
            // not the integer 5.
            return TTagVariant::FromText(Joined(NumericItems(*this, count)));
        case tdfUnsignedRational:
        case tdfSignedRational: {
            if (count == 1) {
                int64_t n, d;
                RationalParts(*this, 0, n, d);
                if (d != 0 && !IsRationalKeptAsText(TagNumber)) {
                    // Reads the parts again as unsigned, because n and d are signed and would turn
                    // values from 2147483648 up negative.
                    if (DataFormat == tdfUnsignedRational)
                        return TTagVariant::FromReal(static_cast<double>(Component<uint32_t>(data_, 0)) /
                                                     static_cast<double>(Component<uint32_t>(data_, 1)));
                    return TTagVariant::FromReal(static_cast<double>(n) / static_cast<double>(d));
                }
                // Reached for a zero denominator or a tag kept as text: 10/600 becomes "1/60",
                // while 5/0 stays "5/0".
                ReduceFraction(n, d);
                return TTagVariant::FromText(FractionText(n, d));
            }
            std::vector<std::string> items;
            for (size_t i = 0; i < count; ++i) {
                int64_t n, d;
                RationalParts(*this, i, n, d);
                ReduceWholeFraction(n, d);
                // In a list a zero denominator shows as "0", unlike the single value above. A pair
                // of 48/2 and 5/10 gives the items "24/1" and "5/10".
                items.push_back(d == 0 ? "0" : FractionText(n, d));
            }
            return TTagVariant::FromText(Joined(items));
        }
        default:
            break;
    }
    // LONG, the signed integers and the floats: one component is the number itself.
    if (count == 1) {
        switch (DataFormat) {
            case tdfUnsignedLong:
                return TTagVariant::FromInteger(Component<uint32_t>(data_, 0));
            case tdfSignedByte:
                return TTagVariant::FromInteger(Component<int8_t>(data_, 0));
            case tdfSignedShort:
                return TTagVariant::FromInteger(Component<int16_t>(data_, 0));
            case tdfSignedLong:
                return TTagVariant::FromInteger(Component<int32_t>(data_, 0));
            case tdfSingleFloat:
                return TTagVariant::FromReal(Component<float>(data_, 0));
            case tdfDoubleFloat:
                return TTagVariant::FromReal(Component<double>(data_, 0));
            default:
                break;
        }
    }
    return TTagVariant::FromText(Joined(NumericItems(*this, count)));
}

// Text close to the stored value, without the dictionary's formatting. Unlike TagVariant, it keeps
// a lone rational as a fraction and does not reduce the fractions in a list, so 48/2 remains
// "48/2".
std::string TTifTag::RawTagValue() const {
    if (TagNumber == kTagStripOffsets) return "Strip offsets";
    if (TagNumber == kTagStripByteCounts) return "Strip Byte Counts";
    const int cs = ComponentSize(DataFormat);
    if (cs == 0) return "";
    const size_t count = data_.size() / static_cast<size_t>(cs);
    switch (DataFormat) {
        case tdfAsciiString: {
            std::string s;
            // Drops zero bytes wherever they occur, not just the last one, so strings packed into
            // one value run together. The undefined type below keeps them.
            for (uint8_t b : data_)
                if (b != 0) s += static_cast<char>(b);
            return detail::BytesToText(s);
        }
        case tdfUndefined:
            return detail::BytesToText(std::string(data_.begin(), data_.end()));
        case tdfUnsignedRational:
        case tdfSignedRational: {
            if (count == 1) {
                int64_t n, d;
                RationalParts(*this, 0, n, d);
                if (DataFormat == tdfUnsignedRational && (d == 0 || IsReducedRational(TagNumber))) ReduceFraction(n, d);
                return FractionText(n, d);
            }
            std::vector<std::string> items;
            for (size_t i = 0; i < count; ++i) {
                int64_t n, d;
                RationalParts(*this, i, n, d);
                items.push_back(d == 0 ? "0" : FractionText(n, d));
            }
            return Joined(items);
        }
        default:
            return Joined(NumericItems(*this, count));
    }
}

std::string TTifTag::TagName() const {
    // The dictionary may have no row for a number; name, description and formatted value are then
    // empty, while RawTagValue still works.
    const TTagEntry* row = LookupTagEntry(TagNumber);
    return row ? row->Name : "";
}

std::string TTifTag::TagDescription() const {
    const TTagEntry* row = LookupTagEntry(TagNumber);
    return row ? row->Label() : "";
}

std::string TTifTag::TagValue() const {
    const TTagEntry* row = LookupTagEntry(TagNumber);
    return row ? FormatTagValue(*this, *row) : "";
}

// ---- TTifTags ----



void TTifTags::Delete(int index) {
    // An index out of range is ignored instead of being passed to the base class.
    if (index >= 0 && index < Count()) TXOMClassOf<TTifTag>::Delete(index);
}

int TTifTags::Remove(int number) {
    int removed = 0;
    // Runs from the end because each deletion moves the later items down; going forward would skip
    // the neighbour of a deleted tag. Duplicates are all removed and counted.
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->TagNumber == number) {
            Delete(i);
            ++removed;
        }
    return removed;
}

// With duplicate numbers the first one wins, and Find follows the same rule.
int TTifTags::IndexOf(int number) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->TagNumber == number) return i;
    return -1;
}

TTifTag* TTifTags::Find(int number) {
    int i = IndexOf(number);
    return i < 0 ? nullptr : GetItem(i);
}

const TTifTag* TTifTags::Find(int number) const {
    int i = IndexOf(number);
    return i < 0 ? nullptr : GetItem(i);
}

// TIFF requires entries in ascending order of tag number. The stable sort keeps duplicates in
// their present order, so Find returns the same one afterwards.
void TTifTags::SortByNumber() {
    std::vector<TTifTag*> order;
    order.reserve(static_cast<size_t>(Count()));
    // The pointers are gathered first because SetIndex rearranges the list while the loop below
    // runs. That loop fills places from the front, so places already settled are not disturbed by
    // later moves.
    for (int i = 0; i < Count(); ++i) order.push_back(GetItem(i));
    std::stable_sort(order.begin(), order.end(), [](const TTifTag* a, const TTifTag* b) { return a->TagNumber < b->TagNumber; });
    for (int i = 0; i < Count(); ++i)
        if (order[static_cast<size_t>(i)]->Index() != i) order[static_cast<size_t>(i)]->SetIndex(i);
}

void TTifTags::AssignFrom(const TTifTags& other) {
    // Without this test, assigning a list to itself would clear the tags it is about to copy.
    if (&other == this) return;
    Clear();
    for (int i = 0; i < other.Count(); ++i) Add()->AssignFrom(other[i]);
}

// Writes all values and makes their offsets final. shift is the distance between positions in this
// stream and the offsets to be recorded.
void TTifTags::WriteValues(TStream& stream, TTifByteOrder order, int64_t shift, TTifIFD* makerNoteIFD) {
    for (int i = 0; i < Count(); ++i) {
        TTifTag* tag = GetItem(i);
        if (makerNoteIFD && tag->TagNumber == kTagMakerNote && tag->WriteAt == -1) {
            // The maker note's data is built just before it is written and needs to know its final
            // place. At position 101 with a shift of 8 that is 102 + 8 = 110, the padding byte
            // included.
            int64_t at = stream.Position();
            WriteMakerNoteData(*tag, *makerNoteIFD, order, (at + (at & 1)) + shift);
        }
        tag->WriteValue(stream, order);
    }
    // Only appended values are shifted; those at a fixed position or with a kept offset already
    // hold the offset to record.
    for (int i = 0; i < Count(); ++i)
        if (TTifTag* tag = GetItem(i); !tag->Inline && tag->WriteAt == -1) tag->ValueOffset += shift;
}

// Call after WriteValues, which fills in the counts and offsets recorded here. Sorting changes the
// tags' indexes, so an index obtained earlier may no longer fit.
void TTifTags::WriteEntries(TStream& stream, TTifByteOrder order) {
    SortByNumber();
    WriteOrderedWord(stream, static_cast<uint16_t>(Count()), order);
    for (int i = 0; i < Count(); ++i) GetItem(i)->WriteEntry(stream, order);
}

}  // namespace vx
