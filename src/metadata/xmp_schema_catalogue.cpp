/*
 * Builds the catalogue of known XMP schemas: a parameter model that tells for each listed property
 * its shape, data type, editor, choices, starting value and, where it has one, its EXIF tag or
 * IPTC dataset number. InitXmpSchemaCatalogue creates the shared model and fills it through
 * BuildSchemaCatalogue, which takes a catalogue file if one is found and readable and otherwise
 * builds the tables written here. In those tables each schema is a group parameter, Add puts
 * properties into it and returns a Row whose chained calls refine the new parameter, and the
 * structure functions (StRef, StEvt and their like) hang fields below a property. The builders run
 * after the model is cleared, and a structure must be given its prefix before its fields are
 * added.
 */
#include "metadata/xmp_schema_catalogue.h"

#include <filesystem>
#include <initializer_list>

#include "framework/settings_file.h"
#include "framework/translation.h"
#include "framework/variant_functions.h"
#include "platform/rtl/sysutils.h"

namespace vx {

// Null until InitXmpSchemaCatalogue has run and again after DoneXmpSchemaCatalogue, so code that
// can run outside that span has to test it first.
TMacroParamModel* XMPSchemaCatalogue = nullptr;

namespace {

// What a row's value is; it decides the data type, the editor kind and the default content.
enum class Ty { Text, Int, Float, Rational, DateTime, Bool, URL, URI };

// Rational, URL and URI fall through to dtString: a fraction is held as text such as "1/60", and
// only the editor kind tells it from plain text.
TMacroParamDataType DataTypeOf(Ty t) {
    switch (t) {
        case Ty::Int:
            return dtInteger;
        case Ty::Float:
            return dtFloat;
        case Ty::DateTime:
            return dtDateTime;
        case Ty::Bool:
            return dtBoolean;
        default:
            return dtString;
    }
}

// Kinds without an editor of their own stay etDefault. Row's choice methods test for exactly that
// value before they install a combo box, so giving a kind an editor here also stops its choice
// rows from becoming combo boxes.
TMacroParamEditType EditTypeOf(Ty t) {
    switch (t) {
        case Ty::Rational:
            return etRational;
        case Ty::URL:
            return etURL;
        case Ty::URI:
            return etURI;
        default:
            return etDefault;
    }
}

// Dates and Booleans start Null: a field a file lacked must not come back as the build time or as False.
Variant DefaultOf(Ty t) {
    switch (t) {
        case Ty::Int:
            return 0;
        case Ty::Float:
            return 0.0;
        case Ty::Rational:
            return "0/0";
        case Ty::URL:
            return "http://";
        case Ty::URI:
            return "uuid:";
        case Ty::DateTime:
        case Ty::Bool:
            return Variant::Null();
        default:
            return "";
    }
}

// A thin handle on one parameter that does not own it. Copies of a Row point to the same
// parameter, and each setter changes that parameter at once and returns the Row so that calls can
// be chained.
class Row {
public:
    explicit Row(TMacroParam* p) : p_(p) {}
    TMacroParam* operator->() const { return p_; }
    TMacroParam* Param() const { return p_; }

    // The number ties the property to an EXIF tag or an IPTC dataset; the default tag-to-XMP
    // mapping is filled from these numbers. Both kinds share one number space: the IPTC numbers
    // used here end at 122 and the EXIF ones start at 256, so they do not collide.
    Row& Tag(int tag) {
        p_->SetTag(tag);
        return *this;
    }
    Row& Edit(TMacroParamEditType e) {
        p_->SetEditType(e);
        return *this;
    }
    // Used here on ptAlternative text, where the language qualifier tells apart the versions of
    // one text, such as an English and a German title.
    Row& Lang() {
        p_->AddLanguageQualifier();
        return *this;
    }
    // Replaces the content that DefaultOf chose. Structures and schema groups keep their namespace
    // in the same content, so calling this on one of them would overwrite the namespace.
    Row& Default(const Variant& v) {
        p_->SetParamContent(v);
        return *this;
    }
    // Fills the property's own array, which is its starting value; the sequences offered for
    // picking come from SequenceChoice instead.
    Row& Elements(std::initializer_list<int> values) {
        for (int v : values) p_->AddArrayElement(v);
        return *this;
    }
    // Choices shown by name; a property with choices and no editor of its own offers only them.
    Row& Choices(std::initializer_list<std::pair<const char*, Variant>> choices) {
        if (p_->EditType() == etDefault) p_->SetEditType(etComboBox);
        for (const auto& [name, value] : choices) p_->AddValidValue(name, "", ptConstant, value);
        return *this;
    }
    // The text serves as both the name shown and the value stored, so rewording an entry changes
    // what is written to the packet.
    Row& TextChoices(std::initializer_list<const char*> values) {
        if (p_->EditType() == etDefault) p_->SetEditType(etComboBox);
        for (const char* v : values) p_->AddValidValue(v, "", ptConstant, v);
        return *this;
    }
    // One choice that stands for a whole array. The choice is itself a ptSequence parameter with
    // Null content, and its value lies in its elements: "YCbCr4:2:2" carries the two elements 2
    // and 1.
    Row& SequenceChoice(const char* name, std::initializer_list<int> elements) {
        if (p_->EditType() == etDefault) p_->SetEditType(etComboBox);
        TMacroParam* c = p_->AddValidValue(name, "", ptSequence, Variant::Null());
        for (int v : elements) c->AddArrayElement(v);
        return *this;
    }

private:
    TMacroParam* p_;
};

// A property of a schema (or a field of a structure): named with the list's prefix.
Row Add(TMacroParams* list, const std::string& prefix, const std::string& name, const std::string& display,
        TMacroParamType kind, Ty ty) {
    // One Ty supplies three arguments at once. A property "date" with prefix "dc" and Ty::DateTime
    // becomes "dc:date" with etDefault, dtDateTime and Null content; Row calls may then override
    // the editor and the content.
    return Row(
        list->AddParam(display, prefix + ":" + name, EditTypeOf(ty), DataTypeOf(ty), prefix, kind, DefaultOf(ty)));
}

// Fields go into the structure's CustomParams, whereas properties of a schema go into its
// SubParams. The prefix is read from the structure's Id at the moment of the call, so Begin must
// already have set it. Note that the type comes before the kind here, the reverse of Add.
Row Field(TMacroParam* structure, const std::string& name, const std::string& display, Ty ty = Ty::Text,
          TMacroParamType kind = ptVariable) {
    return Add(structure->CustomParams(), structure->Id(), name, display, kind, ty);
}

// Structure types: the property takes the structure's prefix and namespace (empty for a structure of the
// schema's own namespace) and the data type dtUnknown; the fields follow with that prefix.
void Begin(TMacroParam* p, const std::string& prefix, const char* ns) {
    // Only the Id changes, not the property's own name, which Add has already composed.
    // xapMM:DerivedFrom therefore keeps its name while its fields become stRef:instanceID,
    // stRef:documentID and so on. Adding fields before this line would name them xapMM:instanceID.
    p->SetId(prefix);
    p->SetParamContent(ns ? Variant(ns) : Variant(""));
    p->SetDataType(dtUnknown);
}

// Shared by stRef:renditionClass and xapMM:RenditionClass. The array behind a namespace-scope
// initializer_list lives as long as the list, so passing the list by value to TextChoices is valid
// although only a view is copied.
const std::initializer_list<const char*> kRenditions = {"default", "thumbnail", "screen", "proof", "draft", "low-res"};

void StRef(TMacroParam* p) {
    Begin(p, "stRef", kNsStRef);
    Field(p, "instanceID", "Instance ID", Ty::URI);
    Field(p, "documentID", "Document ID", Ty::URI);
    Field(p, "versionID", "Version ID");
    // No editor is set, so TextChoices makes this a closed list that starts at "default".
    // xapMM:RenditionClass takes the same names but sets etComboBoxText itself and starts empty.
    Field(p, "renditionClass", "Rendition Class").TextChoices(kRenditions).Default("default");
    Field(p, "renditionParams", "Rendition Params");
    Field(p, "manager", "Manager");
    Field(p, "managerVariant", "Manager Variant");
    Field(p, "manageTo", "Manage To", Ty::URI);
    Field(p, "manageUI", "Manage UI", Ty::URI);
}

// Describes one event and is used in two shapes: for each element of the xapMM:History sequence,
// and for the single event structure inside StVer.
void StEvt(TMacroParam* p) {
    Begin(p, "stEvt", kNsStEvt);
    Field(p, "action", "Action")
        .Edit(etComboBoxText)
        .TextChoices({"converted", "copied", "created", "cropped", "edited", "filtered", "formatted", "version_updated",
                      "printed", "published", "managed", "produced", "resized"});
    Field(p, "instanceID", "Instance ID", Ty::URI);
    Field(p, "parameters", "Parameters");
    Field(p, "softwareAgent", "Software Agent");
    Field(p, "when", "When", Ty::DateTime);
}

void StVer(TMacroParam* p) {
    Begin(p, "stVer", kNsStVer);
    Field(p, "comments", "Comments");
    // A structure within a structure. The field is created as stVer:event, and StEvt then switches
    // its Id, so the nested fields carry stEvt. The Id of p is untouched, which is why modifyDate
    // and the fields after it are still named with stVer.
    StEvt(Field(p, "event", "Events", Ty::Text, ptStructure).Param());
    Field(p, "modifyDate", "Modify Date", Ty::DateTime);
    Field(p, "modifier", "Modifier");
    Field(p, "version", "Version");
}

void StJob(TMacroParam* p) {
    Begin(p, "stJob", kNsStJob);
    Field(p, "name", "Name");
    Field(p, "id", "ID");
    Field(p, "url", "URL").Edit(etURL);
}

void StDim(TMacroParam* p) {
    Begin(p, "stDim", kNsStDim);
    Field(p, "w", "Width", Ty::Float);
    Field(p, "h", "Height", Ty::Float);
    Field(p, "unit", "Unit").Edit(etComboBoxText).TextChoices({"inch", "mm", "pixel", "pica", "point"}).Default("inch");
}

void XapGImg(TMacroParam* p) {
    Begin(p, "xapGImg", kNsXapGImg);
    Field(p, "height", "Height", Ty::Int);
    Field(p, "width", "Width", Ty::Int);
    // A ptConstant field: its content "JPEG" is part of the definition, not a value waiting to be
    // filled in.
    Field(p, "format", "Format", Ty::Text, ptConstant).Default("JPEG");
    Field(p, "image", "Image Content");
}

// Serves both exif:OECF and exif:SpatialFrequencyResponse, so a field added here appears in both.
// The null namespace becomes empty content, which marks the fields as belonging to the exif schema
// itself.
void Oecf(TMacroParam* p) {
    Begin(p, "exif", nullptr);
    Field(p, "Columns", "Columns", Ty::Int);
    Field(p, "Rows", "Rows", Ty::Int);
    Field(p, "Names", "Names", Ty::Text, ptSequence);
    Field(p, "Values", "Values", Ty::Rational, ptSequence);
}

// The three Booleans stay Null until a file supplies them, whereas Return and Mode start at 0,
// which is a listed choice in both.
void Flash(TMacroParam* p) {
    Begin(p, "exif", nullptr);
    Field(p, "Fired", "Flash Fired?", Ty::Bool);
    Field(p, "Return", "Return", Ty::Int)
        .Choices({{"no strobe return detection", 0},
                  {"strobe return light not detected", 2},
                  {"strobe return light detected", 3}});
    Field(p, "Mode", "Mode", Ty::Int)
        .Choices(
            {{"unknown", 0}, {"compulsory flash firing", 1}, {"compulsory flash suppression", 2}, {"auto mode", 3}});
    Field(p, "Function", "Flash Function Present?", Ty::Bool);
    Field(p, "RedEyeMode", "Red Eye Mode supported?", Ty::Bool);
}

void Cfa(TMacroParam* p) {
    Begin(p, "exif", nullptr);
    Field(p, "Columns", "Columns", Ty::Int);
    Field(p, "Rows", "Rows", Ty::Int);
    Field(p, "Values", "Values", Ty::Int, ptSequence);
}

void DeviceSettings(TMacroParam* p) {
    Begin(p, "exif", nullptr);
    Field(p, "Columns", "Columns", Ty::Int);
    Field(p, "Rows", "Rows", Ty::Int);
    Field(p, "Settings", "Settings", Ty::Text, ptSequence);
}

// A single text field each for the e-mail addresses, phone numbers and web addresses may hold
// several entries; etCommaText gives them a list editor without making them arrays in the model.
void ContactInfo(TMacroParam* p) {
    Begin(p, "Iptc4xmpCore", nullptr);
    Field(p, "CiAdrCity", "City");
    Field(p, "CiAdrCtry", "Country");
    Field(p, "CiAdrExtadr", "Address").Edit(etMemo);
    Field(p, "CiAdrPcode", "Postal Code");
    Field(p, "CiAdrRegion", "State/Province");
    Field(p, "CiEmailWork", "EMail Address(es)").Edit(etCommaText);
    Field(p, "CiTelWork", "Phone Number(s)").Edit(etCommaText);
    Field(p, "CiUrlWork", "Web URL(s)").Edit(etCommaText);
}

// Labels nest to any depth: the inner SubLabels is a recursive bag that repeats the fields around it.
void Label(TMacroParam* p) {
    Begin(p, "lmx", nullptr);
    Field(p, "ParentReference", "Parent Reference", Ty::URI);
    Field(p, "LabelName", "Label Name");
    // Built without Begin: Add has already given it the prefix lmx and empty content, so only the
    // element type and dtUnknown are left to set. Its fields are LabelName and a further
    // SubLabels; ParentReference exists on the outermost label alone.
    TMacroParam* sub = Field(p, "SubLabels", "Sub Labels", Ty::Text, ptBag).Param();
    sub->SetArrayElementParamType(ptStructure);
    sub->SetDataType(dtUnknown);
    Field(sub, "LabelName", "Label Name");
    TMacroParam* inner = Field(sub, "SubLabels", "Sub Labels", Ty::Text, ptBag).Param();
    inner->SetArrayElementParamType(ptStructure);
    inner->SetDataType(dtUnknown);
    // Ends a definition that would otherwise have to be written out without end. The inner bag
    // gets no fields of its own; the flag stands for them, so a label three or more levels down is
    // described by the same LabelName and SubLabels pair.
    inner->SetArrayRecursive(true);
}

// An array whose elements are structures of a type.
void ArrayOf(Row row, void (*type)(TMacroParam*)) {
    // The fields are attached to the array parameter itself and describe one element. For
    // xapMM:History the kind stays ptSequence, the element type becomes ptStructure, and Begin
    // replaces the Id with stEvt and the data type with dtUnknown.
    row->SetArrayElementParamType(ptStructure);
    type(row.Param());
}

// A schema is a ptGroup whose content is its namespace URI and whose prefix serves as both its
// name and its Id. Callers add properties to the SubParams of the group returned.
TMacroParam* Schema(TMacroParamModel& m, const char* title, const char* prefix, const char* ns) {
    return m.Params->AddParam(title, prefix, etDefault, dtString, prefix, ptGroup, ns);
}

// The numbers here, in the photoshop schema and in Iptc4xmpCore are IPTC dataset numbers.
// Properties without one, such as dc:format, get no entry in the default mapping.
void BuildDc(TMacroParamModel& m) {
    TMacroParams* s = Schema(m, "Dublin Core Schema", "dc", kNsDc)->SubParams();
    const std::string x = "dc";
    Add(s, x, "contributor", "Contributors", ptBag, Ty::Text);
    Add(s, x, "coverage", "Coverage", ptVariable, Ty::Text);
    Add(s, x, "creator", "Creators", ptSequence, Ty::Text).Tag(80);
    Add(s, x, "date", "Dates", ptSequence, Ty::DateTime);
    Add(s, x, "description", "Descriptions", ptAlternative, Ty::Text).Tag(120).Lang().Edit(etMemo);
    Add(s, x, "format", "Format", ptVariable, Ty::Text).Edit(etComboBoxText);
    Add(s, x, "identifier", "Identifier", ptVariable, Ty::Text);
    Add(s, x, "language", "Used Languages", ptBag, Ty::Text);
    Add(s, x, "publisher", "Publishers", ptBag, Ty::Text);
    Add(s, x, "relation", "Relationships", ptBag, Ty::Text);
    Add(s, x, "rights", "Rights Statements", ptAlternative, Ty::Text).Tag(116).Lang().Edit(etMemo);
    Add(s, x, "source", "Source", ptVariable, Ty::Text);
    Add(s, x, "subject", "Subjects/Keywords", ptBag, Ty::Text).Tag(25);
    Add(s, x, "title", "Titles", ptAlternative, Ty::Text).Tag(5).Lang();
    Add(s, x, "type", "Document Types", ptBag, Ty::Text);
}

void BuildPhotoshop(TMacroParamModel& m) {
    TMacroParams* s = Schema(m, "Photoshop Schema", "photoshop", kNsPhotoshop)->SubParams();
    const std::string x = "photoshop";
    Add(s, x, "AuthorsPosition", "Authors Position", ptVariable, Ty::Text).Tag(85);
    Add(s, x, "CaptionWriter", "Caption Writer", ptVariable, Ty::Text).Tag(122);
    Add(s, x, "Category", "Category", ptVariable, Ty::Text).Tag(15);
    Add(s, x, "City", "City", ptVariable, Ty::Text).Tag(90);
    Add(s, x, "Country", "Country", ptVariable, Ty::Text).Tag(101);
    Add(s, x, "Credit", "Credit", ptVariable, Ty::Text).Tag(110);
    Add(s, x, "DateCreated", "Date Created", ptVariable, Ty::DateTime).Tag(55);
    Add(s, x, "Headline", "Headline", ptVariable, Ty::Text).Tag(105);
    Add(s, x, "Instructions", "Instructions", ptVariable, Ty::Text).Tag(40).Edit(etMemo);
    Add(s, x, "Source", "Source", ptVariable, Ty::Text).Tag(115);
    Add(s, x, "State", "State", ptVariable, Ty::Text).Tag(95);
    Add(s, x, "SupplementalCategories", "Supplemental Categories", ptVariable, Ty::Text).Tag(20);
    Add(s, x, "TransmissionReference", "Transmission Reference", ptVariable, Ty::Text).Tag(103);
    // An Int row starts at 0; the explicit default makes the urgency start at 1.
    Add(s, x, "Urgency", "Urgency", ptVariable, Ty::Int).Tag(10).Default(1);
}

// No row here has a number, so the default mapping takes nothing from this schema. The same holds
// for xapRights, xapMM, the small schemas and lmx.
void BuildXap(TMacroParamModel& m) {
    TMacroParams* s = Schema(m, "XMP Basic Schema", "xap", kNsXap)->SubParams();
    const std::string x = "xap";
    Add(s, x, "Advisory", "Advisories", ptBag, Ty::URL);
    Add(s, x, "BaseURL", "Base URL", ptVariable, Ty::URL);
    Add(s, x, "CreateDate", "Create Date", ptVariable, Ty::DateTime);
    Add(s, x, "CreatorTool", "Creator Tool", ptVariable, Ty::Text);
    // Reaches the parameter through operator-> because Row has no method for general qualifiers.
    // The qualifier is named with its own prefix, xmpidq, and not with that of the schema.
    Add(s, x, "Identifier", "Identifiers", ptBag, Ty::Text)
        ->AddQualifier("Scheme", "xmpidq:Scheme", etDefault, dtString, ptVariable, "");
    Add(s, x, "Label", "Label", ptVariable, Ty::Text);
    Add(s, x, "MetadataDate", "Metadata Date", ptVariable, Ty::DateTime);
    Add(s, x, "ModifyDate", "Modify Date", ptVariable, Ty::DateTime);
    Add(s, x, "Nickname", "Nickname", ptVariable, Ty::Text);
    // Null and 0 are different answers here: "no rating" means that nothing was set, "no star" is
    // a rating of zero. Without the Null default the row would start at the 0 of Ty::Int and look
    // like a rating.
    Add(s, x, "Rating", "Rating", ptVariable, Ty::Int)
        .Default(Variant::Null())
        .Choices({{"no rating", Variant::Null()},
                  {"no star", 0},
                  {"1 star", 1},
                  {"2 stars", 2},
                  {"3 stars", 3},
                  {"4 stars", 4},
                  {"5 stars", 5}});
    ArrayOf(Add(s, x, "Thumbnails", "Thumbnails", ptAlternative, Ty::Text), XapGImg);
}

void BuildXapRights(TMacroParamModel& m) {
    TMacroParams* s = Schema(m, "XMP Right Management Schema", "xapRights", kNsXapRights)->SubParams();
    const std::string x = "xapRights";
    Add(s, x, "Certificate", "Certificate", ptVariable, Ty::URL);
    // The one Boolean in these tables that starts as False instead of Null.
    Add(s, x, "Marked", "Rights-managed resource?", ptVariable, Ty::Bool).Default(false);
    Add(s, x, "Owner", "Owners", ptBag, Ty::Text);
    Add(s, x, "UsageTerms", "Usage Terms", ptAlternative, Ty::Text).Lang().Edit(etMemo);
    Add(s, x, "WebStatement", "Web Statement", ptVariable, Ty::URL);
}

void BuildXapMM(TMacroParamModel& m) {
    TMacroParams* s = Schema(m, "XMP Media Management Schema", "xapMM", kNsXapMM)->SubParams();
    const std::string x = "xapMM";
    // DerivedFrom is a single structure, so StRef is applied directly to its parameter. History
    // and Versions go through ArrayOf, because there the fields describe each element of a
    // sequence.
    StRef(Add(s, x, "DerivedFrom", "Original Document Reference", ptStructure, Ty::Text).Param());
    Add(s, x, "DocumentID", "Document ID", ptVariable, Ty::URI);
    Add(s, x, "InstanceID", "Instance ID", ptVariable, Ty::URI);
    ArrayOf(Add(s, x, "History", "History", ptSequence, Ty::Text), StEvt);
    StRef(Add(s, x, "ManagedFrom", "Managed From", ptStructure, Ty::Text).Param());
    Add(s, x, "Manager", "Manager", ptVariable, Ty::Text);
    Add(s, x, "ManageTo", "Manage To", ptVariable, Ty::URI);
    Add(s, x, "ManageUI", "Manage UI", ptVariable, Ty::URI);
    Add(s, x, "ManagerVariant", "Manager Variant", ptVariable, Ty::Text);
    Add(s, x, "RenditionClass", "Rendition Class", ptVariable, Ty::Text).Edit(etComboBoxText).TextChoices(kRenditions);
    Add(s, x, "RenditionParams", "Rendition Parameters", ptVariable, Ty::Text);
    Add(s, x, "VersionID", "Version ID", ptVariable, Ty::Text);
    ArrayOf(Add(s, x, "Versions", "Versions", ptSequence, Ty::Text), StVer);
}

void BuildSmallSchemas(TMacroParamModel& m) {
    TMacroParams* bj = Schema(m, "XMP Basic Job Ticket Schema", "xapBJ", kNsXapBJ)->SubParams();
    StJob(Add(bj, "xapBJ", "JobRef", "Job References", ptStructure, Ty::Text).Param());

    TMacroParams* pg = Schema(m, "XMP Paged-Text Schema", "xapTPg", kNsXapTPg)->SubParams();
    StDim(Add(pg, "xapTPg", "MaxPageSize", "Largest Document Page", ptStructure, Ty::Text).Param());
    Add(pg, "xapTPg", "NPages", "Page Count", ptVariable, Ty::Int);

    TMacroParams* pdf = Schema(m, "Adobe PDF Schema", "pdf", kNsPdf)->SubParams();
    Add(pdf, "pdf", "Keywords", "Keywords", ptVariable, Ty::Text).Edit(etCommaText);
    Add(pdf, "pdf", "PDFVersion", "PDF Version", ptVariable, Ty::Text);
    Add(pdf, "pdf", "Producer", "Producer", ptVariable, Ty::Text);
}

void BuildTiff(TMacroParamModel& m) {
    TMacroParams* s = Schema(m, "Tiff Properties Schema", "tiff", kNsTiff)->SubParams();
    const std::string x = "tiff";
    Add(s, x, "ImageWidth", "Image Width", ptVariable, Ty::Int).Tag(256);
    Add(s, x, "ImageLength", "Image Length", ptVariable, Ty::Int).Tag(257);
    Add(s, x, "BitsPerSample", "Bits per Sample", ptSequence, Ty::Int).Tag(258);
    // Ty::Int starts a row at 0, which is not among these choices, so the default has to name a
    // listed value. Rows without a default, such as exif:MeteringMode, list 0 themselves; a new
    // row with choices needs one or the other.
    Add(s, x, "Compression", "Compression", ptVariable, Ty::Int)
        .Tag(259)
        .Choices({{"Uncompressed", 1}, {"JPEG Compressed", 6}})
        .Default(6);
    Add(s, x, "PhotometricInterpretation", "Photometric Interpretation", ptVariable, Ty::Int)
        .Tag(262)
        .Choices({{"RGB", 2}, {"YCbCr", 6}})
        .Default(2);
    // Listed for reading, the four unflipped orientations before the flipped ones, so an entry's
    // place is not its value: the fourth entry stores 8.
    Add(s, x, "Orientation", "Orientation", ptVariable, Ty::Int)
        .Tag(274)
        .Choices({{"Normal", 1},
                  {"Rotated 180\u00B0", 3},
                  {"Counter Clockwise 90\u00B0", 6},
                  {"Clockwise 90\u00B0", 8},
                  {"Normal Flipped", 2},
                  {"Rotated 180\u00B0 Flipped", 4},
                  {"Counter Clockwise 90\u00B0 Flipped", 5},
                  {"Clockwise 90\u00B0 Flipped", 7}})
        .Default(1);
    Add(s, x, "SamplesPerPixel", "Samples per Pixel", ptVariable, Ty::Int).Tag(277);
    Add(s, x, "PlanarConfiguration", "Planar Configuration", ptVariable, Ty::Int)
        .Tag(284)
        .Choices({{"chunky", 1}, {"planar", 2}})
        .Default(2);
    // Elements gives the row the starting value 2, 2, the same pair as the "YCbCr4:2:0" choice, so
    // a fresh property matches one of its choices.
    Add(s, x, "YCbCrSubSampling", "YCbCr Sub Sampling", ptSequence, Ty::Int)
        .Tag(530)
        .SequenceChoice("YCbCr4:2:2", {2, 1})
        .SequenceChoice("YCbCr4:2:0", {2, 2})
        .Elements({2, 2});
    Add(s, x, "YCbCrPositioning", "YCbCr Positioning", ptVariable, Ty::Int)
        .Tag(531)
        .Choices({{"centered", 1}, {"co-sited", 2}})
        .Default(1);
    Add(s, x, "XResolution", "X-Resolution", ptVariable, Ty::Rational).Tag(282);
    Add(s, x, "YResolution", "Y-Resolution", ptVariable, Ty::Rational).Tag(283);
    Add(s, x, "ResolutionUnit", "Resolution Unit", ptVariable, Ty::Int)
        .Tag(296)
        .Choices({{"unspecified", 1}, {"inches", 2}, {"centimeters", 3}})
        .Default(2);
    Add(s, x, "TransferFunction", "Transfer Function", ptSequence, Ty::Int).Tag(301);
    Add(s, x, "WhitePoint", "White Point", ptSequence, Ty::Rational).Tag(318);
    Add(s, x, "PrimaryChromaticities", "Primary Chromaticities", ptSequence, Ty::Rational).Tag(319);
    Add(s, x, "YCbCrCoefficients", "YCbCr Coefficients", ptSequence, Ty::Rational).Tag(529);
    Add(s, x, "ReferenceBlackWhite", "Reference Black and White", ptSequence, Ty::Rational).Tag(532);
    Add(s, x, "DateTime", "Date Time", ptVariable, Ty::DateTime).Tag(306);
    Add(s, x, "ImageDescription", "Image Description", ptAlternative, Ty::Text).Tag(270).Lang().Edit(etMemo);
    Add(s, x, "Make", "Make (manufacturer)", ptVariable, Ty::Text).Tag(271);
    Add(s, x, "Model", "Model (manufacturer model)", ptVariable, Ty::Text).Tag(272);
    Add(s, x, "Software", "Software", ptVariable, Ty::Text).Tag(305);
    Add(s, x, "Artist", "Artist", ptVariable, Ty::Text).Tag(315);
    Add(s, x, "Copyright", "Copyright", ptAlternative, Ty::Text).Tag(33432).Lang();
}

void BuildExif(TMacroParamModel& m) {
    TMacroParams* s = Schema(m, "EXIF-specific Properties Schema", "exif", kNsExif)->SubParams();
    const std::string x = "exif";
    // For single values that have an EXIF tag; arrays, structures and the unnumbered MakerNote
    // call Add directly. The return type deduces to Row by value, so the caller gets a copy.
    // Returning the reference that Tag yields would leave it pointing to the temporary Row that
    // dies with this statement.
    const auto simple = [&](const char* name, const char* display, Ty ty, int tag) {
        return Add(s, x, name, display, ptVariable, ty).Tag(tag);
    };
    // Kept as text because the leading zero belongs to the value: as an integer "0210" would
    // become 210.
    simple("ExifVersion", "EXIF Version", Ty::Text, 36864).TextChoices({"0210", "0220", "0221"}).Default("0210");
    simple("FlashpixVersion", "Flashpix Version", Ty::Text, 40960).TextChoices({"0100"}).Default("0100");
    simple("ColorSpace", "Color Space", Ty::Int, 40961)
        .Choices({{"sRGB", 1}, {"AdobeRGB", 65535}, {"Uncalibrated", -32786}})
        .Default(1);
    // Starts with the elements 4, 5, 6, 0, which equal the "RGB Compressed" choice.
    Add(s, x, "ComponentsConfiguration", "Components Configuration", ptSequence, Ty::Int)
        .Tag(37121)
        .SequenceChoice("RGB Compressed", {4, 5, 6, 0})
        .SequenceChoice("Other Compressed", {1, 2, 3, 0})
        .Elements({4, 5, 6, 0});
    simple("CompressedBitsPerPixel", "CompressedBitsPerPixel", Ty::Rational, 37122);
    simple("PixelXDimension", "Pixel X-Dimension", Ty::Int, 40962);
    simple("PixelYDimension", "Pixel Y-Dimension", Ty::Int, 40963);
    Add(s, x, "MakerNote", "Maker Notes", ptVariable, Ty::Text).Edit(etMemo);
    Add(s, x, "UserComment", "User Comments", ptAlternative, Ty::Text).Tag(37510).Lang().Edit(etMemo);
    simple("RelatedSoundFile", "Related Sound File", Ty::Text, 40964);
    simple("DateTimeOriginal", "Date Time Original", Ty::DateTime, 36867);
    simple("DateTimeDigitized", "Date Time Digitized", Ty::DateTime, 36868);
    simple("ExposureTime", "Exposure Time", Ty::Rational, 33434);
    simple("FNumber", "F-Number", Ty::Rational, 33437);
    // The EXIF tag of ExposureProgram is 34850.
    simple("ExposureProgram", "Exposure Program", Ty::Int, 34850)
        .Choices({{"not defined", 0},
                  {"Manual", 1},
                  {"Normal program", 2},
                  {"Aperture program", 3},
                  {"Shutter priority", 4},
                  {"Creative program", 5},
                  {"Action Program", 6},
                  {"Portrait mode", 7},
                  {"Landscape mode", 8}});
    simple("SpectralSensitivity", "Spectral Sensitivity", Ty::Text, 34852);
    Add(s, x, "ISOSpeedRatings", "ISO Speed Ratings", ptSequence, Ty::Int).Tag(34855).Default(100);
    // The tag number sits on the structure as a whole and its fields carry none, so the tag maps
    // to exif:OECF and not to single fields. Flash, CFAPattern and the other exif structures
    // follow the same pattern.
    Oecf(Add(s, x, "OECF", "OECF", ptStructure, Ty::Text).Tag(34856).Param());
    simple("ShutterSpeedValue", "Shutter Speed Value", Ty::Rational, 37377);
    simple("ApertureValue", "Aperture Value", Ty::Rational, 37378);
    simple("BrightnessValue", "Brightness Value", Ty::Rational, 37379);
    simple("ExposureBiasValue", "Exposure Bias Value", Ty::Rational, 37380);
    simple("MaxApertureValue", "Max Aperture Value", Ty::Rational, 37381);
    simple("SubjectDistance", "Subject Distance", Ty::Rational, 37382);
    simple("MeteringMode", "Metering Mode", Ty::Int, 37383)
        .Choices({{"Unknown", 0},
                  {"Average", 1},
                  {"Center Weighted Average", 2},
                  {"Spot", 3},
                  {"Multi Spot", 4},
                  {"Pattern", 5},
                  {"Partial", 6},
                  {"Other", 255}});
    // The values have gaps (4 is followed by 9, 15 by 17, 24 by 255), so each is written out and
    // must not be derived from an entry's position.
    simple("LightSource", "Light Source", Ty::Int, 37384)
        .Choices({{"Unidentified", 0},
                  {"Daylight", 1},
                  {"Fluorescent", 2},
                  {"Tungsten", 3},
                  {"Flash", 4},
                  {"Fine Weather", 9},
                  {"Cloudy", 10},
                  {"Shade", 11},
                  {"Daylight Fluorescent", 12},
                  {"Day White Fluorescent", 13},
                  {"Cool White Fluorescent", 14},
                  {"White Fluorescent", 15},
                  {"Standard light A", 17},
                  {"Standard light B", 18},
                  {"Standard light C", 19},
                  {"D55", 20},
                  {"D65", 21},
                  {"D75", 22},
                  {"D50", 23},
                  {"ISO Studio Tungsten", 24},
                  {"Other", 255}});
    Flash(Add(s, x, "Flash", "Flash Information", ptStructure, Ty::Text).Tag(37385).Param());
    simple("FocalLength", "Focal Length", Ty::Rational, 37386);
    Add(s, x, "SubjectArea", "Subject Area", ptSequence, Ty::Int).Tag(37396);
    simple("FlashEnergy", "Flash Energy", Ty::Rational, 41483);
    Oecf(Add(s, x, "SpatialFrequencyResponse", "Spatial Frequency Response", ptStructure, Ty::Text).Tag(41484).Param());
    simple("FocalPlaneXResolution", "Focal Plane X-Resolution", Ty::Rational, 41486);
    simple("FocalPlaneYResolution", "Focal Plane Y-Resolution", Ty::Rational, 41487);
    simple("FocalPlaneResolutionUnit", "Focal Plane Resolution Unit", Ty::Int, 41488)
        .Choices({{"unspecified", 0}, {"inches", 2}, {"centimeters", 3}})
        .Default(2);
    Add(s, x, "SubjectLocation", "Subject Location", ptSequence, Ty::Int).Tag(41492);
    simple("ExposureIndex", "Exposure Index", Ty::Rational, 41493);
    simple("SensingMethod", "Sensing Method", Ty::Int, 41495)
        .Choices({{"Not defined", 1},
                  {"One-chip color area sensor", 2},
                  {"Two-chip color area sensor", 3},
                  {"Three-chip color area sensor", 4},
                  {"Monoschrome linear area sensor", 5},
                  {"Color sequential area sensor", 6},
                  {"Trilinear sensor", 7},
                  {"Color sequential linear sensor", 8}})
        .Default(1);
    simple("FileSource", "File Source", Ty::Int, 41728)
        .Choices({{"unknown", 1}, {"digital still camera", 3}})
        .Default(3);
    // 0 is a listed choice here, but the explicit default makes the row start at 1, "directly
    // photographed".
    simple("SceneType", "Scene Type", Ty::Int, 41729)
        .Choices({{"unknown", 0}, {"directly photographed", 1}})
        .Default(1);
    Cfa(Add(s, x, "CFAPattern", "CFA Pattern", ptStructure, Ty::Text).Tag(41730).Param());
    simple("CustomRendered", "Custom Rendered", Ty::Int, 41985).Choices({{"Normal process", 0}, {"Custom process", 1}});
    simple("ExposureMode", "Exposure Mode", Ty::Int, 41986)
        .Choices({{"Auto exposure", 0}, {"Manual exposure", 1}, {"Auto bracket", 2}});
    simple("WhiteBalance", "White Balance", Ty::Int, 41987)
        .Choices({{"Auto white balance", 0}, {"Manual white balance", 1}});
    simple("DigitalZoomRatio", "Digital Zoom Ratio", Ty::Rational, 41988);
    simple("FocalLengthIn35mmFilm", "Focal Length in 35mm Film", Ty::Int, 41989);
    simple("SceneCaptureType", "Scene Capture Type", Ty::Int, 41990)
        .Choices({{"Standard", 0}, {"Landscape", 1}, {"Portrait", 2}, {"Night scene", 3}});
    simple("GainControl", "Gain Control", Ty::Int, 41991)
        .Choices({{"None", 0}, {"Low gain up", 1}, {"High gain up", 2}, {"Low gain down", 3}, {"High gain down", 4}});
    simple("Contrast", "Contrast", Ty::Int, 41992).Choices({{"Normal", 0}, {"Soft", 1}, {"Hard", 2}});
    simple("Saturation", "Saturation", Ty::Int, 41993)
        .Choices({{"Normal", 0}, {"Low saturation", 1}, {"High saturation", 2}});
    simple("Sharpness", "Sharpness", Ty::Int, 41994).Choices({{"Normal", 0}, {"Soft", 1}, {"Hard", 2}});
    DeviceSettings(
        Add(s, x, "DeviceSettingDescription", "Device Setting Description", ptStructure, Ty::Text).Tag(41995).Param());
    simple("SubjectDistanceRange", "Subject Distance Range", Ty::Int, 41996)
        .Choices({{"Unknown", 0}, {"Macro", 1}, {"Close view", 2}, {"Distant view", 3}});
    simple("ImageUniqueID", "Image Unique ID", Ty::Text, 42016);
}

void BuildIptcCore(TMacroParamModel& m) {
    TMacroParams* s = Schema(m, "IPTC Core XMP Schema", "Iptc4xmpCore", kNsIptc4xmpCore)->SubParams();
    const std::string x = "Iptc4xmpCore";
    // The country choices were never filled in: the property offers none.
    Add(s, x, "CountryCode", "Country Code", ptVariable, Ty::Text).Tag(100).Edit(etComboBoxText);
    ContactInfo(Add(s, x, "CreatorContactInfo", "Creator Contact Info", ptStructure, Ty::Text).Param());
    Add(s, x, "IntellectualGenre", "Intellectual Genre", ptVariable, Ty::Text).Tag(4).Edit(etMemo);
    Add(s, x, "Location", "Location", ptVariable, Ty::Text).Tag(92);
    // The position in this array decides the stored code, so entries must not be reordered, and a
    // new one may only go at the end.
    static const char* const kScenes[] = {
        "headshot",    "half-length", "full-length", "profile",       "rear view",      "single",
        "couple",      "two",         "group",       "general view",  "panoramic view", "aerial view",
        "under-water", "night scene", "satellite",   "exterior view", "interior view",  "close-up",
        "action",      "performing",  "posing",      "symbolic",      "off-beat",       "movie scene"};
    // The chain returns a reference to a temporary; storing it as a Row copies the handle, so it
    // can still be used in the loop and after it.
    Row scene = Add(s, x, "Scene", "IPTC Scene(s)", ptBag, Ty::Text).Edit(etComboBox);
    // Composes a six-character code from the index: i = 0 gives 101 and "010100" for headshot, i =
    // 23 gives 124 and "012400" for movie scene. The bound 24 is the length of kScenes and has to
    // change with it.
    for (int i = 0; i < 24; ++i) scene->AddValidValue(kScenes[i], "", ptConstant, Format("0%.3d00", {101 + i}));
    // This is the code of "action": index 18, 101 + 18 = 119, hence "011900".
    scene.Default("011900");
    Add(s, x, "SubjectCode", "IPTC Subject Code(s)", ptBag, Ty::Text).Tag(12).Edit(etComboBoxText);
}

void BuildLmx(TMacroParamModel& m) {
    TMacroParams* s = Schema(m, "Lumoria Core Schema", "lmx", kNsLmx)->SubParams();
    // Label runs on the bag itself, so each element of TagStructure is a label with its own nested
    // SubLabels.
    ArrayOf(Add(s, "lmx", "TagStructure", "Tag Structure", ptBag, Ty::Text), Label);
    Add(s, "lmx", "TagString", "Tag String", ptVariable, Ty::Text);
    Add(s, "lmx", "LensInformation", "Lens Information", ptVariable, Ty::Text).Edit(etLabel);
}

void BuildInCode(TMacroParamModel& m) {
    // Empties the model first, since it may hold an earlier catalogue or the part of a file that
    // was read before loading failed.
    m.Clear();
    m.SetModelName(kXmpCatalogueName);
    BuildDc(m);
    BuildPhotoshop(m);
    BuildXap(m);
    BuildXapRights(m);
    BuildXapMM(m);
    BuildSmallSchemas(m);
    BuildTiff(m);
    BuildExif(m);
    BuildIptcCore(m);
    BuildLmx(m);
    // Has to come last, so that filling the model does not leave it marked as edited.
    m.SetModified(false);
}

}  // namespace

// The configuration folder comes before the program folder, so a copy there takes precedence. The
// result is empty when neither holds the file.
std::string FindSchemaCatalogueFile() {
    for (const std::string& folder : {VendrixConfigFolder(), ProgramFolder()}) {
        const std::string path = folder + "/" + kXmpCatalogueFileName;
        std::error_code ec;
        // The error_code form does not throw for a missing or unreadable folder; the search simply
        // goes on to the next one.
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

// The file and the built-in tables are never merged: a file that loads replaces the whole
// catalogue, so properties it leaves out are unknown. With allowFile false the folders are not
// searched at all.
void BuildSchemaCatalogue(TMacroParamModel& model, bool allowFile) {
    if (allowFile) {
        const std::string file = FindSchemaCatalogueFile();
        if (!file.empty()) {
            try {
                model.Clear();
                model.LoadModelFromFile(file, false);
                return;
            } catch (const std::exception& e) {
                // A file that fails costs a warning and not the start-up. Control then leaves the
                // try block and reaches BuildInCode; the other folder is not tried, even if it
                // holds a readable copy.
                ShowVariantMessage(Format(_("The XMP schema catalogue \"%s\" could not be read (%s); the built-in "
                                            "catalogue is used."),
                                          {file, e.what()}),
                                   {mbOK}, mtWarning);
            }
        }
    }
    BuildInCode(model);
}

// Refills the shared model in place, so the XMPSchemaCatalogue pointer stays the same while its
// contents are replaced. Before initialisation it does nothing.
void BuildSchemaCatalogue(bool allowFile) {
    if (XMPSchemaCatalogue) BuildSchemaCatalogue(*XMPSchemaCatalogue, allowFile);
}

void InitXmpSchemaCatalogue() {
    // A second call keeps the existing catalogue, including any changes made to it since.
    if (XMPSchemaCatalogue) return;
    XMPSchemaCatalogue = Construct<TMacroParamModel>(nullptr);
    // The model has to be assigned to the global before this call, because this overload works on
    // XMPSchemaCatalogue and returns without effect while it is null.
    BuildSchemaCatalogue(true);
}

void DoneXmpSchemaCatalogue() {
    // Resets the pointer as well as freeing the model, so a repeated call does no harm and
    // InitXmpSchemaCatalogue can build the catalogue anew.
    FreeAndNil(XMPSchemaCatalogue);
}

}  // namespace vx
