/*
 * Converts between XMP, which is RDF written as XML, and a tree of parameters, and moves it in and
 * out of .xmp sidecars and image files. Reading goes from text to doc_ to Parse, which groups
 * properties by namespace URI and recurses through ParseProperty, ParseArrayItems and ParseValue.
 * Writing goes back: UpdateBeforeSave stamps data_, BuildDocument rebuilds doc_ from it, and doc_
 * is then saved as text. The schema catalogue, when in use, gives properties their types, but the
 * shape found in the document wins. The tag mapping is shared by the whole process and is filled
 * from the catalogue when it is empty.
 */
#include "metadata/xmp_packet.h"

#include <unistd.h>

#include <filesystem>

#include "framework/file_functions.h"
#include "framework/public_unit.h"
#include "framework/settings_file.h"
#include "framework/variant_functions.h"
#include "metadata/detail/owned.h"
#include "metadata/detail/text_lines.h"
#include "metadata/tif.h"
#include "metadata/xmp_schema_catalogue.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

using xml::TXmlAttribute;
using xml::TXmlNode;

namespace {

// Prefixes of the structure types and qualifiers, which are no schemas of the catalogue.
const std::pair<const char*, const char*> kFixedPrefixes[] = {
    {"rdf", kNsRdf},     {"xml", kNsXml},     {"stRef", kNsStRef},     {"stEvt", kNsStEvt},   {"stVer", kNsStVer},
    {"stJob", kNsStJob}, {"stDim", kNsStDim}, {"xapGImg", kNsXapGImg}, {"xmpidq", kNsXmpidq}, {"x", "adobe:ns:meta/"},
};

// Schema groups and structures hold their namespace URI as content, so this is also how the code
// below compares one of them with a URI.
std::string ContentText(const TMacroParam* p) {
    return p->ParamContent().IsString() ? p->ParamContent().StringRef() : VarToStr(p->ParamContent());
}

// For "xap:CreatorTool" this gives "CreatorTool". A command without a colon comes back whole,
// whereas PrefixPart returns an empty string for it.
std::string LocalPart(const std::string& command) {
    const size_t colon = command.find(':');
    return colon == std::string::npos ? command : command.substr(colon + 1);
}

std::string PrefixPart(const std::string& command) {
    const size_t colon = command.find(':');
    return colon == std::string::npos ? std::string() : command.substr(0, colon);
}

bool IsRdf(const TXmlNode& n, const char* local) {
    return n.IsNamed(kNsRdf, local);
}

bool IsContainer(const TXmlNode& n) {
    return IsRdf(n, "Bag") || IsRdf(n, "Seq") || IsRdf(n, "Alt");
}

// Call it after IsContainer has said yes: whatever is neither a Bag nor a Seq is taken for an
// alternative.
TMacroParamType ContainerKind(const TXmlNode& n) {
    return IsRdf(n, "Bag") ? ptBag : IsRdf(n, "Seq") ? ptSequence : ptAlternative;
}

// The attribute is matched by namespace and local name, so a document may bind RDF to a prefix
// other than "rdf".
bool IsResource(const TXmlNode& n) {
    for (const TXmlAttribute& a : n.Attributes())
        if (a.LocalName() == "parseType" && n.AttributeNamespace(a.Name) == kNsRdf && SameText(a.Value, "Resource"))
            return true;
    return false;
}

// Attributes that carry values (fields or qualifiers), not syntax or declarations.
std::vector<TXmlAttribute> ValueAttributes(const TXmlNode& n) {
    std::vector<TXmlAttribute> out;
    for (const TXmlAttribute& a : n.Attributes()) {
        if (a.Name == "xmlns" || a.Prefix() == "xmlns") continue;
        const std::string ns = n.AttributeNamespace(a.Name);
        // An attribute without a resolvable namespace cannot be assigned to a schema, so it is
        // dropped along with the rdf: syntax. Attributes such as xml:lang pass, and the callers
        // turn them into qualifiers.
        if (ns.empty() || ns == kNsRdf) continue;
        out.push_back(a);
    }
    return out;
}

// Looks at direct children alone. The empty node returned when nothing matches tests as false,
// which the callers rely on.
TXmlNode FindRdfChild(const TXmlNode& n, const char* local) {
    for (const TXmlNode& c : n.Elements())
        if (IsRdf(c, local)) return c;
    return {};
}

const char* ContainerName(TMacroParamType t) {
    return t == ptBag ? "rdf:Bag" : t == ptSequence ? "rdf:Seq" : "rdf:Alt";
}

// Tells named fields from a simple value. A parseType="Resource" element is a structure unless it
// has an rdf:value, which makes it a simple value with qualifiers. Otherwise a nested
// rdf:Description, an ordinary first child element or a value attribute outside the xml namespace
// makes a structure, so text that has just an xml:lang stays simple. Callers test for a container
// first, because a container with such an attribute beside it would also pass here.
bool IsStructureShape(const TXmlNode& n) {
    if (IsResource(n)) return !FindRdfChild(n, "value");
    const TXmlNode first = n.FirstElement();
    if (first && (IsRdf(first, "Description") || (!IsContainer(first) && !IsRdf(first, "value")))) return true;
    for (const TXmlAttribute& a : ValueAttributes(n))
        if (n.AttributeNamespace(a.Name) != kNsXml) return true;
    return false;
}

}  // namespace

// ---- the mapping

TImageMetaMappingModel* TagToXmpMapping = nullptr;
namespace {
// Set when the mapping file could not be loaded. BuildDefaultMapping then keeps its result in
// memory and does not write over that file.
bool mappingFileUnreadable = false;

// Walks the tree depth first. A tag of 0 means that the parameter has no number and gets no
// mapping, but its sub-parameters are still visited. A parameter with tag 315 is entered under the
// text "315".
void AddNumbered(const TMacroParams* list) {
    for (int i = 0; i < list->Count(); ++i) {
        const TMacroParam* p = list->GetItem(i);
        if (p->Tag() != 0) TagToXmpMapping->Mappings->AddMapping(IntToStr(p->Tag()), "", p->ParamCommand());
        AddNumbered(p->SubParams());
    }
}
}  // namespace

std::string XmpMappingFileName() {
    return VendrixConfigFolder() + "/" + kXmpMappingFileName;
}

// Does nothing until both the mapping and the catalogue exist. Earlier mappings are thrown away,
// and the new ones come from the properties below the catalogue's top-level groups, not from the
// groups themselves.
void BuildDefaultMapping() {
    if (!TagToXmpMapping || !XMPSchemaCatalogue) return;
    TagToXmpMapping->Mappings->Clear();
    for (int i = 0; i < XMPSchemaCatalogue->Params->Count(); ++i)
        AddNumbered(XMPSchemaCatalogue->Params->GetItem(i)->SubParams());
    if (mappingFileUnreadable) return;  // the user's file stays as it is
    // The error-code overload keeps a failed folder creation from throwing here; the save is
    // attempted either way.
    std::error_code ec;
    std::filesystem::create_directories(VendrixConfigFolder(), ec);
    TagToXmpMapping->SaveModelToFile(XmpMappingFileName(), false);
}

// A second call does nothing while the mapping exists. A load that throws leaves an empty mapping
// instead of stopping the start-up, and the next TXMP to be constructed fills it from the
// catalogue.
void InitXmpMapping() {
    if (TagToXmpMapping) return;
    TagToXmpMapping = Construct<TImageMetaMappingModel>(nullptr);
    mappingFileUnreadable = false;
    try {
        TagToXmpMapping->LoadModelFromFile(XmpMappingFileName(), false);
    } catch (const std::exception&) {
        mappingFileUnreadable = true;
        TagToXmpMapping->Mappings->Clear();
    }
}

// The pointer becomes null again, which the checks in AfterConstruction and BuildDefaultMapping
// depend on, and InitXmpMapping can then build a new mapping.
void DoneXmpMapping() {
    FreeAndNil(TagToXmpMapping);
}

// ---- TXMP

TXMP::TXMP(bool useCatalogue) : useCatalogue_(useCatalogue) {}
TXMP::~TXMP() = default;

// The model is created here and not in the constructor, so this must have run before a load or a
// merge, which use data_ without a check.
void TXMP::AfterConstruction() {
    TObject::AfterConstruction();
    data_ = Construct<TMacroParamModel>(nullptr);
    if (TagToXmpMapping && TagToXmpMapping->Mappings->Count() == 0) BuildDefaultMapping();
}

void TXMP::BeforeDestruction() {
    FreeAndNil(data_);
    doc_.Clear();
    TObject::BeforeDestruction();
}

// Turning the catalogue off also sets AcceptUnknownNamespaces. SchemaFor ignores that flag while
// the catalogue is off, but turning the catalogue on again does not clear it, so unknown
// namespaces stay accepted until the caller resets it.
void TXMP::SetUseCatalogue(bool value) {
    useCatalogue_ = value;
    if (!value) AcceptUnknownNamespaces = true;
}

// ---- reading

void TXMP::DoLoadFromStrings(const std::vector<std::string>& lines) {
    LoadText(lines);
}

// Returns an empty string on success and the reason otherwise. The model is cleared first, so text
// that cannot be loaded leaves it empty and not holding the previous packet. A document without a
// root element counts as success, because Parse accepts it as an empty model.
std::string TXMP::LoadText(const std::vector<std::string>& lines) {
    data_->Params->Clear();
    try {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        doc_.Load(text);
    } catch (const std::exception& e) {
        return e.what();  // not XML we take: an empty model
    }
    return Parse() ? std::string() : "it holds no XMP (no rdf:RDF)";
}

// The outcome is left in readError_, which is empty when the file was read or held no bytes. The
// model is cleared before the first check, so after a failed check or load it is empty.
void TXMP::LoadFromXMLFile(const std::string& fileName) {
    data_->Params->Clear();
    readError_.clear();
    try {
        std::error_code ec;
        const auto size = std::filesystem::file_size(fileName, ec);
        if (ec) {
            readError_ = ec.message();
            return;
        }
        if (size == 0) {
            doc_.Clear();  // an empty file holds nothing to keep
            return;
        }
        // The limit is the default one of the XML reader. Testing the size before reading keeps an
        // oversized file out of memory.
        if (size > xml::TXmlLimits().MaxBytes) {
            readError_ = "the file is too large";
            return;
        }
        const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
        // The view points into bytes without copying them, so the vector has to live until Load
        // returns.
        doc_.Load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception& e) {
        readError_ = e.what();
        return;
    }
    if (!Parse()) readError_ = "it holds no XMP (no rdf:RDF)";
}

// Fills data_ from doc_. The rdf:RDF element may be the root itself or a direct child of a root
// with another name, such as x:xmpmeta. False means that there is a root but no rdf:RDF; a
// document without a root gives an empty model and true.
bool TXMP::Parse() {
    data_->Params->Clear();
    // The remembered prefixes belong to one document. Kept over, they could give a namespace of
    // the next document a prefix that it never declared.
    prefixes_.clear();
    const TXmlNode root = doc_.Root();
    if (!root) return true;
    TXmlNode rdf = IsRdf(root, "RDF") ? root : FindRdfChild(root, "RDF");
    if (!rdf) {
        if (!Silent) ShowVariantMessage("Invalid XMP.", {mbOK}, mtInformation);
        return false;
    }
    try {
        // A packet may spread its properties over several rdf:Description elements. Because
        // SchemaFor looks groups up by URI, properties of one namespace end up in one group
        // wherever they stand.
        for (const TXmlNode& d : rdf.Elements()) {
            if (!IsRdf(d, "Description")) continue;
            const bool hasAbout = d.HasAttribute("rdf:about");
            const std::string about = d.Attribute("rdf:about");
            // RDF lets a simple property be written as an attribute of rdf:Description instead of
            // as a child element, so both forms are read.
            for (const TXmlAttribute& a : ValueAttributes(d)) ParseSimpleAttribute(a, d, nullptr);
            for (const TXmlNode& e : d.Elements()) {
                const std::string uri = e.NamespaceURI();
                if (uri.empty()) continue;  // an undeclared prefix names nothing
                TMacroParam* schema = SchemaFor(uri, e.Prefix());
                if (!schema) continue;
                if (hasAbout) schema->SetDescription(about);
                ParseProperty(e, schema, nullptr, nullptr, 0);
            }
        }
    } catch (const std::exception&) {
        // What was read until then stays.
    }
    return true;
}

// Returns the group for a namespace and adds it on first use. With the catalogue in use, a
// namespace that it does not know gives null unless AcceptUnknownNamespaces is set, and the
// callers then skip the property.
TMacroParam* TXMP::SchemaFor(const std::string& uri, const std::string& documentPrefix) {
    if (TMacroParam* s = data_->Params->FindByContent(uri, false)) return s;
    const TMacroParam* def =
        useCatalogue_ && XMPSchemaCatalogue ? XMPSchemaCatalogue->FindByContent(uri, false) : nullptr;
    if (useCatalogue_ && !def && !AcceptUnknownNamespaces) return nullptr;
    TMacroParam* s = data_->Params->AddObject();
    if (def) {
        s->CopyFrom(def);
        // The properties that came with the definition are dropped. The data model should hold
        // what was read, and the parse functions copy a single definition when its property turns
        // up.
        s->SubParams()->Clear();
    } else {
        // The document's prefix is kept when it is free. If a document binds "stRef" to a foreign
        // URI, that prefix is taken by the fixed table, so the group gets a numbered one. The new
        // group is already counted, so the third group becomes "ns3".
        std::string prefix = documentPrefix;
        // A prefix already standing for another namespace would make one prefix two namespaces.
        if (prefix.empty() || (UriOfPrefix(prefix) != "" && UriOfPrefix(prefix) != uri))
            prefix = "ns" + IntToStr(data_->Params->Count());
        // A group has its prefix as Id and its URI as content. CommandFor, UriOfPrefix and
        // BuildDocument all rely on this pair.
        s->SetParamName(uri);
        s->SetParamCommand(prefix);
        s->SetId(prefix);
        s->SetDataType(dtUnknown);
        s->SetParamType(ptGroup);
        s->SetParamContent(uri);
    }
    return s;
}

// The first match wins: loaded groups, then the fixed prefixes, then the catalogue, then the
// prefixes remembered by CommandFor. An empty result means that the prefix stands for nothing
// known, and SchemaFor and CommandFor read that as free to take.
std::string TXMP::UriOfPrefix(const std::string& prefix) const {
    if (prefix.empty()) return {};
    for (int i = 0; i < data_->Params->Count(); ++i)
        if (data_->Params->GetItem(i)->Id() == prefix) return ContentText(data_->Params->GetItem(i));
    for (const auto& [p, uri] : kFixedPrefixes)
        if (prefix == p) return uri;
    if (XMPSchemaCatalogue)
        for (int i = 0; i < XMPSchemaCatalogue->Params->Count(); ++i)
            if (XMPSchemaCatalogue->Params->GetItem(i)->Id() == prefix)
                return ContentText(XMPSchemaCatalogue->Params->GetItem(i));
    for (const auto& [p, uri] : prefixes_)
        if (p == prefix) return uri;
    return {};
}

std::string TXMP::CommandFor(const std::string& uri, const std::string& localName, const std::string& documentPrefix,
                             const TMacroParam* schema, const TMacroParam* structure) {
    // Names are resolved by URI, so the prefix a document happens to use does not matter: if it
    // binds "e" to the stEvt namespace and no loaded group has that URI, "e:action" becomes
    // "stEvt:action". The structure is asked first, then the schema, because their Ids are the
    // prefixes under which their contents are stored.
    if (structure && !ContentText(structure).empty() && uri == ContentText(structure))
        return structure->Id() + ":" + localName;
    if (uri == ContentText(schema)) return schema->Id() + ":" + localName;
    for (int i = 0; i < data_->Params->Count(); ++i)
        if (ContentText(data_->Params->GetItem(i)) == uri) return data_->Params->GetItem(i)->Id() + ":" + localName;
    for (const auto& [p, u] : kFixedPrefixes)
        if (uri == u) return std::string(p) + ":" + localName;
    if (XMPSchemaCatalogue)
        if (const TMacroParam* s = XMPSchemaCatalogue->FindByContent(uri, false)) return s->Id() + ":" + localName;
    std::string prefix = documentPrefix;
    for (const auto& [p, u] : prefixes_)
        if (u == uri) return p + ":" + localName;
    // A prefix that is absent or taken is replaced by a numbered one. With two entries remembered
    // the new one is "ns102"; starting at 100 keeps these apart from the low numbers that
    // SchemaFor derives from the group count.
    if (prefix.empty() || !UriOfPrefix(prefix).empty())
        prefix = "ns" + IntToStr(static_cast<int64_t>(prefixes_.size()) + 100);
    // Remembering the pair gives later names of this namespace the same prefix, and lets
    // UriOfPrefix find the URI when Declare needs it for writing.
    prefixes_.emplace_back(prefix, uri);
    return prefix + ":" + localName;
}

// Null is a normal answer here: the catalogue may be off or not loaded, or may not know the schema
// or the property. Callers then set the parameter up by hand.
const TMacroParam* TXMP::CatalogueDefinition(const TMacroParam* schema, const std::string& command) const {
    if (!useCatalogue_ || !XMPSchemaCatalogue) return nullptr;
    const TMacroParam* s = XMPSchemaCatalogue->FindByContent(ContentText(schema), false);
    return s ? s->SubParams()->FindByCommand(command, true) : nullptr;
}

// Converts by the data type of the parameter. Text that does not convert is kept as a string, so a
// malformed number or date is not lost and ValueText can still write it out.
Variant TXMP::TextToValue(const TMacroParam* param, const std::string& text) const {
    switch (param->DataType()) {
        case dtFloat:
            try {
                return XMPToFloat(text);
            } catch (const EConvertError&) {
                return text;  // kept as read
            }
        case dtDateTime: {
            // A date-time written empty is no date.
            if (Trim(text).empty()) return Variant::Null();
            TDateTime t = 0;
            // A parsed time of zero is treated like a failed parse, and the original text is kept.
            if (!TryXMPToDateTime(text, t) || t == 0) return text;
            return Variant::FromDateTime(t);
        }
        default:
            return text;
    }
}

// Reads a property given as an attribute. An existing parameter of that name is reused, so a later
// value replaces an earlier one. A new one starts from its catalogue definition or, without one,
// from the bare command and the prefix of its schema.
void TXMP::ParseSimpleAttribute(const TXmlAttribute& attr, TXmlNode owner, TMacroParam* structure) {
    const std::string uri = owner.AttributeNamespace(attr.Name);
    if (uri.empty() || uri == kNsXml) return;
    TMacroParam* schema = SchemaFor(uri, attr.Prefix());
    if (!schema) return;
    const std::string command = CommandFor(uri, attr.LocalName(), attr.Prefix(), schema, structure);
    TMacroParams* list = structure ? structure->CustomParams() : schema->SubParams();
    TMacroParam* p = list->FindByCommand(command, false);
    if (!p) {
        const TMacroParam* def = CatalogueDefinition(schema, command);
        p = list->AddObject();
        if (def) {
            p->CopyFrom(def);
        } else {
            p->SetParamName(command);
            p->SetParamCommand(command);
            p->SetId(schema->Id());
        }
    }
    // An attribute can hold just one text. Together these two tests turn structures, arrays and
    // other kinds into a plain variable, while a constant stays a constant.
    if (p->ParamType() != ptVariable && !IsArrayParamType(p->ParamType()) && p->ParamType() != ptConstant)
        p->SetParamType(ptVariable);
    if (IsArrayParamType(p->ParamType())) p->SetParamType(ptVariable);
    p->ArrayContent()->Clear();
    p->SetParamContent(TextToValue(p, attr.Value));
}

// Reads one property element. A null parent means that it sits directly in the schema; a null
// param means that it must be found or added here. The depth grows with each nested call of the
// three parse functions, so one level of XML can use up several steps. Beyond 200 the rest of that
// branch is left out, which bounds the recursion.
void TXMP::ParseProperty(TXmlNode node, TMacroParam* schema, TMacroParam* parent, TMacroParam* param, int depth) {
    if (depth > 200) return;
    const std::string uri = node.NamespaceURI();
    if (uri.empty()) return;
    if (!param) {
        const std::string command = CommandFor(uri, node.LocalName(), node.Prefix(), schema, parent);
        const TMacroParam* def = CatalogueDefinition(schema, command);
        // A field belongs to its structure, whatever level the catalogue defines it at.
        TMacroParams* list = parent
                                 ? (parent->ParamType() == ptStructure ? parent->CustomParams() : parent->SubParams())
                                 : schema->SubParams();
        // Only a top-level property is searched for here. For a field, ParseValue has already
        // looked, and a null param tells that it found none.
        if (!parent) param = list->FindByCommand(command, false);
        if (!param) {
            param = list->AddObject();
            if (def) {
                param->CopyFrom(def);
            } else {
                param->SetParamName(command);
                param->SetParamCommand(command);
                param->SetId(schema->Id());
                param->SetParamType(ptVariable);
            }
        }
    }
    // The shape the file gives wins over the definition's.
    const TXmlNode first = node.FirstElement();
    TMacroParamType shape = ptVariable;
    if (first && IsContainer(first))
        shape = ContainerKind(first);
    else if (IsStructureShape(node))
        shape = ptStructure;
    // Sorts types into simple (0), structure (1) and array (2). The type changes when the class
    // differs or when both are arrays of different kinds: a definition that says Bag becomes a
    // sequence if the file has rdf:Seq, while a constant with plain text is class 0 on both sides
    // and stays as it is.
    const auto cls = [](TMacroParamType t) { return t == ptStructure ? 1 : IsArrayParamType(t) ? 2 : 0; };
    if (cls(shape) != cls(param->ParamType()) || (cls(shape) == 2 && shape != param->ParamType())) {
        // A parameter that was no array before gets simple items to start with; ParseArrayItems
        // changes that when an item shows another shape.
        if (cls(shape) == 2 && cls(param->ParamType()) != 2) param->SetArrayElementParamType(ptVariable);
        param->SetParamType(shape == ptVariable && param->ParamType() == ptConstant ? ptConstant : shape);
        // For a structure the content is the namespace URI of its fields. A string left from the
        // simple form would be taken for that URI, and ParseValue sets the real one only while the
        // content is null.
        if (cls(shape) == 1 && param->ParamContent().IsString() && param->CustomParams()->Count() == 0)
            param->SetParamContent(Variant::Null());
    }
    // Sub-parameters copied from the definition must go, because WriteProperty writes
    // sub-parameters out as child elements and the file did not contain them.
    param->SubParams()->Clear();
    if (IsArrayParamType(param->ParamType())) {
        // Items from an earlier occurrence or from the definition are removed, so a property that
        // appears twice keeps the items of its last appearance.
        param->ArrayContent()->Clear();
        ParseArrayItems(first, schema, param, depth + 1);
        // Attributes of the property element (xml:lang on an array) stay with it.
        for (const TXmlAttribute& a : ValueAttributes(node))
            if (TMacroParam* q = param->Qualifiers()->FindByCommand(a.Name, true))
                q->SetParamContent(TextToValue(q, a.Value));
        return;
    }
    ParseValue(node, schema, param, depth + 1);
}

// Adds one element per rdf:li and skips other children. An item can be a nested container, a
// structure or a simple value, and its shape is decided item by item, so a list may mix them.
void TXMP::ParseArrayItems(TXmlNode container, TMacroParam* schema, TMacroParam* array, int depth) {
    if (!container || depth > 200) return;
    for (const TXmlNode& li : container.Elements()) {
        if (!IsRdf(li, "li")) continue;
        const TXmlNode first = li.FirstElement();
        TMacroParam* e = nullptr;
        if (first && IsContainer(first)) {
            // The element kind of the array follows the nested container, and the new item is then
            // given that kind itself. Its own items are read by a recursive call, not by
            // ParseValue.
            array->SetArrayElementParamType(ContainerKind(first));
            e = array->AddArrayElement(Variant::Null());
            if (!e) return;
            e->SetParamType(ContainerKind(first));
            // Its own items are simple unless they show otherwise; they must not inherit the outer kind.
            e->SetArrayElementParamType(ptVariable);
            e->ArrayContent()->Clear();
            ParseArrayItems(first, schema, e, depth + 1);
            continue;
        }
        const bool structure = IsStructureShape(li);
        // Once an item is a structure the array's element kind becomes ptStructure, and a later
        // simple item does not switch it back. For a simple, a structured and a simple item, the
        // third is therefore turned into a plain variable on its own below.
        if (structure && array->ArrayElementParamType() != ptStructure) array->SetArrayElementParamType(ptStructure);
        e = array->AddArrayElement(Variant::Null());
        if (!e) return;
        if (structure) {
            e->SetParamType(ptStructure);
        } else if (e->ParamType() == ptStructure || IsArrayParamType(e->ParamType())) {
            e->SetParamType(ptVariable);
        }
        ParseValue(li, schema, e, depth + 1);
    }
}

// Fills a parameter whose type the caller has already settled. Attributes are sorted first, then a
// value with qualifiers, a simple value and an array each return early, and what is left is a
// structure.
void TXMP::ParseValue(TXmlNode node, TMacroParam* schema, TMacroParam* param, int depth) {
    if (depth > 200) return;
    std::vector<TXmlAttribute> fieldAttrs;
    for (const TXmlAttribute& a : ValueAttributes(node)) {
        const std::string ns = node.AttributeNamespace(a.Name);
        std::string command = a.Name;
        if (ns == kNsXml) command = "xml:" + a.LocalName();
        // An attribute that matches a known qualifier fills it. An unknown xml: attribute becomes
        // a new string qualifier, and the others are put aside as possible fields of a structure.
        if (TMacroParam* q = param->Qualifiers()->FindByCommand(command, true)) {
            q->SetParamContent(TextToValue(q, a.Value));
        } else if (ns == kNsXml) {
            param->AddQualifier(command, command, etDefault, dtString, ptVariable, a.Value);
        } else {
            fieldAttrs.push_back(a);
        }
    }
    if (const TXmlNode value = FindRdfChild(node, "value"); value && IsResource(node)) {
        // A value with qualifiers: rdf:value and the qualifiers beside it.
        if (param->ParamType() == ptStructure) param->SetParamType(ptVariable);
        param->SetParamContent(TextToValue(param, value.Text()));
        for (const TXmlNode& q : node.Elements()) {
            if (q == value || q.NamespaceURI().empty()) continue;
            // Qualifier names are resolved against the schema, with no structure given, because a
            // qualifier belongs to the value and not to a field list.
            const std::string command = CommandFor(q.NamespaceURI(), q.LocalName(), q.Prefix(), schema, nullptr);
            TMacroParam* qp = param->Qualifiers()->FindByCommand(command, true);
            if (!qp) qp = param->AddQualifier(command, command, etDefault, dtString, ptVariable, Variant::Null());
            qp->SetParamContent(TextToValue(qp, q.Text()));
        }
        return;
    }
    if (param->ParamType() != ptStructure && !IsArrayParamType(param->ParamType())) {
        // RDF can give a value as a URI in an rdf:resource attribute; when that is present it is
        // used and the element's text is ignored.
        const std::string text = node.HasAttribute("rdf:resource") ? node.Attribute("rdf:resource") : node.Text();
        param->SetParamContent(TextToValue(param, text));
        return;
    }
    if (IsArrayParamType(param->ParamType())) {
        param->ArrayContent()->Clear();
        ParseArrayItems(node.FirstElement(), schema, param, depth + 1);
        return;
    }
    // Fields: children of a parseType="Resource" element, or of a nested rdf:Description (its attributes too),
    // or attributes of the element itself.
    TXmlNode holder = node;
    const TXmlNode first = node.FirstElement();
    if (!IsResource(node) && first && IsRdf(first, "Description")) {
        holder = first;
        for (const TXmlAttribute& a : ValueAttributes(first)) fieldAttrs.push_back(a);
    }
    // Resolves a field name and looks the field up. The first field from outside the schema's
    // namespace fixes the namespace of the structure: an event whose first field is stEvt:action
    // gets the stEvt URI as content and "stEvt" as Id, and WriteFields later declares that pair.
    // If the fields all share the schema's namespace, a null content stays null and WriteFields
    // picks its other form.
    auto fieldFor = [&](const std::string& uri, const std::string& local, const std::string& prefix) {
        if (param->ParamContent().IsNull() && uri != ContentText(schema)) {
            param->SetParamContent(uri);
            param->SetId(prefix);
        }
        const std::string command = CommandFor(uri, local, prefix, schema, param);
        return std::make_pair(command, param->CustomParams()->FindByCommand(command, false));
    };
    for (const TXmlNode& f : holder.Elements()) {
        if (f.NamespaceURI().empty() || f.NamespaceURI() == kNsRdf) continue;
        // A null field is expected for a new name. ParseProperty then adds it under param, which
        // it receives as the parent.
        TMacroParam* field = fieldFor(f.NamespaceURI(), f.LocalName(), f.Prefix()).second;
        ParseProperty(f, schema, param, field, depth + 1);
    }
    for (const TXmlAttribute& a : fieldAttrs) {
        // The collected attributes can come from the element or from its nested rdf:Description.
        // The namespace is looked up on the nested element first and on the outer one if that
        // gives nothing.
        const TXmlNode owner = holder == node ? node : holder;
        const std::string uri = owner.AttributeNamespace(a.Name).empty() ? node.AttributeNamespace(a.Name)
                                                                         : owner.AttributeNamespace(a.Name);
        if (uri.empty()) continue;
        auto [command, field] = fieldFor(uri, a.LocalName(), a.Prefix());
        if (!field) {
            field = param->CustomParams()->AddObject();
            if (const TMacroParam* def = CatalogueDefinition(schema, command)) {
                field->CopyFrom(def);
            } else {
                field->SetParamName(command);
                field->SetParamCommand(command);
                field->SetId(param->Id());
            }
        }
        // The text of an attribute cannot hold items or fields, so a definition that asks for them
        // is overridden.
        if (field->ParamType() == ptStructure || IsArrayParamType(field->ParamType())) field->SetParamType(ptVariable);
        field->ArrayContent()->Clear();
        field->SetParamContent(TextToValue(field, a.Value));
    }
}

// ---- writing

std::string TXMP::ValueText(TMacroParam* param) {
    // Gives the text form of a value, with an empty string for null. Numbers and dates are
    // formatted as XMP by data type, and strings that TextToValue could not convert go through
    // VarToStr.
    const Variant& c = param->ParamContent();
    if (c.IsEmptyOrNull()) return {};
    switch (param->DataType()) {
        case dtFloat:
            return c.IsNumeric() ? FloatToXMP(c.AsDouble()) : VarToStr(c);
        case dtDateTime:
            return c.IsDate() || c.IsNumeric() ? DateTimeToXMP(c.AsDateTime()) : VarToStr(c);
        default:
            // Without the catalogue a parameter may have no useful data type, so dates and floats
            // are recognised by their value. They are replaced in the parameter by their XMP text,
            // which is why the content is read again for the return and why this method needs a
            // non-const parameter.
            if (!useCatalogue_ && c.IsDate()) {
                param->SetParamContent(DateTimeToXMP(c.AsDateTime()));
            } else if (!useCatalogue_ && c.IsFloat()) {
                param->SetParamContent(FloatToXMP(c.AsDouble()));
            }
            return VarToStr(param->ParamContent(), InvariantFormatSettings());
    }
}

// Does nothing for an empty prefix, for one that the element reports as declared, or for one
// without a known URI.
void TXMP::Declare(const std::string& prefix, TXmlNode element) {
    if (prefix.empty() || element.IsPrefixDeclared(prefix)) return;
    const std::string uri = UriOfPrefix(prefix);
    if (!uri.empty()) element.SetAttribute("xmlns:" + prefix, uri);
}

// With the Id "dc", both "Bar" and "foo:Bar" become "dc:Bar" when "foo" stands for no known
// namespace; a command with a known prefix is used as it is.
std::string TXMP::ElementName(const TMacroParam* param) const {
    const std::string& command = param->ParamCommand();
    std::string prefix = PrefixPart(command);
    if (!prefix.empty() && !UriOfPrefix(prefix).empty()) return command;
    // A name whose prefix stands for no known namespace goes under its schema's.
    return param->Id() + ":" + LocalPart(command);
}

// Writes the value first and then the sub-parameters as child elements, by recursion. The prefix
// is declared on the new element itself, since a property may come from a namespace other than
// that of the enclosing rdf:Description.
void TXMP::WriteProperty(const TMacroParam* param, TXmlNode parent) {
    const std::string name = ElementName(param);
    TXmlNode el = parent.AppendElement(name);
    Declare(PrefixPart(name), el);
    WriteValue(param, el);
    for (int i = 0; i < param->SubParams()->Count(); ++i) WriteProperty(param->SubParams()->GetItem(i), el);
}

// The const is cast away because ValueText may rewrite the content it formats. Array items go
// through this same method, so nested arrays and structures inside rdf:li need no special case.
void TXMP::WriteValue(const TMacroParam* cparam, TXmlNode el) {
    auto* param = const_cast<TMacroParam*>(cparam);
    if (IsArrayParamType(param->ParamType())) {
        TXmlNode container = el.AppendElement(ContainerName(param->ParamType()));
        for (int i = 0; i < param->ArrayContent()->Count(); ++i) {
            TXmlNode li = container.AppendElement("rdf:li");
            WriteValue(param->ArrayContent()->GetItem(i), li);
        }
        return;
    }
    if (param->ParamType() == ptStructure) {
        WriteFields(param, el);
        return;
    }
    const std::string text = ValueText(param);
    // Only xml:lang is an attribute; other qualifiers with a value go beside an rdf:value, empty ones not at all.
    std::vector<TMacroParam*> others;
    for (int i = 0; i < param->Qualifiers()->Count(); ++i) {
        TMacroParam* q = param->Qualifiers()->GetItem(i);
        const std::string qt = ValueText(q);
        if (qt.empty()) continue;
        if (q->ParamCommand() == "xml:lang")
            el.SetAttribute("xml:lang", qt);
        else
            others.push_back(q);
    }
    if (others.empty()) {
        el.SetText(text);
        return;
    }
    // This is the form that ParseValue recognises as a value with qualifiers:
    // parseType="Resource", an rdf:value, and the qualifiers as its siblings. The text must not
    // also be set on the element itself.
    el.SetAttribute("rdf:parseType", "Resource");
    el.AppendElement("rdf:value").SetText(text);
    for (TMacroParam* q : others) {
        const std::string name = ElementName(q);
        TXmlNode qe = el.AppendElement(name);
        Declare(PrefixPart(name), qe);
        qe.SetText(ValueText(q));
    }
}

// A structure without a namespace of its own puts its fields straight into a parseType="Resource"
// element. One with a namespace gets a nested rdf:Description that declares it, so the fields
// below need no declaration. ParseValue reads both forms.
void TXMP::WriteFields(const TMacroParam* structure, TXmlNode el) {
    const std::string ns = ContentText(structure);
    TXmlNode target = el;
    if (ns.empty()) {
        el.SetAttribute("rdf:parseType", "Resource");
    } else {
        target = el.AppendElement("rdf:Description");
        target.SetAttribute("xmlns:" + structure->Id(), ns);
        target.SetAttribute("rdf:about", "");
    }
    for (int i = 0; i < structure->CustomParams()->Count(); ++i)
        WriteProperty(structure->CustomParams()->GetItem(i), target);
}

// Starts doc_ again from a new root, so changes to data_ reach the output only after this has run.
// Each schema group becomes one rdf:Description that declares the group's prefix, even when the
// group has no properties.
void TXMP::BuildDocument() {
    TXmlNode root = doc_.CreateRoot("x:xmpmeta");
    root.SetAttribute("xmlns:x", "adobe:ns:meta/");
    root.SetAttribute("x:qvbxmp", "1.0");
    TXmlNode rdf = root.AppendElement("rdf:RDF");
    rdf.SetAttribute("xmlns:rdf", kNsRdf);
    for (int i = 0; i < data_->Params->Count(); ++i) {
        const TMacroParam* schema = data_->Params->GetItem(i);
        TXmlNode d = rdf.AppendElement("rdf:Description");
        d.SetAttribute("xmlns:" + schema->Id(), ContentText(schema));
        d.SetAttribute("rdf:about", "");
        for (int j = 0; j < schema->SubParams()->Count(); ++j) WriteProperty(schema->SubParams()->GetItem(j), d);
    }
}

// Adds to the caller's lines without clearing them and leaves out empty ones.
void TXMP::AppendXMLTo(std::vector<std::string>& lines) {
    BuildDocument();
    for (std::string& l : detail::SplitTextLines(doc_.Save(false, true)))
        if (!l.empty()) lines.push_back(std::move(l));
}

// Stamps the model before it is written. A packet without a creator tool gets this program's name
// and the action "created"; an empty one is filled in, and a name already there is kept, both with
// the action "edited".
void TXMP::UpdateBeforeSave() {
    const std::string tool = Format("%s (%s)", {kXmpProductText, AppVersion()});
    TMacroParam* creator = FindData(kNsXap, "xap:CreatorTool");
    std::string action = "edited";
    if (!creator) {
        const TMacroParam* def = FindDefinition(kNsXap, "xap:CreatorTool");
        // Without a catalogue definition for the creator tool there is nothing to build it from,
        // and the method ends here, before the history too.
        if (!def) return;
        creator = EnsureData(def, true);
        action = "created";
        creator->SetParamContent(tool);
    } else if (creator->ParamContent().IsNull() || ContentText(creator).empty()) {
        creator->SetParamContent(tool);
    }
    if (!AddHistory) return;
    TMacroParam* history = FindData(kNsXapMM, "xapMM:History");
    if (!history) {
        const TMacroParam* def = FindDefinition(kNsXapMM, "xapMM:History");
        if (!def) return;
        history = EnsureData(def, true);
    }
    // Adds one more history entry per save; earlier entries stay.
    TMacroParam* e = history->AddArrayElement(history->ParamContent());
    if (!e) return;
    auto set = [&](const char* command, const Variant& v) {
        // Only fields that the new entry already has are set. A definition that lacks one of them
        // simply yields an entry without it.
        if (TMacroParam* f = e->CustomParams()->FindByCommand(command, false)) f->SetParamContent(v);
    };
    set("stEvt:action", action);
    if (TMacroParam* instance = FindData(kNsXapMM, "xapMM:InstanceID"))
        set("stEvt:instanceID", instance->ParamContent());
    set("stEvt:softwareAgent", tool);
    set("stEvt:when", Variant::FromDateTime(Now()));
}

// ---- look-ups and values

TMacroParam* TXMP::FindParam(const TMacroParamModel* model, const std::string& nameSpace,
                             const std::string& qualifiedName) {
    // The colon is checked before the model, so a malformed name throws even when there is no
    // model to search.
    const size_t colon = qualifiedName.find(':');
    if (colon == std::string::npos) throw EXMPError("The specified tag does not contain the mandatory \":\" separator");
    if (!model) return nullptr;
    const TMacroParam* schema = model->FindByContent(nameSpace, false);
    if (!schema) return nullptr;
    // The prefix passed in is replaced by the schema's own: with a schema whose Id is "xap", a
    // request for "xmp:CreatorTool" looks for "xap:CreatorTool". The namespace argument alone
    // decides the schema.
    return schema->SubParams()->FindByCommand(schema->Id() + qualifiedName.substr(colon), true);
}

TMacroParam* TXMP::FindDefinition(const std::string& nameSpace, const std::string& qualifiedName) {
    return FindParam(XMPSchemaCatalogue, nameSpace, qualifiedName);
}

TMacroParam* TXMP::FindData(const std::string& nameSpace, const std::string& qualifiedName) {
    return FindParam(data_, nameSpace, qualifiedName);
}

// Null stands for both an absent and an empty property. For an array the first item is returned,
// and the others have to be read through FindData.
Variant TXMP::GetValue(const std::string& nameSpace, const std::string& qualifiedName) {
    const TMacroParam* p = FindData(nameSpace, qualifiedName);
    if (!p || p->IsEmpty()) return Variant::Null();
    if (IsArrayParamType(p->ParamType()))
        return p->ArrayContent()->Count() ? p->ArrayContent()->GetItem(0)->ParamContent() : Variant::Null();
    return p->ParamContent();
}

// Works only for properties that the catalogue defines and returns null for others. A blank
// namespace searches the whole catalogue by the full command; otherwise FindDefinition is used,
// which throws for a name without a colon.
TMacroParam* TXMP::SetValue(const std::string& nameSpace, const std::string& qualifiedName, const Variant& value) {
    if (!XMPSchemaCatalogue) return nullptr;
    const TMacroParam* def = Trim(nameSpace).empty() ? XMPSchemaCatalogue->FindByCommand(qualifiedName, true)
                                                     : FindDefinition(nameSpace, qualifiedName);
    if (!def) return nullptr;
    TMacroParam* p = EnsureData(def, true);
    if (!p) return nullptr;
    // An array gets the value as its first item and keeps the items after it. A structure is
    // created if needed and returned, but the value is not stored, since its content is the
    // namespace of its fields.
    if (IsArrayParamType(p->ParamType())) {
        if (p->ArrayContent()->Count() == 0)
            p->AddArrayElement(value);
        else
            p->ArrayContent()->GetItem(0)->SetParamContent(value);
    } else if (p->ParamType() != ptStructure) {
        p->SetParamContent(value);
    }
    return p;
}

// Returns the counterpart of a definition in data_ and adds the levels that are not there yet. For
// xapMM:History the chain is the xapMM group followed by the property: the group is found or
// copied first, then the property inside it.
TMacroParam* TXMP::EnsureData(const TMacroParam* definition, bool fromCatalogue) {
    if (!definition) return nullptr;
    // The chain from the schema down to the definition.
    std::vector<const TMacroParam*> chain;
    for (const TMacroParam* p = definition; p; p = p->GetOwnerParam()) chain.insert(chain.begin(), p);
    const TMacroParam* top = chain.front();
    // A definition that is itself a group does not count as having a schema above it.
    const bool hasSchema = top->ParamType() == ptGroup && top != definition;
    TMacroParam* schema = nullptr;
    if (hasSchema) schema = data_->Params->FindByContent(ContentText(top), false);
    // Parameters read here carry their schema's prefix as Id, so the Id can still lead to the
    // group when the URI did not.
    if (!schema) schema = data_->Params->FindById(definition->Id(), false);
    if (schema)
        if (TMacroParam* found = schema->SubParams()->FindByCommand(definition->ParamCommand(), true)) return found;
    if (!hasSchema)
        if (TMacroParam* found = data_->Params->FindByCommand(definition->ParamCommand(), true)) return found;

    TMacroParam* cur = nullptr;
    for (size_t i = 0; i < chain.size(); ++i) {
        const TMacroParam* c = chain[i];
        if (i == 0 && hasSchema) {
            cur = data_->Params->FindByContent(ContentText(c), false);
            if (!cur) {
                cur = data_->Params->AddObject();
                cur->CopyFrom(c);
                // The group is copied without its properties; otherwise creating one property
                // would bring in all those of its schema.
                cur->SubParams()->Clear();
            }
            continue;
        }
        // Fields of a structure live in CustomParams, other children in SubParams. With no level
        // reached yet, the entry goes to the top of the model.
        TMacroParams* list = !cur                              ? data_->Params
                             : cur->ParamType() == ptStructure ? cur->CustomParams()
                                                               : cur->SubParams();
        TMacroParam* found = list->FindByCommand(c->ParamCommand(), false);
        if (!found) {
            found = list->AddObject();
            const TMacroParam* def = nullptr;
            // For the last link of a chain from another data model, the catalogue's definition
            // supplies the type and the source just its values. Higher links, and sources that
            // already follow the catalogue, are copied as they are.
            if (i + 1 == chain.size() && !fromCatalogue && useCatalogue_ && XMPSchemaCatalogue)
                def = XMPSchemaCatalogue->FindByCommand(c->ParamCommand(), true);
            if (def) {
                found->CopyFrom(def);
                found->AssignValues(c);
            } else {
                found->CopyFrom(c);
            }
        }
        cur = found;
    }
    return cur;
}

// Walks the source tree. A group is added when its URI is new, an existing parameter takes over
// the values, and an absent one is built by EnsureData. With skipEmpty, an empty parameter is
// passed over together with what lies below it.
void TXMP::MergeParams(const TMacroParams* params, bool fromCatalogue, bool skipEmpty, bool rebuild) {
    for (int i = 0; i < params->Count(); ++i) {
        const TMacroParam* p = params->GetItem(i);
        if (skipEmpty && p->IsEmpty()) continue;
        if (p->ParamType() == ptGroup) {
            if (!data_->Params->FindByContent(p->ParamContent(), false)) {
                TMacroParam* s = data_->Params->AddObject();
                s->CopyFrom(p);
                s->SubParams()->Clear();
            }
        } else {
            TMacroParam* found = nullptr;
            const TMacroParam* owner = p->GetOwnerParam();
            // Properties are matched inside the group with the same URI, so equal commands in
            // different namespaces are not mixed up.
            if (owner && owner->ParamType() == ptGroup) {
                if (TMacroParam* s = data_->Params->FindByContent(owner->ParamContent(), false))
                    found = s->SubParams()->FindByCommand(p->ParamCommand(), true);
            } else {
                found = data_->Params->FindByCommand(p->ParamCommand(), true);
            }
            if (found)
                found->AssignValues(p);
            else
                EnsureData(p, fromCatalogue);
        }
        // The nested calls pass false for rebuild, so the document is built at most once, after
        // the whole tree has been merged.
        MergeParams(p->SubParams(), fromCatalogue, skipEmpty, false);
    }
    if (rebuild) BuildDocument();
}

// If the source used the catalogue, its parameters already carry the definitions, and EnsureData
// copies them without another look-up.
void TXMP::Merge(const TXMP& other, bool skipEmpty) {
    MergeParams(other.data_->Params, other.useCatalogue_, skipEmpty, false);
}

void TXMP::MergeXML(const std::vector<std::string>& lines, bool skipEmpty) {
    // The lines are read without the catalogue, so SchemaFor turns no namespace away. Copying
    // Silent makes the message for invalid XMP follow this object's setting. Lines that do not
    // load leave the temporary model empty, and nothing is merged.
    auto other = detail::MakeOwned<TXMP>(false);
    other->Silent = Silent;
    other->LoadFromStrings(lines);
    Merge(*other, skipEmpty);
}

// ---- files

bool TXMP::LoadSidecar(const std::string& fileName) {
    // True means that the file existed, not that it could be read; for that see readError_. A file
    // that does not exist gives false, an empty model and no error text.
    data_->Params->Clear();
    readError_.clear();
    if (!FileExists(fileName)) return false;
    LoadFromXMLFile(fileName);
    return true;
}

bool TXMP::SaveSidecar(const std::string& fileName) {
    // The stamp has to come before BuildDocument, which takes a snapshot of data_. The text is
    // complete before the stream is opened, so a failure while building it does not reach the
    // file.
    UpdateBeforeSave();
    BuildDocument();
    const std::string text = doc_.Save(true, true);
    TAtomicFileStream out(fileName);
    out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    out.Commit();
    return true;
}

bool TXMP::ReadFromImage(const std::string& imageFileName, bool importIptc) {
    data_->Params->Clear();
    readError_.clear();
    if (!FileExists(imageFileName)) return false;
    auto tif = detail::MakeOwned<TTif>();
    tif->FileName = imageFileName;
    tif->LoadFromFile(true, false);
    const bool found = tif->HasXmp();
    // The result says whether the image has XMP, and trouble in parsing it goes to readError_. The
    // IPTC import has to follow this load, because LoadText clears the model and would wipe the
    // imported values.
    if (found) readError_ = LoadText(tif->XMPData);
    if (importIptc) ImportIPTCFromTif(*tif);
    return found;
}

void TXMP::SetPacketLinesInto(TTif& tif) {
    UpdateBeforeSave();
    BuildDocument();
    std::vector<std::string> lines;
    for (std::string& l : detail::SplitTextLines(doc_.Save(false, true))) lines.push_back(std::move(l));
    if (!lines.empty()) {
        // Wrapper lines that the saved text may already have, and blank lines at its end, are
        // taken off so that the wrapper added below is the only one.
        if (StartsText("<?xpacket", lines.front())) lines.erase(lines.begin());
        while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
        if (!lines.empty() && StartsText("<?xpacket", lines.back())) lines.pop_back();
        // Counts each line with two extra characters for its line break and makes the sum even.
        // Lines of 10 and 13 characters give 12 + 15 = 27, so a line with one space is added for 3
        // more, which makes 30. The wrapper lines are not part of this count.
        size_t length = 0;
        for (const std::string& l : lines) length += l.size() + 2;
        if (length % 2 == 1) lines.push_back(" ");
        if (lines.empty() || !StartsText("<?xpacket", lines.front())) {
            lines.insert(lines.begin(), "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>");
            lines.push_back("<?xpacket end=\"w\"?>");
        }
    }
    tif.XMPData = lines;
}

bool TXMP::WriteToImage(const std::string& imageFileName, bool exportTags) {
    // A file that is absent or not writable is refused before the model is touched.
    if (!FileExists(imageFileName) || ::access(imageFileName.c_str(), W_OK) != 0) return false;
    // The format is set before SetPacketLinesInto, which builds the packet from the model; set
    // later, it would not be in the packet. Without the catalogue SetValue does nothing.
    SetValue(kNsDc, "dc:format", GetMimeType(imageFileName));
    auto tif = detail::MakeOwned<TTif>();
    tif->FileName = imageFileName;
    // The image's present metadata is read first, and then the packet in it is replaced. Loading
    // after that step could overwrite the new lines.
    tif->LoadFromFile(true, false);
    SetPacketLinesInto(*tif);
    if (exportTags) ExportTags(*tif);
    return tif->SaveMetadata();
}

bool TXMP::LoadFromFile(const std::string& fileName, const std::string& imageFileName, bool importIptc) {
    // The extension decides, ignoring case: "photo.XMP" is a sidecar, and another extension is
    // read as an image, in which case imageFileName is not used.
    if (!SameText(ExtractFileExt(fileName), ".xmp")) return ReadFromImage(fileName, importIptc);
    const bool found = LoadSidecar(fileName);
    // This comes after LoadSidecar, which clears the model and would discard imported values.
    if (importIptc && FileExists(imageFileName)) ImportIPTCFromImageFile(imageFileName);
    return found;
}

bool TXMP::SaveToFile(const std::string& fileName, const std::string& imageFileName, bool exportTags) {
    if (!SameText(ExtractFileExt(fileName), ".xmp")) return WriteToImage(fileName, exportTags);
    const bool saved = SaveSidecar(fileName);
    // The export stands on the left of the operator, so it runs whatever the sidecar's result was,
    // and true needs both to succeed.
    if (exportTags && FileExists(imageFileName)) return ExportTagsToImageFile(imageFileName) && saved;
    return saved;
}

}  // namespace vx
