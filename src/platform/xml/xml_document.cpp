/*
 * Reads XML text into a pugixml tree, gives access to it through light node handles, and writes it
 * back as UTF-8. Loading runs in a fixed order: size check, decoding to UTF-8, a scan of the raw
 * markup, the parse, then a walk that counts depth and values; a failure at a later step relies on
 * the earlier ones having emptied the document. Node handles are bare pointers into the tree that
 * the document owns, so they must not be used after the document is cleared, reloaded, given a new
 * root or destroyed. Text passed to the building methods is stripped of control characters first.
 */
#include "platform/xml/xml_document.h"

#include <cstring>
#include <pugixml.hpp>
#include <utility>

#include "platform/rtl/text_encoding.h"

namespace vx::xml {

namespace {

constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr const char* kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// A null pointer gives pugixml's null node, whose accessors return empty results and whose loops
// end at once. Many methods below rely on that instead of testing node_ themselves.
pugi::xml_node Pugi(pugi::xml_node_struct* n) {
    return pugi::xml_node(n);
}

// Splits at the first colon, as LocalOf does: "xmlns:dc" gives "xmlns" and "dc", and a name
// without a colon has an empty prefix.
std::string PrefixOf(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon));
}

std::string LocalOf(std::string_view name) {
    const size_t colon = name.find(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// The gaps between the ranges leave out the surrogates D800 to DFFF and the values FFFE and FFFF.
bool AllowedCodePoint(uint64_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A reference at t[i] ('&'): one of XML's five entities or a character XML 1.0 allows. Returns the index after it.
size_t CheckReference(std::string_view t, size_t i) {
    const size_t semi = t.find(';', i);
    // The distance limit also bounds the number: at most ten decimal or nine hex digits fit before
    // the semicolon, so v below cannot overflow 64 bits. The longest useful form, "&#x10FFFF;",
    // has a distance of 9.
    if (semi == std::string_view::npos || semi - i > 12) throw EXmlError("malformed reference");
    const std::string_view ref = t.substr(i + 1, semi - i - 1);
    if (!ref.empty() && ref[0] == '#') {
        const bool hex = ref.size() > 1 && (ref[1] == 'x');
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (digits.empty()) throw EXmlError("malformed character reference");
        uint64_t v = 0;
        for (char d : digits) {
            int dv = d >= '0' && d <= '9'          ? d - '0'
                     : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                     : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                   : -1;
            if (dv < 0) throw EXmlError("malformed character reference");
            v = v * (hex ? 16 : 10) + static_cast<uint64_t>(dv);
        }
        if (!AllowedCodePoint(v)) throw EXmlError("character reference to a character XML forbids");
    } else if (ref != "amp" && ref != "lt" && ref != "gt" && ref != "quot" && ref != "apos") {
        throw EXmlError("undefined entity");
    }
    return semi + 1;
}

// pugixml skips a DOCTYPE and turns "&#0;" into a NUL that cuts the value, so the raw text is checked first.
// Tags are read with their quoted values: pugixml takes a "<" in a value, which would hide markup from a
// scan that did not know where a value starts and ends.
void ScanMarkup(std::string_view t) {
    size_t i = 0;
    auto skipTo = [&](std::string_view end) {
        const size_t at = t.find(end, i);
        if (at == std::string_view::npos) throw EXmlError("unterminated markup");
        i = at + end.size();
    };
    while (i < t.size()) {
        const char c = t[i];
        if (c == '<') {
            const std::string_view rest = t.substr(i);
            if (rest.starts_with("<!--")) {
                // Stepping over the opener first keeps its dashes from counting as part of the
                // terminator, so "<!-->" is still an open comment.
                i += 4;
                skipTo("-->");
            } else if (rest.starts_with("<![CDATA[")) {
                i += 9;
                skipTo("]]>");
            } else if (rest.starts_with("<?")) {
                i += 2;
                skipTo("?>");
            } else if (rest.starts_with("<!")) {
                // Reached only after comments and CDATA have been ruled out, since both also start
                // with "<!".
                throw EXmlError("document type declarations are not accepted");
            } else {
                // A start or end tag, up to its ">" outside quotes.
                char quote = 0;
                // The quote variable holds the character that opened the value, so the other quote
                // character and ">" are plain text inside it: in <a b="x>'y"> the tag ends at the
                // last ">".
                for (++i;; ++i) {
                    if (i >= t.size()) throw EXmlError("unterminated markup");
                    const char k = t[i];
                    if (quote) {
                        if (k == quote) quote = 0;
                        else if (k == '<') throw EXmlError("unescaped \"<\" in an attribute value");
                        else if (k == '&') i = CheckReference(t, i) - 1;
                    } else if (k == '"' || k == '\'') {
                        quote = k;
                    } else if (k == '<') {
                        throw EXmlError("malformed tag");
                    } else if (k == '>') {
                        ++i;
                        break;
                    }
                }
            }
        } else if (c == '&') {
            // CheckReference already returns the index after the semicolon. The call inside a tag
            // subtracts one because its loop adds one again.
            i = CheckReference(t, i);
        } else {
            ++i;
        }
    }
}

// Walks the tree with its own stack rather than recursion, so deep nesting cannot exhaust the call
// stack before the depth test refuses it. Top-level nodes have depth 1, and text counts as a level
// below its element: <a b="1">t</a> reaches depth 2 and holds 3 values.
void CheckLimits(const pugi::xml_document& doc, const TXmlLimits& limits) {
    size_t values = 0;
    std::vector<std::pair<pugi::xml_node, int>> stack;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) stack.push_back({n, 1});
    while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        if (depth > limits.MaxDepth) throw EXmlError("elements nested too deeply");
        ++values;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) ++values;
        if (values > limits.MaxValues) throw EXmlError("too many values");
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) stack.push_back({c, depth + 1});
    }
}

uint32_t Read16(std::string_view b, size_t i, bool le) {
    // The cast through uint8_t comes first because char may be signed, and a byte such as 0xFF
    // would otherwise widen to 0xFFFFFFFF. The caller makes sure that the bytes at i and i + 1
    // exist.
    const auto u = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(b[i + k])); };
    return le ? u(0) | u(1) << 8 : u(0) << 8 | u(1);
}

uint32_t Read32(std::string_view b, size_t i, bool le) {
    const auto u = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(b[i + k])); };
    return le ? u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24 : u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// pugixml may deliver its output in several pieces, so each is appended to what the string already
// holds.
class StringWriter : public pugi::xml_writer {
public:
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

std::string TXmlAttribute::Prefix() const {
    return PrefixOf(Name);
}
std::string TXmlAttribute::LocalName() const {
    return LocalOf(Name);
}

// Works byte by byte, which is sound for UTF-8 because the bytes of multi-byte characters are all
// 0x80 or above. Markup characters such as "<" stay, as pugixml escapes them when saving.
std::string CleanXmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
        out.push_back(c);
    }
    return out;
}

std::string DecodeXmlBytes(std::string_view b) {
    const auto starts = [&](const char* bom, size_t n) { return b.size() >= n && std::memcmp(b.data(), bom, n) == 0; };
    std::string out;
    // UTF-32 must be tested before UTF-16, because the little-endian UTF-32 mark FF FE 00 00
    // begins with the UTF-16 mark FF FE.
    if (starts("\xFF\xFE\x00\x00", 4) || starts("\x00\x00\xFE\xFF", 4)) {
        const bool le = b[0] == '\xFF';
        for (size_t i = 4; i + 4 <= b.size(); i += 4) AppendUtf8(out, Read32(b, i, le));
        return out;
    }
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
        const bool le = b[0] == '\xFF';
        for (size_t i = 2; i + 2 <= b.size(); i += 2) {
            uint32_t c = Read16(b, i, le);
            if (c >= 0xD800 && c < 0xDC00 && i + 4 <= b.size()) {
                const uint32_t low = Read16(b, i + 2, le);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Joins a surrogate pair: D83D DE00 gives 10000 + F400 + 200 = 1F600, all in
                    // hex. The extra step of 2 below, with the loop's own, moves past both halves.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            AppendUtf8(out, c);
        }
        return out;
    }
    return DecodeLegacyText(b);
}

// ---- nodes

std::string TXmlNode::Name() const {
    return node_ ? Pugi(node_).name() : "";
}
std::string TXmlNode::Prefix() const {
    return PrefixOf(Name());
}
std::string TXmlNode::LocalName() const {
    return LocalOf(Name());
}

std::string TXmlNode::LookupNamespace(const std::string& prefix) const {
    if (prefix == "xml") return kXmlNamespace;
    if (prefix == "xmlns") return kXmlnsNamespace;
    const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    // The nearest declaration wins, even an empty one: xmlns="" on an inner element hides an outer
    // default namespace. The walk ends at the document node, which is not an element.
    for (pugi::xml_node n = Pugi(node_); n && n.type() == pugi::node_element; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
    return {};
}

// Tells apart two cases for which LookupNamespace returns the same empty string: a prefix declared
// with an empty value and one not declared at all.
bool TXmlNode::IsPrefixDeclared(const std::string& prefix) const {
    if (prefix == "xml" || prefix == "xmlns") return true;
    const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    for (pugi::xml_node n = Pugi(node_); n && n.type() == pugi::node_element; n = n.parent())
        if (n.attribute(attr.c_str())) return true;
    return false;
}

std::string TXmlNode::NamespaceURI() const {
    return node_ ? LookupNamespace(Prefix()) : "";
}

bool TXmlNode::IsNamed(std::string_view uri, std::string_view localName) const {
    // The local name is compared first, so the walk up the ancestors is made only for elements
    // that could match.
    return node_ && LocalName() == localName && NamespaceURI() == uri;
}

std::string TXmlNode::AttributeNamespace(const std::string& attributeName) const {
    const std::string prefix = PrefixOf(attributeName);
    // The default namespace does not apply to attributes, so an unprefixed name must not reach
    // LookupNamespace, which would return it.
    if (prefix.empty()) return attributeName == "xmlns" ? kXmlnsNamespace : "";
    return LookupNamespace(prefix);
}

// Takes direct children only: <a>x<b>y</b>z</a> gives "xz".
std::string TXmlNode::Text() const {
    std::string out;
    for (pugi::xml_node c = Pugi(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return out;
}

TXmlNode TXmlNode::Parent() const {
    pugi::xml_node p = Pugi(node_).parent();
    // The root's parent in pugixml is the document node; it is turned into an empty handle so that
    // loops climbing by Parent() end there.
    return p && p.type() == pugi::node_element ? TXmlNode(p.internal_object()) : TXmlNode();
}

std::vector<TXmlNode> TXmlNode::Elements() const {
    std::vector<TXmlNode> out;
    for (pugi::xml_node c = Pugi(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.emplace_back(c.internal_object());
    return out;
}

TXmlNode TXmlNode::FirstElement() const {
    for (pugi::xml_node c = Pugi(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return TXmlNode(c.internal_object());
    return {};
}

std::vector<TXmlAttribute> TXmlNode::Attributes() const {
    std::vector<TXmlAttribute> out;
    for (pugi::xml_attribute a = Pugi(node_).first_attribute(); a; a = a.next_attribute())
        out.push_back({a.name(), a.value()});
    return out;
}

bool TXmlNode::HasAttribute(const std::string& name) const {
    return static_cast<bool>(Pugi(node_).attribute(name.c_str()));
}

// A missing attribute and an empty one both give ""; HasAttribute tells them apart.
std::string TXmlNode::Attribute(const std::string& name) const {
    return Pugi(node_).attribute(name.c_str()).value();
}

// On an empty handle nothing is added and the result is again an empty handle.
TXmlNode TXmlNode::AppendElement(const std::string& name) {
    return TXmlNode(Pugi(node_).append_child(CleanXmlText(name).c_str()).internal_object());
}

void TXmlNode::SetAttribute(const std::string& name, const std::string& value) {
    const std::string n = CleanXmlText(name);
    pugi::xml_node node = Pugi(node_);
    // The search uses the cleaned name because that is the form stored; searching for the raw name
    // could miss an existing attribute and append a second one. An existing attribute keeps its
    // place in the order.
    pugi::xml_attribute a = node.attribute(n.c_str());
    if (!a) a = node.append_attribute(n.c_str());
    a.set_value(CleanXmlText(value).c_str());
}

void TXmlNode::SetText(const std::string& text) {
    Pugi(node_).text().set(CleanXmlText(text).c_str());
}

// ---- documents

TXmlDocument::TXmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}
// Defined here because the header only forward-declares pugi::xml_document, and unique_ptr needs
// the complete type to delete it.
TXmlDocument::~TXmlDocument() = default;

void TXmlDocument::Clear() {
    doc_->reset();
}

// Looks for a document element only, so a tree holding nothing but an XML declaration counts as
// empty.
bool TXmlDocument::Empty() const {
    return !doc_->document_element();
}

TXmlNode TXmlDocument::Root() const {
    pugi::xml_node r = doc_->document_element();
    return r ? TXmlNode(r.internal_object()) : TXmlNode();
}

void TXmlDocument::Load(std::string_view bytes, const TXmlLimits& limits) {
    Clear();
    if (bytes.size() > limits.MaxBytes) throw EXmlError("the text is too large");
    const std::string text = DecodeXmlBytes(bytes);
    // Checked again because decoding can make the text longer: a euro sign takes two bytes in
    // UTF-16 but three in UTF-8.
    if (text.size() > limits.MaxBytes) throw EXmlError("the text is too large");
    ScanMarkup(text);
    // load_buffer copies the text, so the tree does not depend on the local string after Load
    // returns.
    pugi::xml_parse_result r =
        doc_->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    try {
        if (!r) throw EXmlError(r.description());
        if (!doc_->document_element()) throw EXmlError("no document element");
        CheckLimits(*doc_, limits);
    } catch (...) {
        Clear();  // a failed parse leaves no partial tree behind
        throw;
    }
}

TXmlNode TXmlDocument::CreateRoot(const std::string& name) {
    Clear();
    return TXmlNode(doc_->append_child(CleanXmlText(name).c_str()).internal_object());
}

std::string TXmlDocument::Save(bool declaration, bool indent) const {
    StringWriter w;
    if (declaration) w.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    unsigned flags = pugi::format_no_declaration | (indent ? pugi::format_indent : pugi::format_raw);
    doc_->save(w, "  ", flags, pugi::encoding_utf8);
    return w.out;
}

}  // namespace vx::xml
