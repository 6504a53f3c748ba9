#pragma once
// A small XML DOM over pugixml that the metadata code reads and writes packets with.
//  - Reading refuses a DOCTYPE, entities other than XML's five and character references XML 1.0 forbids, and
//    checks the caps (size, nesting depth, number of values) before anything is built from the tree. Text
//    with a UTF-16 or UTF-32 byte-order mark is decoded; other text that is not UTF-8 is Windows-1252.
//  - Namespaces: every element and attribute knows its prefix, local name and namespace URI, resolved
//    through the element and its ancestors ("xml" predeclared, the default namespace for elements).
//  - Writing: NUL and the control characters other than TAB, LF and CR are dropped from names and values.
// Attributes keep their order; nothing is loaded from outside (no entities, no URLs).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exception.h"

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
class xml_document;
}  // namespace pugi

namespace vx::xml {

VX_DECLARE_EXCEPTION(EXmlError, Exception);

struct TXmlLimits {
    size_t MaxBytes = 16u << 20;
    int MaxDepth = 256;
    size_t MaxValues = 100000;  // elements, attributes and texts together
};

struct TXmlAttribute {
    std::string Name;  // as written, "prefix:local"
    std::string Value;
    std::string Prefix() const;
    std::string LocalName() const;
};

class TXmlNode {
public:
    TXmlNode() = default;
    explicit TXmlNode(pugi::xml_node_struct* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const TXmlNode& other) const { return node_ == other.node_; }

    std::string Name() const;
    std::string Prefix() const;
    std::string LocalName() const;
    // The URI of the element's prefix (or of the default namespace), "" when undeclared.
    std::string NamespaceURI() const;
    bool IsNamed(std::string_view uri, std::string_view localName) const;
    // Whether the prefix (empty: the default namespace) is declared on this element or an ancestor.
    bool IsPrefixDeclared(const std::string& prefix) const;
    std::string LookupNamespace(const std::string& prefix) const;
    // The namespace of an attribute name as written on this element: "" for an unprefixed one.
    std::string AttributeNamespace(const std::string& attributeName) const;

    // The text of the element's text and CDATA children, joined.
    std::string Text() const;
    TXmlNode Parent() const;
    std::vector<TXmlNode> Elements() const;  // element children in order
    TXmlNode FirstElement() const;
    std::vector<TXmlAttribute> Attributes() const;  // in order, xmlns declarations included
    bool HasAttribute(const std::string& name) const;
    std::string Attribute(const std::string& name) const;

    // Building. Names and values lose the control characters XML cannot carry.
    TXmlNode AppendElement(const std::string& name);
    void SetAttribute(const std::string& name, const std::string& value);
    void SetText(const std::string& text);

private:
    pugi::xml_node_struct* node_ = nullptr;
};

class TXmlDocument {
public:
    TXmlDocument();
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;

    // Replaces the content; raises EXmlError with the reason and leaves the document empty on failure.
    void Load(std::string_view bytes, const TXmlLimits& limits = TXmlLimits());
    void Clear();
    bool Empty() const;
    TXmlNode Root() const;
    // A new document element (the previous content is discarded).
    TXmlNode CreateRoot(const std::string& name);
    // declaration: the XML declaration line first; indent: one element a line, indented.
    std::string Save(bool declaration, bool indent) const;

private:
    std::unique_ptr<pugi::xml_document> doc_;
};

// The text a value may carry in XML: NUL and the controls but TAB, LF and CR removed.
std::string CleanXmlText(std::string_view text);
// Input bytes as UTF-8: byte-order marks of UTF-8, UTF-16 and UTF-32 honoured, other non-UTF-8 as Windows-1252.
std::string DecodeXmlBytes(std::string_view bytes);

}  // namespace vx::xml
