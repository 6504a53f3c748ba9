#pragma once
// The process-wide XMP schema catalogue: every known schema (a ptGroup row with prefix and namespace URI)
// and its properties (kind, data type, editor kind, choices, structure fields, qualifiers, EXIF or IPTC
// number). Readers find a schema by namespace URI (FindByContent) or prefix (FindById), and a property by
// its qualified name inside a schema (FindByCommand on the schema's SubParams, recursive).
#include <string>

#include "metadata/macro_params.h"

namespace vx {

// Lives from InitXmpSchemaCatalogue to DoneXmpSchemaCatalogue; nothing changes it in between.
extern TMacroParamModel* XMPSchemaCatalogue;

inline constexpr const char* kXmpCatalogueFileName = "default.zqxmpdef";
inline constexpr const char* kXmpCatalogueName = "XMP - eXtensible Metadata Platform";

// Namespaces the catalogue and the packets use.
inline constexpr const char* kNsRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr const char* kNsXml = "http://www.w3.org/XML/1998/namespace";
inline constexpr const char* kNsDc = "http://purl.org/dc/elements/1.1/";
inline constexpr const char* kNsPhotoshop = "http://ns.adobe.com/photoshop/1.0/";
inline constexpr const char* kNsXap = "http://ns.adobe.com/xap/1.0/";
inline constexpr const char* kNsXapRights = "http://ns.adobe.com/xap/1.0/rights/";
inline constexpr const char* kNsXapMM = "http://ns.adobe.com/xap/1.0/mm/";
inline constexpr const char* kNsXapBJ = "http://ns.adobe.com/xap/1.0/bj/";
inline constexpr const char* kNsXapTPg = "http://ns.adobe.com/xap/1.0/t/pg/";
inline constexpr const char* kNsPdf = "http://ns.adobe.com/pdf/1.3/";
inline constexpr const char* kNsTiff = "http://ns.adobe.com/tiff/1.0/";
inline constexpr const char* kNsExif = "http://ns.adobe.com/exif/1.0/";
inline constexpr const char* kNsIptc4xmpCore = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
// Our own schema; files carry it, so it never changes.
inline constexpr const char* kNsLmx = "http://ns.vendrix.org/lmx/1.0/";
inline constexpr const char* kNsStRef = "http://ns.adobe.com/xap/1.0/sType/ResourceRef#";
inline constexpr const char* kNsStEvt = "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#";
inline constexpr const char* kNsStVer = "http://ns.adobe.com/xap/1.0/sType/Version#";
inline constexpr const char* kNsStJob = "http://ns.adobe.com/xap/1.0/sType/Job#";
inline constexpr const char* kNsStDim = "http://ns.adobe.com/xap/1.0/sType/Dimensions#";
inline constexpr const char* kNsXapGImg = "http://ns.adobe.com/xap/1.0/g/img/";
inline constexpr const char* kNsXmpidq = "http://ns.adobe.com/xmp/Identifier/qual/1.0/";

// Fills the catalogue. With allowFile and a catalogue file present (in VendrixConfigFolder(), then the
// program's folder), the file is the whole catalogue; a file that cannot be read is reported through the
// message service and the catalogue is built in code.
void BuildSchemaCatalogue(TMacroParamModel& model, bool allowFile);
void BuildSchemaCatalogue(bool allowFile);
// The catalogue file that would be loaded, or "" when there is none.
std::string FindSchemaCatalogueFile();

void InitXmpSchemaCatalogue();
void DoneXmpSchemaCatalogue();

}  // namespace vx
