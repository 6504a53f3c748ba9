#pragma once
// One XMP packet: an XML document and a data model of typed values (schemas as ptGroup parameters, their
// properties as SubParams). Text is parsed into the model with the schema catalogue's help; the model is
// written back into the document before every save. Packets come from sidecar ".xmp" files or from the
// packet embedded in an image (through the metadata document), and are written back the same ways.
//
// Each namespace has one schema parameter and one prefix in the model: properties read under another prefix
// (xmp: for the xap namespace) take the schema's. What a file holds in a shape the catalogue does not expect
// is kept as read, and a value that does not convert stays text, so nothing read is lost on the next save.
#include <set>
#include <string>
#include <vector>

#include "metadata/macro_params.h"
#include "metadata/meta_mapping.h"
#include "platform/xml/xml_document.h"

namespace vx {

class TTif;
class TTifIFD;

// The tag-to-XMP mapping: EXIF tag and IPTC dataset numbers to XMP qualified names.
extern TImageMetaMappingModel* TagToXmpMapping;
inline constexpr const char* kXmpMappingFileName = "xmpmapping.zqxmpmap";
std::string XmpMappingFileName();
// Fills the mapping from the catalogue's numbered properties (depth first, structure fields not visited);
// saves it to the mapping file unless that exists and could not be read.
void BuildDefaultMapping();
// Creates the mapping and loads its file; one that cannot be read is left alone and the default used.
void InitXmpMapping();
void DoneXmpMapping();

// The product text of xap:CreatorTool and the history.
inline constexpr const char* kXmpProductText = "Lumoria - Professional Image Manager ";

class TXMP : public TObject {
public:
    explicit TXMP(bool useCatalogue = true);
    ~TXMP() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TMacroParamModel* DataModel() const { return data_; }
    xml::TXmlDocument& Document() { return doc_; }
    bool UseCatalogue() const { return useCatalogue_; }
    void SetUseCatalogue(bool value);
    bool AcceptUnknownNamespaces = true;
    bool AddHistory = false;
    // With it set, a document without rdf:RDF gives an empty model and no message.
    bool Silent = false;

    virtual void UpdateBeforeSave();
    virtual void BuildDocument();
    virtual void DoLoadFromStrings(const std::vector<std::string>& lines);
    virtual void LoadFromXMLFile(const std::string& fileName);

    // A ".xmp" name (any case) is a sidecar (then the image file's IPTC is imported into it, or the packet's
    // mapped values exported into the image file's tags, when asked and the image exists); any other name
    // is an image file.
    bool LoadFromFile(const std::string& fileName, const std::string& imageFileName = "", bool importIptc = false);
    bool SaveToFile(const std::string& fileName, const std::string& imageFileName = "", bool exportTags = false);
    bool LoadSidecar(const std::string& fileName);
    // Why the last sidecar or picture read could not take a packet that is there (no XML, no XMP, too large,
    // unreadable); empty when it read or there was none. Saving over it would lose what it holds.
    const std::string& ReadError() const { return readError_; }
    // Written atomically; raises when the file cannot be written.
    bool SaveSidecar(const std::string& fileName);
    bool ReadFromImage(const std::string& imageFileName, bool importIptc = false);
    // Embeds the packet (exporting the mapped values into the tags first when asked) and saves the image's
    // metadata; returns what that save returned.
    bool WriteToImage(const std::string& imageFileName, bool exportTags = false);
    // Puts the built packet lines (header and end lines around them) into a loaded metadata document.
    void SetPacketLinesInto(TTif& tif);
    void LoadFromStrings(const std::vector<std::string>& lines) { DoLoadFromStrings(lines); }
    void AppendXMLTo(std::vector<std::string>& lines);
    bool HasPacket() const { return !doc_.Empty(); }

    Variant GetValue(const std::string& nameSpace, const std::string& qualifiedName);
    TMacroParam* SetValue(const std::string& nameSpace, const std::string& qualifiedName, const Variant& value);
    TMacroParam* FindDefinition(const std::string& nameSpace, const std::string& qualifiedName);
    TMacroParam* FindData(const std::string& nameSpace, const std::string& qualifiedName);
    // EConvertError-like EXMPError when the name has no ":".
    static TMacroParam* FindParam(const TMacroParamModel* model, const std::string& nameSpace,
                                  const std::string& qualifiedName);
    TMacroParam* EnsureData(const TMacroParam* definition, bool fromCatalogue);
    void Merge(const TXMP& other, bool skipEmpty);
    void MergeXML(const std::vector<std::string>& lines, bool skipEmpty);
    void MergeParams(const TMacroParams* params, bool fromCatalogue, bool skipEmpty, bool rebuild);

    // Synchronisation with EXIF and IPTC.
    bool ImportFromImageFile(const std::string& fileName, bool allDirectories, bool exif, bool iptc);
    void ImportFromTif(const TTif& tif, bool allDirectories, bool exif, bool iptc);
    void ImportIPTCFromTif(const TTif& tif);
    bool ImportIPTCFromImageFile(const std::string& fileName);
    // True when every step ran; the document keeps what was set before a failure.
    bool ExportTags(TTif& tif);
    // Exports into the file's tags and saves its metadata; returns what that save returned.
    bool ExportTagsToImageFile(const std::string& fileName);

    // The value as XMP text; a Null date-time is empty.
    std::string ValueText(TMacroParam* param);
    Variant TextToValue(const TMacroParam* param, const std::string& text) const;
    void WriteProperty(const TMacroParam* param, xml::TXmlNode parent);

private:
    // False for a document without rdf:RDF.
    bool Parse();
    // Why the lines are no packet (not XML, no rdf:RDF); empty when they parsed.
    std::string LoadText(const std::vector<std::string>& lines);
    void ImportDirectoryTags(const TTifIFD& ifd, const TTif& tif, std::set<int>* seen, std::set<TMacroParam*>* filled);
    void ImportDateCreated(const TTif& tif);
    void ExportMappedIPTC(TTif& tif);
    void ExportDateCreated(TTif& tif);
    void ExportProgramInfo(TTif& tif);
    void ExportDescriptiveTags(TTif& tif);
    // The catalogue's definition of a property of the schema (fields included), when the catalogue is used.
    const TMacroParam* CatalogueDefinition(const TMacroParam* schema, const std::string& command) const;
    TMacroParam* SchemaFor(const std::string& uri, const std::string& documentPrefix);
    void ParseProperty(xml::TXmlNode node, TMacroParam* schema, TMacroParam* parent, TMacroParam* param, int depth);
    void ParseSimpleAttribute(const xml::TXmlAttribute& attr, xml::TXmlNode owner, TMacroParam* schema);
    void ParseValue(xml::TXmlNode node, TMacroParam* schema, TMacroParam* param, int depth);
    void ParseArrayItems(xml::TXmlNode container, TMacroParam* schema, TMacroParam* array, int depth);
    std::string CommandFor(const std::string& uri, const std::string& localName, const std::string& documentPrefix,
                           const TMacroParam* schema, const TMacroParam* structure);
    void WriteValue(const TMacroParam* param, xml::TXmlNode element);
    void WriteFields(const TMacroParam* structure, xml::TXmlNode element);
    std::string ElementName(const TMacroParam* param) const;
    void Declare(const std::string& prefix, xml::TXmlNode description);
    std::string UriOfPrefix(const std::string& prefix) const;

    TMacroParamModel* data_ = nullptr;
    xml::TXmlDocument doc_;
    bool useCatalogue_;
    std::string readError_;
    std::vector<std::pair<std::string, std::string>> prefixes_;  // document prefixes met while parsing
};

VX_DECLARE_EXCEPTION(EXMPError, Exception);

}  // namespace vx
