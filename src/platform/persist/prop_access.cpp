/*
 * Reads and writes published properties through the accessors held in their TPropInfo. Each call
 * first checks that the property is of the kind asked for, and each write then checks that a
 * setter exists, so callers get EPropertyError rather than a call through an empty accessor.
 * Enumeration and set text is turned into ordinals and goes through GetOrdProp and SetOrdProp,
 * which keeps range and size handling in one place.
 */
#include "platform/persist/prop_access.h"

#include "platform/persist/detail/text_case.h"

namespace vx {

namespace {
[[noreturn]] void ReadOnly(const TPropInfo& p) {
    throw EPropertyError("Property " + p.name + " is read-only");
}
[[noreturn]] void WrongKind(const TPropInfo& p) {
    throw EPropertyError("Invalid property type: " + p.name);
}

// Strips every character up to and including the space, so tabs and line ends go too. The unsigned
// cast keeps bytes from 0x80 up, which may be negative as plain char, from counting as blanks.
std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}
}  // namespace

const TPropInfo* FindPropInfo(const TObject& obj, const std::string& name) {
    return obj.ClassType().Find(name);
}

// The raising form of FindPropInfo, for callers that treat an unknown name as an error instead of
// testing for null.
const TPropInfo& GetPropInfo(const TObject& obj, const std::string& name) {
    const TPropInfo* p = FindPropInfo(obj, name);
    if (!p) throw EPropertyError("Property " + name + " does not exist");
    return *p;
}

// Keeps the low bits that fit the storage and reads them back with its sign: 300 as otUByte gives
// 44, 200 as otSByte gives -56.
int64_t TruncateOrdinal(TOrdType type, int64_t v) {
    switch (type) {
        case TOrdType::otSByte:
            return static_cast<int8_t>(v);
        case TOrdType::otUByte:
            return static_cast<uint8_t>(v);
        case TOrdType::otSWord:
            return static_cast<int16_t>(v);
        case TOrdType::otUWord:
            return static_cast<uint16_t>(v);
        case TOrdType::otSLong:
            return static_cast<int32_t>(v);
        case TOrdType::otULong:
            return static_cast<uint32_t>(v);
    }
    return v;
}

int64_t GetOrdProp(const TObject& obj, const TPropInfo& p) {
    if (!p.getOrd) WrongKind(p);
    return p.getOrd(obj);
}

void SetOrdProp(TObject& obj, const TPropInfo& p, int64_t value) {
    // The kind is tested before the setter, so a string property reports a wrong type and an
    // ordinal without a setter reports read-only.
    if (!p.IsOrdinal()) WrongKind(p);
    if (!p.setOrd) ReadOnly(p);
    // 64-bit integers and set masks keep their full width; cutting a mask by ordType could drop
    // elements.
    if (p.kind != TTypeKind::tkInt64 && p.kind != TTypeKind::tkSet) value = TruncateOrdinal(p.ordType, value);
    // The range test comes after truncation and so judges the value that would really be stored.
    // Valid ordinals run from 0 to the number of names less one.
    if (p.kind == TTypeKind::tkEnumeration && p.enumType &&
        (value < 0 || value >= static_cast<int64_t>(p.enumType->names.size())))
        throw EPropertyConvertError("Invalid property value");
    p.setOrd(obj, value);
}

double GetFloatProp(const TObject& obj, const TPropInfo& p) {
    if (!p.getFloat) WrongKind(p);
    return p.getFloat(obj);
}

void SetFloatProp(TObject& obj, const TPropInfo& p, double value) {
    if (p.kind != TTypeKind::tkFloat) WrongKind(p);
    if (!p.setFloat) ReadOnly(p);
    p.setFloat(obj, value);
}

std::string GetStrProp(const TObject& obj, const TPropInfo& p) {
    if (!p.getStr) WrongKind(p);
    return p.getStr(obj);
}

void SetStrProp(TObject& obj, const TPropInfo& p, const std::string& value) {
    // For strings, objects, lines and methods the getter marks the kind, even when writing; a
    // missing setter on such a property means read-only.
    if (!p.getStr) WrongKind(p);
    if (!p.setStr) ReadOnly(p);
    p.setStr(obj, value);
}

TObject* GetObjectProp(const TObject& obj, const TPropInfo& p) {
    if (!p.getObj) WrongKind(p);
    return p.getObj(obj);
}

void SetObjectProp(TObject& obj, const TPropInfo& p, TObject* value) {
    if (!p.getObj) WrongKind(p);
    if (!p.setObj) ReadOnly(p);
    // Null skips the class test and goes to the setter, which is how a reference is cleared.
    // Otherwise the object must be of the property's class or a descendant, since the setter
    // receives only a plain TObject pointer.
    if (value && p.classType && !value->InheritsFrom(*p.classType))
        throw EPropertyConvertError("Invalid property value: a " + value->ClassName() + " is not a " +
                                    p.classType->Name());
    p.setObj(obj, value);
}

std::vector<std::string> GetLinesProp(const TObject& obj, const TPropInfo& p) {
    if (!p.getLines) WrongKind(p);
    return p.getLines(obj);
}

void SetLinesProp(TObject& obj, const TPropInfo& p, const std::vector<std::string>& lines) {
    if (!p.getLines) WrongKind(p);
    if (!p.setLines) ReadOnly(p);
    p.setLines(obj, lines);
}

TMethod GetMethodProp(const TObject& obj, const TPropInfo& p) {
    if (!p.getMethod) WrongKind(p);
    return p.getMethod(obj);
}

void SetMethodProp(TObject& obj, const TPropInfo& p, const TMethod& value) {
    if (!p.getMethod) WrongKind(p);
    if (!p.setMethod) ReadOnly(p);
    p.setMethod(obj, value);
}

std::string GetEnumProp(const TObject& obj, const TPropInfo& p) {
    if (p.kind != TTypeKind::tkEnumeration || !p.enumType) WrongKind(p);
    int64_t v = GetOrdProp(obj, p);
    const std::string& name = p.enumType->NameOf(v);
    // An ordinal without a name is returned as its digits, so reading does not fail on a stored
    // value outside the enumeration.
    return name.empty() ? std::to_string(v) : name;
}

void SetEnumProp(TObject& obj, const TPropInfo& p, const std::string& ident) {
    if (p.kind != TTypeKind::tkEnumeration || !p.enumType) WrongKind(p);
    // Blanks around the name are ignored, but the error message shows the text as it was given.
    int index = p.enumType->IndexOf(TrimBlanks(ident));
    if (index < 0) throw EPropertyConvertError("Invalid property value: " + ident);
    SetOrdProp(obj, p, index);
}

// Bit i stands for the element with ordinal i, and names come out in ordinal order: mask 5 over a,
// b, c gives "a,c", or "[a,c]" with brackets.
std::string SetToString(const TEnumType& elements, int64_t mask, bool brackets) {
    std::string out;
    // The limit of 64 matches the mask's width; a shift by 64 or more would be undefined.
    for (size_t i = 0; i < elements.names.size() && i < 64; ++i) {
        if (!(static_cast<uint64_t>(mask) & (uint64_t{1} << i))) continue;
        if (!out.empty()) out += ',';
        out += elements.names[i];
    }
    return brackets ? "[" + out + "]" : out;
}

// The reverse of SetToString: "[a, c]" loses its brackets, a sets bit 0 and c sets bit 2, giving
// 5. Either bracket may be absent, order does not matter and a repeated name sets the same bit
// again. Empty text or "[]" gives 0.
int64_t StringToSet(const TEnumType& elements, const std::string& text) {
    std::string s = TrimBlanks(text);
    if (!s.empty() && s.front() == '[') s.erase(0, 1);
    if (!s.empty() && s.back() == ']') s.pop_back();
    uint64_t mask = 0;
    size_t start = 0;
    // start may equal the length after a trailing comma; substr then returns an empty piece, which
    // is skipped like any other empty piece.
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string name = TrimBlanks(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!name.empty()) {
            int index = elements.IndexOf(name);
            // An unknown name rejects the whole text, and since the mask is still local the
            // property keeps its old value.
            if (index < 0 || index >= 64) throw EPropertyConvertError("Invalid property element: " + name);
            mask |= uint64_t{1} << index;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return static_cast<int64_t>(mask);
}

std::string GetSetProp(const TObject& obj, const TPropInfo& p, bool brackets) {
    // Tested before the element type is dereferenced; a set without a described element type has
    // no text form.
    if (p.kind != TTypeKind::tkSet || !p.enumType) WrongKind(p);
    return SetToString(*p.enumType, GetOrdProp(obj, p), brackets);
}

void SetSetProp(TObject& obj, const TPropInfo& p, const std::string& text) {
    if (p.kind != TTypeKind::tkSet || !p.enumType) WrongKind(p);
    SetOrdProp(obj, p, StringToSet(*p.enumType, text));
}

}  // namespace vx
