// The text form of the component stream:
//   object Name: TClass
//     Prop = 'text'#13#10'more'
//     Items = <
//       item
//         Value = 12
//       end>
//     Data = {0A0B}
//   end
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/persist/component_stream.h"
#include "platform/persist/detail/text_case.h"
#include "platform/persist/detail/text_codec.h"

namespace vx {

namespace {

// Declared noreturn, so callers can use it as the last branch of an if chain or a switch case
// without returning a value afterwards.
[[noreturn]] void SyntaxError(const std::string& what, int line) {
    throw EReadError("Invalid component text: " + what + " on line " + std::to_string(line));
}

enum class Tok { End, Ident, String, Integer, Float, Symbol };

// Splits the text into tokens with one token of lookahead. After Next the public fields describe
// the current token and pos_ stands directly behind it; blanks are skipped only at the start of
// the following call. HexBlock relies on this to read raw characters after a brace.
class Lexer {
public:
    // Loads the first token at once, so a parser can test tok right after construction.
    explicit Lexer(const std::string& s) : s_(s) { Next(); }

    Tok tok = Tok::End;
    std::string text;  // identifier, string value, or the symbol
    int64_t integer = 0;
    double number = 0;
    // Meaningful only while tok is Float; NumberToken sets it again for each decimal number, so a
    // suffix never carries over to the next one.
    TValueType floatType = TValueType::vaExtended;
    // Line of the current token, counted from 1. It moves only when a newline is consumed, so an
    // error raised before Next names the offending token's line.
    int line = 1;

    bool Is(const char* symbol) const { return tok == Tok::Symbol && text == symbol; }
    bool IsWord(const char* word) const { return tok == Tok::Ident && detail::SameTextAscii(text, word); }
    // Checks before advancing, so the error carries the line of the wrong token and not of the one
    // after it.
    void Expect(const char* symbol) {
        if (!Is(symbol)) SyntaxError(std::string("'") + symbol + "' expected", line);
        Next();
    }
    std::string ExpectIdent() {
        if (tok != Tok::Ident) SyntaxError("identifier expected", line);
        // The copy has to be taken before Next, which clears text.
        std::string r = text;
        Next();
        return r;
    }

    // Raw hex digits up to '}' (the lexer stands just after '{').
    std::vector<uint8_t> HexBlock() {
        std::vector<uint8_t> out;
        // Holds the first digit of a pair, or -1 between pairs. For 0A the 0 is kept, then A gives
        // 0 * 16 + 10 = 10 and one byte is stored.
        int nibble = -1;
        while (pos_ < s_.size() && s_[pos_] != '}') {
            char c = s_[pos_++];
            if (c == '\n') ++line;
            // Blanks may fall anywhere, even between the two digits of a byte, which lets the
            // writer break long data into lines.
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            int d = HexDigit(c);
            if (d < 0) SyntaxError("invalid binary value", line);
            if (nibble < 0) {
                nibble = d;
            } else {
                out.push_back(static_cast<uint8_t>(nibble * 16 + d));
                nibble = -1;
            }
        }
        // Fails on a missing closing brace and on an odd number of digits, where half a byte is
        // left over.
        if (pos_ >= s_.size() || nibble >= 0) SyntaxError("invalid binary value", line);
        ++pos_;
        // Loads the token after the brace, leaving the lexer in the same state as after any other
        // value.
        Next();
        return out;
    }

    bool AtBrace() const { return Is("{"); }

    void Next() {
        SkipBlanks();
        text.clear();
        if (pos_ >= s_.size()) {
            tok = Tok::End;
            return;
        }
        char c = s_[pos_];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t b = pos_;
            // Dots belong to the identifier, so a qualified name such as Font.Size arrives as a
            // single token.
            while (pos_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' || s_[pos_] == '.'))
                ++pos_;
            text = s_.substr(b, pos_ - b);
            tok = Tok::Ident;
        } else if (c == '\'' || c == '#') {
            StringToken();
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' ||
                   ((c == '-' || c == '+') && pos_ + 1 < s_.size() &&
                    (std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])) || s_[pos_ + 1] == '$'))) {
            // A sign starts a number only when a digit or '$' follows directly; otherwise it
            // becomes a symbol in the branch below.
            NumberToken();
        } else {
            // Any other character becomes a one-character symbol without being judged here; the
            // parser decides whether it fits.
            ++pos_;
            text = std::string(1, c);
            tok = Tok::Symbol;
        }
    }

private:
    // Returns -1 for a non-digit, which callers use as their stop or error test. It also serves
    // decimal digits, once isdigit has let them through.
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void SkipBlanks() {
        // Control characters count as blanks too. The unsigned cast keeps UTF-8 bytes from 0x80 up
        // from comparing as negative and being skipped.
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') {
            if (s_[pos_] == '\n') ++line;
            ++pos_;
        }
    }

    // Joins any run of quoted pieces and # codes into one token, so 'text'#13#10'more' yields
    // text, CR, LF, more. The loop ends at the first thing that cannot continue the string.
    void StringToken() {
        tok = Tok::String;
        // A character past U+FFFF may come as two UTF-16 codes, #55357#56832, as wide strings are written.
        uint32_t high = 0;
        // Called wherever the awaited second half can no longer come: a high surrogate still
        // pending is replaced by U+FFFD.
        auto flushHigh = [&] {
            if (high) AppendUtf8(text, 0xFFFD);
            high = 0;
        };
        for (;;) {
            if (pos_ < s_.size() && s_[pos_] == '\'') {
                flushHigh();
                ++pos_;
                for (;;) {
                    // A quoted piece must close on its own line; line breaks inside a value are
                    // written as codes.
                    if (pos_ >= s_.size() || s_[pos_] == '\n') SyntaxError("unterminated string", line);
                    if (s_[pos_] == '\'') {
                        // Two quotes in a row stand for one quote character, so 'it''s' reads as
                        // it's. A single quote ends the piece.
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                            text += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    text += s_[pos_++];
                }
            } else if (pos_ < s_.size() && s_[pos_] == '#') {
                ++pos_;
                uint32_t code = 0;
                bool hex = pos_ < s_.size() && s_[pos_] == '$';
                if (hex) ++pos_;
                size_t digits = 0;
                while (pos_ < s_.size() &&
                       (hex ? HexDigit(s_[pos_]) >= 0 : std::isdigit(static_cast<unsigned char>(s_[pos_])) != 0)) {
                    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(HexDigit(s_[pos_]));
                    // Tested after each digit, so code stays small enough that the next
                    // multiplication cannot overflow 32 bits, however many digits follow.
                    if (code > 0x10FFFF) SyntaxError("invalid character code", line);
                    ++pos_;
                    ++digits;
                }
                if (digits == 0) SyntaxError("invalid character code", line);
                // Combines a surrogate pair. For #55357#56832 the halves are 0xD83D and 0xDE00:
                // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (code >= 0xDC00 && code <= 0xDFFF && high) {
                    AppendUtf8(text, 0x10000 + ((high - 0xD800) << 10) + (code - 0xDC00));
                    high = 0;
                } else {
                    // This code does not complete a pair, so a pending half is settled first to
                    // keep the characters in order. A new high half is then held back until the
                    // next piece is seen.
                    flushHigh();
                    if (code >= 0xD800 && code <= 0xDBFF)
                        high = code;
                    else
                        AppendUtf8(text, code);
                }
            } else {
                // A '+' joins string pieces across lines.
                size_t save = pos_;
                // The look ahead for '+' may cross newlines. Both position and line are restored
                // if no string piece follows, otherwise Next would skip the same blanks again and
                // count those lines twice.
                int saveLine = line;
                SkipBlanks();
                if (pos_ < s_.size() && s_[pos_] == '+') {
                    ++pos_;
                    SkipBlanks();
                    if (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) continue;
                }
                pos_ = save;
                line = saveLine;
                flushHigh();
                return;
            }
        }
    }

    // Next has already made sure that a digit or '$' stands here, possibly behind a sign. A '$'
    // number is always an integer; a decimal one becomes a float through a dot, an exponent or a
    // type suffix.
    void NumberToken() {
        size_t b = pos_;
        bool negative = false;
        if (s_[pos_] == '-' || s_[pos_] == '+') negative = s_[pos_++] == '-';
        if (pos_ < s_.size() && s_[pos_] == '$') {
            ++pos_;
            uint64_t v = 0;
            size_t digits = 0;
            while (pos_ < s_.size() && HexDigit(s_[pos_]) >= 0) {
                // If the top four bits are in use, another hex digit would push them out. Sixteen
                // significant digits therefore fit, and $FFFFFFFFFFFFFFFF becomes -1 in the signed
                // result.
                if (v >> 60) SyntaxError("integer out of range", line);
                v = v * 16 + static_cast<uint64_t>(HexDigit(s_[pos_++]));
                ++digits;
            }
            if (!digits) SyntaxError("invalid number", line);
            tok = Tok::Integer;
            integer = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
            return;
        }
        bool isFloat = false;
        // Collects characters loosely and leaves the grammar to from_chars: 1.2.3 is taken whole,
        // then rejected because the conversion stops after 1.2.
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '.' || c == 'e' || c == 'E') {
                isFloat = true;
                ++pos_;
                // A sign inside the number is taken only directly behind the exponent letter, as
                // in 1e-5.
                if ((c == 'e' || c == 'E') && pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
            } else {
                break;
            }
        }
        std::string digits = s_.substr(b, pos_ - b);
        // std::from_chars accepts a leading minus but not a plus.
        if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
        floatType = TValueType::vaExtended;
        // One letter behind the digits names the float type: s single, c currency, d date. It
        // forces a float even without a dot, so 12d is a date and not the integer 12. The digits
        // were cut out before this, so the letter never reaches from_chars.
        if (pos_ < s_.size() && (s_[pos_] == 's' || s_[pos_] == 'c' || s_[pos_] == 'd' || s_[pos_] == 'S' ||
                                 s_[pos_] == 'C' || s_[pos_] == 'D')) {
            char suffix = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_++])));
            floatType = suffix == 's'   ? TValueType::vaSingle
                        : suffix == 'c' ? TValueType::vaCurrency
                                        : TValueType::vaDate;
            isFloat = true;
        }
        const char* first = digits.data();
        const char* last = digits.data() + digits.size();
        if (isFloat) {
            // Independent of the locale, so the decimal separator is always a dot. The end check
            // rejects leftovers, and a value out of range fails as well.
            auto r = std::from_chars(first, last, number);
            if (r.ec != std::errc() || r.ptr != last) SyntaxError("invalid number", line);
            tok = Tok::Float;
        } else {
            auto r = std::from_chars(first, last, integer);
            if (r.ec != std::errc() || r.ptr != last) SyntaxError("invalid number", line);
            tok = Tok::Integer;
        }
    }

    // Only a reference: the text must outlive the lexer.
    const std::string& s_;
    size_t pos_ = 0;
};

// Recursive descent over the lexer's current token. Each parsing method expects its construct's
// first token to be loaded and returns with the first token after the construct loaded, which is
// what lets them call one another freely.
class TextParser {
public:
    explicit TextParser(const std::string& text) : lex_(text) {}

    TStreamComponent Root() {
        TStreamComponent c = Component(0);
        // One root component is the whole text; anything but blanks after its end is an error.
        if (lex_.tok != Tok::End) SyntaxError("text after the last 'end'", lex_.line);
        return c;
    }

private:
    // Components, lists and collection items all pass on a growing depth, so this one limit bounds
    // the recursion whatever mix of them is nested.
    void Deeper(int depth) {
        if (depth > kMaxStreamDepth) SyntaxError("nesting too deep", lex_.line);
    }
    bool AtObject() const { return lex_.IsWord("object") || lex_.IsWord("inherited") || lex_.IsWord("inline"); }

    TStreamComponent Component(int depth) {
        Deeper(depth);
        TStreamComponent c;
        // The flag bits record the opening word: 1 for inherited, 4 for inline, neither for
        // object. Bit 2 is added below when a position in brackets follows.
        if (lex_.IsWord("inherited"))
            c.flags |= 1;
        else if (lex_.IsWord("inline"))
            c.flags |= 4;
        else if (!lex_.IsWord("object"))
            SyntaxError("'object' expected", lex_.line);
        lex_.Next();
        // Whether this is the name or the class is known only from the next token: with a colon it
        // is the name, without one the component is nameless and this is its class.
        std::string first = lex_.ExpectIdent();
        if (lex_.Is(":")) {
            lex_.Next();
            c.name = first;
            c.className = lex_.ExpectIdent();
        } else {
            c.className = first;
        }
        if (lex_.Is("[")) {
            lex_.Next();
            if (lex_.tok != Tok::Integer) SyntaxError("integer expected", lex_.line);
            c.flags |= 2;
            c.childPos = lex_.integer;
            lex_.Next();
            lex_.Expect("]");
        }
        while (lex_.tok == Tok::Ident && !AtObject() && !lex_.IsWord("end")) c.props.push_back(Prop(depth + 1));
        while (AtObject()) c.children.push_back(Component(depth + 1));
        // Properties must come before child components. One placed after a child is not picked up
        // by either loop and fails here.
        if (!lex_.IsWord("end")) SyntaxError("'end' expected", lex_.line);
        lex_.Next();
        return c;
    }

    TStreamProp Prop(int depth) {
        TStreamProp p;
        p.name = lex_.ExpectIdent();
        lex_.Expect("=");
        p.value = Value(depth);
        return p;
    }

    // Single-token values return from the switch; bracketed ones fall out of it and are told apart
    // by their opening symbol.
    TStreamValue Value(int depth) {
        Deeper(depth);
        TStreamValue v;
        switch (lex_.tok) {
            case Tok::String:
                v = TStreamValue::Str(lex_.text);
                lex_.Next();
                return v;
            case Tok::Integer:
                v = TStreamValue::Int(lex_.integer);
                lex_.Next();
                return v;
            case Tok::Float:
                v = TStreamValue::Float(lex_.number, lex_.floatType);
                lex_.Next();
                return v;
            case Tok::Ident:
                // These words match in any letter case, so they cannot be read as plain
                // identifiers. Other words keep their spelling.
                if (detail::SameTextAscii(lex_.text, "True"))
                    v = TStreamValue::Bool(true);
                else if (detail::SameTextAscii(lex_.text, "False"))
                    v = TStreamValue::Bool(false);
                else if (detail::SameTextAscii(lex_.text, "nil"))
                    v = TStreamValue::Tag(TValueType::vaNil);
                else if (detail::SameTextAscii(lex_.text, "Null"))
                    v = TStreamValue::Tag(TValueType::vaNull);
                else
                    v = TStreamValue::Ident(lex_.text);
                lex_.Next();
                return v;
            case Tok::Symbol:
                break;
            case Tok::End:
                SyntaxError("value expected", lex_.line);
        }
        if (lex_.Is("[")) {
            v.type = TValueType::vaSet;
            lex_.Next();
            // The empty set [] skips the loop, and a comma directly before the closing bracket is
            // accepted. At the end of the text ExpectIdent throws, so the loop cannot run on.
            while (!lex_.Is("]")) {
                v.elements.push_back(lex_.ExpectIdent());
                if (lex_.Is(","))
                    lex_.Next();
                else if (!lex_.Is("]"))
                    SyntaxError("']' expected", lex_.line);
            }
            lex_.Next();
        } else if (lex_.Is("(")) {
            v.type = TValueType::vaList;
            lex_.Next();
            // Elements follow one another with blanks between them; a comma would be refused as a
            // value.
            while (!lex_.Is(")")) {
                if (lex_.tok == Tok::End) SyntaxError("')' expected", lex_.line);
                v.list.push_back(Value(depth + 1));
            }
            lex_.Next();
        } else if (lex_.Is("<")) {
            v.type = TValueType::vaCollection;
            lex_.Next();
            while (!lex_.Is(">")) {
                if (!lex_.IsWord("item")) SyntaxError("'item' expected", lex_.line);
                lex_.Next();
                // The number in brackets is optional, and order stays unset without it, so the
                // writer can leave it out again.
                TStreamItem item;
                if (lex_.Is("[")) {
                    lex_.Next();
                    if (lex_.tok != Tok::Integer) SyntaxError("integer expected", lex_.line);
                    item.order = lex_.integer;
                    lex_.Next();
                    lex_.Expect("]");
                }
                while (lex_.tok == Tok::Ident && !lex_.IsWord("end")) item.props.push_back(Prop(depth + 1));
                if (!lex_.IsWord("end")) SyntaxError("'end' expected", lex_.line);
                lex_.Next();
                v.items.push_back(std::move(item));
            }
            lex_.Next();
        } else if (lex_.Is("{")) {
            v.type = TValueType::vaBinary;
            // Must be called while the opening brace is still the current token: calling Next
            // first would swallow the leading digits as an ordinary token.
            v.bytes = lex_.HexBlock();
        } else {
            SyntaxError("value expected", lex_.line);
        }
        return v;
    }

    Lexer lex_;
};

// --- writer

std::string QuoteString(const std::string& s) {
    // Without the quotes nothing would follow the equals sign, and the parser would take the next
    // word as the value.
    if (s.empty()) return "''";
    std::string out;
    bool inQuote = false;
    size_t pos = 0;
    while (pos < s.size()) {
        uint32_t cp = detail::NextCodePoint(s, pos);
        // Only printable ASCII goes between quotes; everything else becomes a # code, which keeps
        // the string literal pure ASCII. A line feed between a and b gives 'a'#10'b'.
        if (cp >= 32 && cp < 127) {
            if (!inQuote) out += '\'';
            inQuote = true;
            if (cp == '\'') out += '\'';
            out += static_cast<char>(cp);
        } else {
            if (inQuote) out += '\'';
            inQuote = false;
            // Other readers of this form take #n as one UTF-16 code, so a character beyond it goes as a pair.
            if (cp > 0xFFFF) {
                // For U+1F600 the offset is 0xF600: its upper bits give 0xD800 + 0x3D = 55357 and
                // its low ten bits 0xDC00 + 0x200 = 56832.
                out += '#' + std::to_string(0xD800 + ((cp - 0x10000) >> 10));
                cp = 0xDC00 + ((cp - 0x10000) & 0x3FF);
            }
            out += '#' + std::to_string(cp);
        }
    }
    if (inQuote) out += '\'';
    return out;
}

std::string FormatNumber(double v) {
    if (std::isnan(v)) return "0";  // the text form has no NaN; it reads back as zero
    // The lexer has no word for infinity, so the largest finite double of the same sign is
    // written.
    if (std::isinf(v)) v = v > 0 ? 1.7976931348623157e308 : -1.7976931348623157e308;
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // A bare 3 would be read as an integer, so it becomes 3.0. A form with an exponent, such as
    // 1e+22, already reads as a float.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// Walks the component tree and appends to out, producing the layout TextParser reads. Indentation
// is two blanks per level and serves readers only, since the lexer skips it.
class TextWriter {
public:
    std::string out;

    void Component(const TStreamComponent& c, int indent) {
        Pad(indent);
        // The inherited bit wins if the inline bit is set as well, because only one opening word
        // can be written.
        out += (c.flags & 1) ? "inherited " : (c.flags & 4) ? "inline " : "object ";
        if (!c.name.empty()) out += c.name + ": ";
        out += c.className;
        if (c.flags & 2) out += " [" + std::to_string(c.childPos.value_or(0)) + "]";
        out += '\n';
        // Properties go first because the parser stops looking for them at the first child.
        for (const auto& p : c.props) Prop(p, indent + 1);
        for (const auto& child : c.children) Component(child, indent + 1);
        Pad(indent);
        out += "end\n";
    }

private:
    void Pad(int indent) { out.append(static_cast<size_t>(indent) * 2, ' '); }

    void Prop(const TStreamProp& p, int indent) {
        Pad(indent);
        out += p.name + " = ";
        // The property's own indent is passed on so that values spanning several lines are set one
        // level deeper than the property.
        Value(p.value, indent);
        out += '\n';
    }

    void Value(const TStreamValue& v, int indent) {
        switch (v.type) {
            case TValueType::vaNull:
                out += "Null";
                break;
            case TValueType::vaNil:
                out += "nil";
                break;
            case TValueType::vaFalse:
                out += "False";
                break;
            case TValueType::vaTrue:
                out += "True";
                break;
            // The integer's width is not written; the text holds just the number.
            case TValueType::vaInt8:
            case TValueType::vaInt16:
            case TValueType::vaInt32:
            case TValueType::vaInt64:
                out += std::to_string(v.integer);
                break;
            // No suffix here, and the lexer gives such numbers vaExtended, so a double comes back
            // as extended.
            case TValueType::vaExtended:
            case TValueType::vaDouble:
                out += FormatNumber(v.number);
                break;
            case TValueType::vaSingle:
                out += FormatNumber(v.number) + "s";
                break;
            case TValueType::vaCurrency:
                out += FormatNumber(v.number) + "c";
                break;
            case TValueType::vaDate:
                out += FormatNumber(v.number) + "d";
                break;
            // The string kinds share one literal form, so which of them it was is not kept in the
            // text.
            case TValueType::vaString:
            case TValueType::vaLString:
            case TValueType::vaWString:
            case TValueType::vaUTF8String:
                out += QuoteString(v.text);
                break;
            case TValueType::vaIdent:
                out += v.text;
                break;
            case TValueType::vaSet: {
                out += '[';
                for (size_t i = 0; i < v.elements.size(); ++i) out += (i ? ", " : "") + v.elements[i];
                out += ']';
                break;
            }
            case TValueType::vaBinary: {
                static const char* hex = "0123456789ABCDEF";
                out += '{';
                for (size_t i = 0; i < v.bytes.size(); ++i) {
                    // Starts a new line before every 32 bytes, that is 64 digits, including the
                    // first. Empty data gives {}.
                    if (i % 32 == 0) {
                        out += '\n';
                        Pad(indent + 1);
                    }
                    // High half first, the order in which HexBlock puts the digits together.
                    out += hex[v.bytes[i] >> 4];
                    out += hex[v.bytes[i] & 15];
                }
                out += '}';
                break;
            }
            case TValueType::vaList: {
                out += '(';
                // Each element stands on its own line, and that line break is the only separator
                // the parser needs.
                for (const auto& e : v.list) {
                    out += '\n';
                    Pad(indent + 1);
                    Value(e, indent + 1);
                }
                out += ')';
                break;
            }
            case TValueType::vaCollection: {
                out += '<';
                for (const auto& item : v.items) {
                    out += '\n';
                    Pad(indent + 1);
                    out += "item";
                    if (item.order) out += " [" + std::to_string(*item.order) + "]";
                    out += '\n';
                    // The item's words stand one level below the property and its own properties
                    // two, so nested collections keep stepping inwards.
                    for (const auto& p : item.props) Prop(p, indent + 2);
                    Pad(indent + 1);
                    out += "end";
                }
                out += '>';
                break;
            }
        }
    }
};

}  // namespace

// The temporary parser refers to text only until this statement ends. Malformed input throws
// EReadError, so no partial tree is returned.
TStreamComponent ParseTextComponent(const std::string& text) {
    return TextParser(text).Root();
}

std::string FormatTextComponent(const TStreamComponent& root) {
    TextWriter w;
    w.Component(root, 0);
    return w.out;
}

}  // namespace vx
