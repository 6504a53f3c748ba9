#pragma once
// The platform's component stream as a tree: the binary form (signature "TPF0", tagged values) and its text
// form ("object ... end"). Readers parse the whole input into a tree before anyone applies it, and bound every
// length, count and nesting depth by what remains of the input; damaged input raises EReadError.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/stream.h"

namespace vx {

enum class TValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

struct TStreamProp;
struct TStreamItem;

// One tagged value. Integers of any width are vaInt32/vaInt64 in the tree (the writer picks the smallest
// form); strings of any encoding are vaString holding UTF-8 (the writer picks the encoding).
struct TStreamValue {
    TValueType type = TValueType::vaNull;
    int64_t integer = 0;
    double number = 0.0;                // vaExtended, vaSingle, vaDouble, vaDate, vaCurrency
    std::string text;                   // vaString (UTF-8), vaIdent
    std::vector<std::string> elements;  // vaSet
    std::vector<uint8_t> bytes;         // vaBinary
    std::vector<TStreamValue> list;     // vaList
    std::vector<TStreamItem> items;     // vaCollection

    static TStreamValue Int(int64_t v);
    static TStreamValue Float(double v, TValueType type = TValueType::vaExtended);
    static TStreamValue Str(std::string v);
    static TStreamValue Ident(std::string v);
    static TStreamValue Bool(bool v);
    static TStreamValue Tag(TValueType t);
    bool IsInteger() const { return type == TValueType::vaInt32 || type == TValueType::vaInt64; }
    bool IsFloat() const;
};

struct TStreamProp {
    std::string name;  // dotted for properties of owned sub-objects
    TStreamValue value;
};

struct TStreamItem {
    std::optional<int64_t> order;
    std::vector<TStreamProp> props;
};

struct TStreamComponent {
    uint8_t flags = 0;  // inherited 1, child position 2, inline 4
    std::optional<int64_t> childPos;
    std::string className;
    std::string name;
    std::vector<TStreamProp> props;
    std::vector<TStreamComponent> children;
};

// Caps of the readers (ruling: never trust what the input claims).
inline constexpr int kMaxStreamDepth = 64;

TStreamComponent ReadBinaryComponent(TStream& in);  // from the current position; reads "TPF0" first
void WriteBinaryComponent(TStream& out, const TStreamComponent& root);
TStreamComponent ParseTextComponent(const std::string& text);
std::string FormatTextComponent(const TStreamComponent& root);

// The platform's conversions between the two forms.
std::string ObjectBinaryToText(TStream& in);
void ObjectTextToBinary(const std::string& text, TStream& out);

}  // namespace vx
