// The binary component stream: "TPF0", ShortString class and component names, tagged values.
#include <cmath>
#include <cstring>

#include "platform/persist/component_stream.h"
#include "platform/persist/detail/text_codec.h"

namespace vx {

// Yields only the two integer tags that IsInteger accepts: 2147483647 becomes vaInt32 and
// 2147483648 becomes vaInt64.
TStreamValue TStreamValue::Int(int64_t v) {
    TStreamValue r;
    r.type = (v >= INT32_MIN && v <= INT32_MAX) ? TValueType::vaInt32 : TValueType::vaInt64;
    r.integer = v;
    return r;
}
// The tag is stored as given, so the caller must pass one of the types IsFloat lists for the value
// to be treated as a float.
TStreamValue TStreamValue::Float(double v, TValueType type) {
    TStreamValue r;
    r.type = type;
    r.number = v;
    return r;
}
TStreamValue TStreamValue::Str(std::string v) {
    TStreamValue r;
    r.type = TValueType::vaString;
    r.text = std::move(v);
    return r;
}
TStreamValue TStreamValue::Ident(std::string v) {
    TStreamValue r;
    r.type = TValueType::vaIdent;
    r.text = std::move(v);
    return r;
}
TStreamValue TStreamValue::Bool(bool v) {
    return Tag(v ? TValueType::vaTrue : TValueType::vaFalse);
}
TStreamValue TStreamValue::Tag(TValueType t) {
    TStreamValue r;
    r.type = t;
    return r;
}
// Dates and currency count as floats because they too keep their value in number.
bool TStreamValue::IsFloat() const {
    switch (type) {
        case TValueType::vaExtended:
        case TValueType::vaSingle:
        case TValueType::vaDouble:
        case TValueType::vaDate:
        case TValueType::vaCurrency:
            return true;
        default:
            return false;
    }
}

namespace {

// Widens a double to the 10-byte extended form without loss: a 64-bit mantissa with an explicit
// leading 1, then sign and 15-bit exponent, low byte first. For 1.0, e is 1023 and m is 0, so mant
// is 2^63 and exp is 16383, giving seven zero bytes, then 80 FF 3F.
void DoubleToExtended(double v, uint8_t out[10]) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    uint16_t sign = (bits >> 63) ? 0x8000 : 0;
    int e = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    uint64_t mant = 0;
    uint16_t exp = 0;
    if (e == 0x7FF) {
        exp = 0x7FFF;
        // Infinity keeps only the leading bit. A NaN also gets the next bit, which marks it quiet,
        // along with its shifted payload.
        mant = m ? (uint64_t{0xC} << 60) | (m << 11) : uint64_t{1} << 63;
    } else if (e == 0) {
        // A subnormal double has no implied leading 1, so its highest set bit is moved to bit 63
        // and the exponent adjusted. The smallest, m = 1, has msb 0 and gets exponent -1074 +
        // 16383 = 15309. With m zero, both fields stay zero.
        if (m) {
            int msb = 63 - __builtin_clzll(m);
            mant = m << (63 - msb);
            exp = static_cast<uint16_t>(msb - 1074 + 16383);
        }
    } else {
        // A double leaves its leading 1 implied while the extended form stores it. Shifting by 11
        // places the 52 fraction bits directly below bit 63.
        mant = (uint64_t{1} << 63) | (m << 11);
        exp = static_cast<uint16_t>(e - 1023 + 16383);
    }
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(mant >> (8 * i));
    uint16_t se = sign | exp;
    out[8] = static_cast<uint8_t>(se);
    out[9] = static_cast<uint8_t>(se >> 8);
}

// Narrows an extended to a double, so mantissa bits beyond a double's 53 are rounded away. Values
// that came from DoubleToExtended convert back exactly, apart from NaN payloads.
double ExtendedToDouble(const uint8_t in[10]) {
    uint64_t mant = 0;
    for (int i = 0; i < 8; ++i) mant |= uint64_t{in[i]} << (8 * i);
    uint16_t se = static_cast<uint16_t>(in[8] | (in[9] << 8));
    bool negative = se & 0x8000;
    int exp = se & 0x7FFF;
    double r;
    // Shifting out the explicit leading bit leaves the fraction, which is zero only for infinity.
    // In the last branch mant is a whole number whose top bit is worth 2^63, hence the extra -63:
    // for 1.5 it is 1.5 * 2^63 with exp 16383, which scales back to 1.5.
    if (exp == 0x7FFF)
        r = (mant << 1) == 0 ? INFINITY : NAN;
    else if (exp == 0 && mant == 0)
        r = 0.0;
    else
        r = std::ldexp(static_cast<double>(mant), exp - 16383 - 63);
    return negative ? -r : r;
}

// Recursive reader over a seekable stream. Lists, collections, property lists and child lists each
// run until a vaNull byte, which the method that loops over them also consumes, so every method
// leaves the stream just past what it read.
class BinaryReader {
public:
    explicit BinaryReader(TStream& in) : in_(in) {}

    TStreamComponent Root() {
        char sig[4];
        if (in_.Read(sig, 4) != 4 || std::memcmp(sig, "TPF0", 4) != 0) throw EReadError("Invalid stream format");
        return Component(0);
    }

private:
    // Fails at the end of the stream, which is also what stops the terminator loops when a closing
    // byte is missing.
    uint8_t Byte() {
        uint8_t b;
        if (in_.Read(&b, 1) != 1) Truncated();
        return b;
    }
    [[noreturn]] static void Truncated() { throw EReadError("Stream read error: the component stream is truncated"); }
    // Called before memory is allocated for a length taken from the stream. A claimed length of
    // 4000000000 with 20 bytes left throws here instead of reserving that much.
    void Need(int64_t n) {
        if (n < 0 || n > in_.Remaining()) Truncated();
    }
    std::string Bytes(int64_t n) {
        Need(n);
        std::string s(static_cast<size_t>(n), '\0');
        in_.ReadBuffer(s.data(), n);
        return s;
    }
    template <class T>
    T Fixed() {
        Need(sizeof(T));
        return in_.ReadValue<T>();  // little-endian host, as the format is
    }
    // One length byte, so at most 255 bytes, which are converted from Windows-1252 to the UTF-8
    // used in the tree.
    std::string ShortStr() { return Windows1252ToUtf8(Bytes(Byte())); }
    uint32_t Length() { return Fixed<uint32_t>(); }
    void Deeper(int depth) {
        if (depth > kMaxStreamDepth) throw EReadError("Invalid stream format: nesting too deep");
    }
    // Steps back after reading, so the byte can be read again either as a tag or as a name's
    // length. This needs a stream that can seek.
    TValueType Peek() {
        uint8_t b = Byte();
        in_.Seek(-1, SeekOrigin::Current);
        return static_cast<TValueType>(b);
    }

    // Reads a tagged integer where the format allows nothing else, as for child positions and item
    // order numbers.
    int64_t Integer() {
        auto t = static_cast<TValueType>(Byte());
        switch (t) {
            case TValueType::vaInt8:
                return Fixed<int8_t>();
            case TValueType::vaInt16:
                return Fixed<int16_t>();
            case TValueType::vaInt32:
                return Fixed<int32_t>();
            case TValueType::vaInt64:
                return Fixed<int64_t>();
            default:
                throw EReadError("Invalid property value");
        }
    }

    // Reads one tag and its payload, and folds the integer and string variants into the few tags
    // the tree uses. Nested values pass depth + 1, so the depth check bounds the recursion.
    TStreamValue Value(int depth) {
        Deeper(depth);
        TStreamValue v;
        v.type = static_cast<TValueType>(Byte());
        switch (v.type) {
            case TValueType::vaNull:
            case TValueType::vaNil:
            case TValueType::vaFalse:
            case TValueType::vaTrue:
                break;
            case TValueType::vaList:
                while (Peek() != TValueType::vaNull) v.list.push_back(Value(depth + 1));
                // Consumes the vaNull that Peek left in place; otherwise the next reader would
                // take it for its own terminator.
                Byte();
                break;
            case TValueType::vaInt8:
                // Replaces the whole value so that the narrow tag read above becomes vaInt32,
                // which IsInteger accepts.
                v = TStreamValue::Int(Fixed<int8_t>());
                break;
            case TValueType::vaInt16:
                v = TStreamValue::Int(Fixed<int16_t>());
                break;
            case TValueType::vaInt32:
                v = TStreamValue::Int(Fixed<int32_t>());
                break;
            case TValueType::vaInt64:
                // Keeps the vaInt64 tag even for a small number; the writer chooses the width
                // again from the value.
                v.integer = Fixed<int64_t>();
                break;
            case TValueType::vaExtended: {
                Need(10);
                uint8_t raw[10];
                in_.ReadBuffer(raw, 10);
                v.number = ExtendedToDouble(raw);
                break;
            }
            case TValueType::vaSingle:
                v.number = Fixed<float>();
                break;
            case TValueType::vaDouble:
            case TValueType::vaDate:
                v.number = Fixed<double>();
                break;
            case TValueType::vaCurrency:
                // Currency is stored as a whole number of ten-thousandths, so 125000 reads as
                // 12.5.
                v.number = static_cast<double>(Fixed<int64_t>()) / 10000.0;
                break;
            case TValueType::vaString:
                v.text = Windows1252ToUtf8(Bytes(Byte()));
                break;
            case TValueType::vaLString:
                v.type = TValueType::vaString;
                v.text = Windows1252ToUtf8(Bytes(Length()));
                break;
            case TValueType::vaUTF8String:
                v.type = TValueType::vaString;
                // Already UTF-8, so it is taken over without conversion.
                v.text = Bytes(Length());
                break;
            case TValueType::vaWString: {
                // The count is in 16-bit units and is widened to 64 bits first, so doubling even
                // the largest 32-bit count cannot wrap before Need checks it.
                int64_t units = Length();
                std::string raw = Bytes(units * 2);
                v.type = TValueType::vaString;
                v.text =
                    detail::Utf16LeToUtf8(reinterpret_cast<const uint8_t*>(raw.data()), static_cast<size_t>(units));
                break;
            }
            case TValueType::vaIdent:
                v.text = ShortStr();
                break;
            case TValueType::vaBinary: {
                std::string raw = Bytes(Length());
                v.bytes.assign(raw.begin(), raw.end());
                break;
            }
            case TValueType::vaSet:
                for (;;) {
                    std::string e = ShortStr();
                    // An empty name closes the set. This break leaves only the for loop; the one
                    // after it leaves the switch.
                    if (e.empty()) break;
                    v.elements.push_back(std::move(e));
                }
                break;
            case TValueType::vaCollection:
                while (Peek() != TValueType::vaNull) {
                    TStreamItem item;
                    TValueType t = Peek();
                    // An item may start with an order number. Its tag is only peeked at, because
                    // Integer reads the tag itself.
                    if (t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32)
                        item.order = Integer();
                    // The vaList byte opens the item's property list, and Props consumes the
                    // vaNull that closes it. The vaNull after the last item closes the collection.
                    if (static_cast<TValueType>(Byte()) != TValueType::vaList)
                        throw EReadError("Invalid stream format");
                    item.props = Props(depth + 1);
                    v.items.push_back(std::move(item));
                }
                Byte();
                break;
            default:
                throw EReadError("Invalid stream format: unknown value type " + std::to_string(int(v.type)));
        }
        return v;
    }

    std::vector<TStreamProp> Props(int depth) {
        Deeper(depth);
        std::vector<TStreamProp> props;
        // vaNull is 0, the same byte as the length of an empty name, so a zero length here means
        // the end of the list and not a property.
        while (Peek() != TValueType::vaNull) {
            TStreamProp p;
            p.name = ShortStr();
            if (p.name.empty()) throw EReadError("Invalid stream format: empty property name");
            p.value = Value(depth + 1);
            props.push_back(std::move(p));
        }
        Byte();
        return props;
    }

    TStreamComponent Component(int depth) {
        Deeper(depth);
        TStreamComponent c;
        uint8_t b = Byte();
        // The first byte is either a flag prefix or the length of the class name, told apart by
        // its high four bits. 0xF2 means flags 2 with a child position following, while 0x05
        // starts a five-byte class name.
        if ((b & 0xF0) == 0xF0) {
            c.flags = b & 0x0F;
            if (c.flags & 2) c.childPos = Integer();
            b = Byte();
        }
        c.className = Windows1252ToUtf8(Bytes(b));
        c.name = ShortStr();
        if (c.className.empty()) throw EReadError("Invalid stream format: empty class name");
        // Two terminated sequences follow the names: first the properties, then the children. Both
        // terminators are present even when the sequences are empty.
        c.props = Props(depth + 1);
        while (Peek() != TValueType::vaNull) c.children.push_back(Component(depth + 1));
        Byte();
        return c;
    }

    TStream& in_;
};

// Mirrors BinaryReader method by method, so a change to the layout in one has to be made in the
// other. It writes straight to the stream, and an exception part-way leaves the bytes already
// written.
class BinaryWriter {
public:
    explicit BinaryWriter(TStream& out) : out_(out) {}

    void Root(const TStreamComponent& c) {
        out_.WriteBuffer("TPF0", 4);
        Component(c);
    }

private:
    void Byte(uint8_t b) { out_.WriteBuffer(&b, 1); }
    void Tag(TValueType t) { Byte(static_cast<uint8_t>(t)); }
    template <class T>
    void Fixed(T v) {
        out_.WriteValue(v);
    }
    // Names are ASCII identifiers; a longer or non-ASCII one cannot be a ShortString name.
    void ShortStr(const std::string& s) {
        if (s.size() > 255) throw EWriteError("Name too long for the component stream: " + s.substr(0, 40));
        Byte(static_cast<uint8_t>(s.size()));
        out_.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
    }
    // Picks the narrowest signed form that holds the value: 127 goes as vaInt8, 200 as vaInt16 and
    // 40000 as vaInt32.
    void Integer(int64_t v) {
        if (v >= INT8_MIN && v <= INT8_MAX) {
            Tag(TValueType::vaInt8);
            Fixed<int8_t>(static_cast<int8_t>(v));
        } else if (v >= INT16_MIN && v <= INT16_MAX) {
            Tag(TValueType::vaInt16);
            Fixed<int16_t>(static_cast<int16_t>(v));
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            Tag(TValueType::vaInt32);
            Fixed<int32_t>(static_cast<int32_t>(v));
        } else {
            Tag(TValueType::vaInt64);
            Fixed<int64_t>(v);
        }
    }
    void String(const std::string& s) {
        // ASCII fits the single-byte forms; anything else goes as UTF-8 so that no character is lost.
        if (detail::IsAscii(s)) {
            // 255 is the largest length the single count byte can hold; longer text needs the
            // four-byte count of vaLString.
            if (s.size() <= 255) {
                Tag(TValueType::vaString);
                Byte(static_cast<uint8_t>(s.size()));
            } else {
                Tag(TValueType::vaLString);
                Fixed<uint32_t>(static_cast<uint32_t>(s.size()));
            }
        } else {
            Tag(TValueType::vaUTF8String);
            Fixed<uint32_t>(static_cast<uint32_t>(s.size()));
        }
        out_.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
    }

    // The switch names every TValueType and has no default, so a new tag needs a case here or it
    // would write nothing.
    void Value(const TStreamValue& v) {
        switch (v.type) {
            case TValueType::vaNull:
            case TValueType::vaNil:
            case TValueType::vaFalse:
            case TValueType::vaTrue:
                Tag(v.type);
                break;
            case TValueType::vaList:
                Tag(v.type);
                for (const auto& e : v.list) Value(e);
                Tag(TValueType::vaNull);
                break;
            case TValueType::vaInt8:
            case TValueType::vaInt16:
            case TValueType::vaInt32:
            case TValueType::vaInt64:
                // The tag in the tree is ignored and the width follows from the value alone.
                Integer(v.integer);
                break;
            case TValueType::vaExtended: {
                Tag(v.type);
                uint8_t raw[10];
                DoubleToExtended(v.number, raw);
                out_.WriteBuffer(raw, 10);
                break;
            }
            case TValueType::vaSingle:
                Tag(v.type);
                Fixed<float>(static_cast<float>(v.number));
                break;
            case TValueType::vaDouble:
            case TValueType::vaDate:
                Tag(v.type);
                Fixed<double>(v.number);
                break;
            case TValueType::vaCurrency:
                Tag(v.type);
                // Rounds instead of truncating, because the product may land just below the whole
                // number and would then lose a ten-thousandth.
                Fixed<int64_t>(static_cast<int64_t>(std::llround(v.number * 10000.0)));
                break;
            case TValueType::vaString:
            case TValueType::vaLString:
            case TValueType::vaWString:
            case TValueType::vaUTF8String:
                String(v.text);
                break;
            case TValueType::vaIdent:
                Tag(v.type);
                ShortStr(v.text);
                break;
            case TValueType::vaBinary:
                Tag(v.type);
                Fixed<uint32_t>(static_cast<uint32_t>(v.bytes.size()));
                out_.WriteBuffer(v.bytes.data(), static_cast<int64_t>(v.bytes.size()));
                break;
            case TValueType::vaSet:
                Tag(v.type);
                for (const auto& e : v.elements) ShortStr(e);
                // The zero length that the reader takes as the end of the set.
                Byte(0);
                break;
            case TValueType::vaCollection:
                Tag(v.type);
                for (const auto& item : v.items) {
                    // The order number is written only if the item has one; the reader tells the
                    // two cases apart by the tag that comes first.
                    if (item.order) Integer(*item.order);
                    Tag(TValueType::vaList);
                    Props(item.props);
                }
                Tag(TValueType::vaNull);
                break;
        }
    }

    void Props(const std::vector<TStreamProp>& props) {
        for (const auto& p : props) {
            ShortStr(p.name);
            Value(p.value);
        }
        Tag(TValueType::vaNull);
    }

    void Component(const TStreamComponent& c) {
        // Without flags there is no prefix byte, and the class name's length comes first.
        if (c.flags) {
            Byte(static_cast<uint8_t>(0xF0 | (c.flags & 0x0F)));
            // Bit 2 promises the reader an integer, so a missing position is written as 0 rather
            // than left out.
            if (c.flags & 2) Integer(c.childPos.value_or(0));
        }
        ShortStr(c.className);
        ShortStr(c.name);
        Props(c.props);
        for (const auto& child : c.children) Component(child);
        Tag(TValueType::vaNull);
    }

    TStream& out_;
};

}  // namespace

TStreamComponent ReadBinaryComponent(TStream& in) {
    // On success the stream stands just past the component's last terminator, so whatever follows
    // can be read from there.
    return BinaryReader(in).Root();
}

void WriteBinaryComponent(TStream& out, const TStreamComponent& root) {
    BinaryWriter(out).Root(root);
}

std::string ObjectBinaryToText(TStream& in) {
    return FormatTextComponent(ReadBinaryComponent(in));
}

void ObjectTextToBinary(const std::string& text, TStream& out) {
    // The text is parsed completely before anything is written, so a syntax error leaves the
    // output stream unchanged.
    WriteBinaryComponent(out, ParseTextComponent(text));
}

}  // namespace vx
