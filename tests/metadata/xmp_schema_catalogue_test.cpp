// The built-in XMP schema catalogue, the catalogue file that replaces it, and its model-file round trip.
#include "metadata/xmp_schema_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "framework/message_dialogs.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

// The test program's catalogue, built in code whatever the machine's configuration holds.
class CatalogueEnvironment : public ::testing::Environment {
public:
    // Fills the global catalogue once for the whole program. The tests here read this shared
    // object, so one that changed it would alter the results of those that run later.
    void SetUp() override {
        XMPSchemaCatalogue = Construct<TMacroParamModel>(nullptr);
        BuildSchemaCatalogue(*XMPSchemaCatalogue, false);
    }
    void TearDown() override { DoneXmpSchemaCatalogue(); }
};
// Google Test takes ownership of the environment and needs it before the tests start. A constant
// at namespace scope makes the call during start-up; its value is not used.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CatalogueEnvironment);

// Writes one line per parameter and then goes down into its five lists, indented by level. Model
// comparisons in the tests below are comparisons of this text, so a property that is not printed
// here is not compared, and a new one has to be added.
void Dump(const TMacroParams* list, const std::string& indent, std::ostream& out) {
    for (int i = 0; i < list->Count(); ++i) {
        const TMacroParam* p = list->GetItem(i);
        out << indent << p->ParamCommand() << " '" << p->ParamName() << "' " << MacroParamTypeName(p->ParamType())
            << " " << MacroParamDataTypeName(p->DataType()) << " " << MacroParamEditTypeName(p->EditType())
            << " id=" << p->Id() << " tag=" << p->Tag() << " el=" << MacroParamTypeName(p->ArrayElementParamType())
            << " rec=" << p->ArrayRecursive() << " ";
        PrintTo(p->ParamContent(), &out);
        out << "\n";
        // Each list gets its own label. Without it, a parameter that moved from one list to
        // another could give the same text.
        const std::pair<const char*, const TMacroParams*> lists[] = {{"sub", p->SubParams()},
                                                                     {"fld", p->CustomParams()},
                                                                     {"arr", p->ArrayContent()},
                                                                     {"val", p->ValidValues()},
                                                                     {"qul", p->Qualifiers()}};
        for (const auto& [name, sub] : lists)
            if (sub->Count()) {
                out << indent << " " << name << ":\n";
                Dump(sub, indent + "  ", out);
            }
    }
}

// Starts with the model's name, so two models with equal parameters but different names still
// differ.
std::string Dump(const TMacroParamModel& m) {
    std::ostringstream out;
    out << m.ModelName() << "\n";
    Dump(m.Params, "", out);
    return out.str();
}

// Searches below the schemas as well: it finds properties such as exif:Flash and also fields
// inside structures such as stVer:event. An unknown command gives null, so callers test the
// pointer where a clear failure message is wanted.
const TMacroParam* Prop(const std::string& command) {
    return XMPSchemaCatalogue->FindByCommand(command, true);
}

TEST(XmpSchemaCatalogue, HoldsTheSchemasAndPropertiesInOrder) {
    const TMacroParams* schemas = XMPSchemaCatalogue->Params;
    EXPECT_EQ(XMPSchemaCatalogue->ModelName(), "XMP - eXtensible Metadata Platform");
    struct SchemaCase {
        const char* prefix;
        const char* ns;
        int count;
        const char* first;
    };
    // The rows stand in the order the schemas must have in the model, because the loop pairs them
    // by index.
    const SchemaCase expected[] = {
        {"dc", "http://purl.org/dc/elements/1.1/", 15, "dc:contributor"},
        {"photoshop", "http://ns.adobe.com/photoshop/1.0/", 14, "photoshop:AuthorsPosition"},
        {"xap", "http://ns.adobe.com/xap/1.0/", 11, "xap:Advisory"},
        {"xapRights", "http://ns.adobe.com/xap/1.0/rights/", 5, "xapRights:Certificate"},
        {"xapMM", "http://ns.adobe.com/xap/1.0/mm/", 13, "xapMM:DerivedFrom"},
        {"xapBJ", "http://ns.adobe.com/xap/1.0/bj/", 1, "xapBJ:JobRef"},
        {"xapTPg", "http://ns.adobe.com/xap/1.0/t/pg/", 2, "xapTPg:MaxPageSize"},
        {"pdf", "http://ns.adobe.com/pdf/1.3/", 3, "pdf:Keywords"},
        {"tiff", "http://ns.adobe.com/tiff/1.0/", 25, "tiff:ImageWidth"},
        {"exif", "http://ns.adobe.com/exif/1.0/", 53, "exif:ExifVersion"},
        {"Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/", 6, "Iptc4xmpCore:CountryCode"},
        {"lmx", "http://ns.vendrix.org/lmx/1.0/", 3, "lmx:TagStructure"},
    };
    // The loop runs to a fixed 12 and reads both lists, so a different count has to end the test
    // here.
    ASSERT_EQ(schemas->Count(), 12);
    int total = 0, iptcTags = 0, exifTags = 0;
    for (int i = 0; i < 12; ++i) {
        const TMacroParam* s = schemas->GetItem(i);
        SCOPED_TRACE(expected[i].prefix);
        EXPECT_EQ(s->ParamType(), ptGroup);
        EXPECT_EQ(s->Id(), expected[i].prefix);
        EXPECT_EQ(s->ParamCommand(), expected[i].prefix);
        EXPECT_EQ(s->ParamContent(), Variant(expected[i].ns));
        // The namespace and the id must both lead back to this very object. If two schemas shared
        // either one, the search would return the earlier of them and the comparison would fail
        // for the later.
        EXPECT_EQ(XMPSchemaCatalogue->FindByContent(expected[i].ns, false), s);
        EXPECT_EQ(XMPSchemaCatalogue->FindById(expected[i].prefix, false), s);
        ASSERT_EQ(s->SubParams()->Count(), expected[i].count);
        EXPECT_EQ(s->SubParams()->GetItem(0)->ParamCommand(), expected[i].first);
        total += s->SubParams()->Count();
        for (int j = 0; j < s->SubParams()->Count(); ++j) {
            const TMacroParam* p = s->SubParams()->GetItem(j);
            // Matches at position 0 alone, so each property has to begin with its schema's prefix
            // and the colon.
            EXPECT_EQ(p->ParamCommand().rfind(std::string(expected[i].prefix) + ":", 0), 0u) << p->ParamCommand();
            // A tag of 0 marks a property without an image field. The others are counted in two
            // groups: tiff and exif together, and the remaining schemas as IPTC.
            if (p->Tag() == 0) continue;
            const std::string prefix = expected[i].prefix;
            (prefix == "tiff" || prefix == "exif" ? exifTags : iptcTags)++;
        }
    }
    // The sum of the counts in the table. It catches a row and its schema being changed together
    // by mistake.
    EXPECT_EQ(total, 151);
    // Together 23 and 77 make 100 tagged properties, the number of entries the default tag mapping
    // is expected to hold.
    EXPECT_EQ(iptcTags, 23);
    EXPECT_EQ(exifTags, 77);
    EXPECT_EQ(Prop("exif:ExposureProgram")->Tag(), 34850);
    EXPECT_EQ(Prop("exif:MakerNote")->Tag(), 0);
}

TEST(XmpSchemaCatalogue, KindsTypesAndDefaults) {
    struct Case {
        const char* command;
        TMacroParamType kind;
        TMacroParamDataType type;
        TMacroParamEditType edit;
        Variant content;
    };
    // One or more rows for each combination of kind, data type and editor. Defaults matter as much
    // as types, since a new property starts from them.
    const Case cases[] = {
        {"dc:creator", ptSequence, dtString, etDefault, ""},
        {"dc:date", ptSequence, dtDateTime, etDefault, Variant::Null()},
        {"dc:description", ptAlternative, dtString, etMemo, ""},
        {"photoshop:DateCreated", ptVariable, dtDateTime, etDefault, Variant::Null()},
        {"photoshop:Urgency", ptVariable, dtInteger, etDefault, 1},
        {"photoshop:SupplementalCategories", ptVariable, dtString, etDefault, ""},
        {"xap:BaseURL", ptVariable, dtString, etURL, "http://"},
        {"xap:Rating", ptVariable, dtInteger, etComboBox, Variant::Null()},
        {"xapMM:DocumentID", ptVariable, dtString, etURI, "uuid:"},
        {"xapRights:Marked", ptVariable, dtBoolean, etDefault, false},
        {"tiff:XResolution", ptVariable, dtString, etRational, "0/0"},
        {"tiff:PlanarConfiguration", ptVariable, dtInteger, etComboBox, 2},
        {"tiff:Orientation", ptVariable, dtInteger, etComboBox, 1},
        {"exif:ColorSpace", ptVariable, dtInteger, etComboBox, 1},
        {"exif:ExifVersion", ptVariable, dtString, etComboBox, "0210"},
        {"exif:ISOSpeedRatings", ptSequence, dtInteger, etDefault, 100},
        {"Iptc4xmpCore:CountryCode", ptVariable, dtString, etComboBoxText, ""},
        {"Iptc4xmpCore:Scene", ptBag, dtString, etComboBox, "011900"},
        {"lmx:LensInformation", ptVariable, dtString, etLabel, ""},
    };
    for (const auto& c : cases) {
        const TMacroParam* p = Prop(c.command);
        ASSERT_NE(p, nullptr) << c.command;
        EXPECT_EQ(p->ParamType(), c.kind) << c.command;
        EXPECT_EQ(p->DataType(), c.type) << c.command;
        EXPECT_EQ(p->EditType(), c.edit) << c.command;
        // Accepts either an identical variant or one of equal value, so a difference in how a
        // number is held is no failure.
        EXPECT_TRUE(p->ParamContent().Identical(c.content) || VarSameValue(p->ParamContent(), c.content)) << c.command;
        // Null is compared separately, because a property with no value must not pass for one with
        // an empty text or the other way round.
        EXPECT_EQ(p->ParamContent().IsNull(), c.content.IsNull()) << c.command;
    }
    EXPECT_EQ(Prop("Iptc4xmpCore:CountryCode")->ValidValues()->Count(), 0);
    EXPECT_EQ(Prop("dc:format")->ValidValues()->Count(), 0);
    EXPECT_EQ(Prop("Iptc4xmpCore:Scene")->ValidValues()->Count(), 24);
    // There are 24 values, so index 23 is the last one. Count and last value together show that
    // the list is complete at its end.
    EXPECT_EQ(Prop("Iptc4xmpCore:Scene")->ValidValues()->GetItem(23)->ParamContent(), Variant("012400"));
    EXPECT_EQ(Prop("exif:ColorSpace")->ValidValues()->GetItem(2)->ParamContent(), Variant(-32786));
    EXPECT_EQ(Prop("exif:ComponentsConfiguration")->ArrayContent()->GetDisplayText(), "4,5,6,0");
    // A valid value can be an array itself. This choice is the pair 2,1, while the property's own
    // default is 2,2.
    EXPECT_EQ(Prop("tiff:YCbCrSubSampling")->ValidValues()->GetItem(0)->ArrayContent()->GetDisplayText(), "2,1");
    EXPECT_EQ(Prop("tiff:YCbCrSubSampling")->ArrayContent()->GetDisplayText(), "2,2");
    // The default of 100 checked above sits in the property and not in its array, which starts
    // empty. The first value set therefore becomes the one item.
    EXPECT_EQ(Prop("exif:ISOSpeedRatings")->ArrayContent()->Count(), 0);
    EXPECT_EQ(Prop("xap:Identifier")->Qualifiers()->GetItem(0)->ParamCommand(), "xmpidq:Scheme");

    int languageAlternatives = 0;
    for (int i = 0; i < XMPSchemaCatalogue->Params->Count(); ++i) {
        const TMacroParams* props = XMPSchemaCatalogue->Params->GetItem(i)->SubParams();
        for (int j = 0; j < props->Count(); ++j) {
            const TMacroParam* p = props->GetItem(j);
            // Alternatives without a qualifier are passed over, as they have no language to check.
            // The total after the loops makes sure that the rest were really visited.
            if (p->ParamType() != ptAlternative || p->Qualifiers()->Count() == 0) continue;
            const TMacroParam* q = p->Qualifiers()->GetItem(0);
            EXPECT_EQ(q->ParamCommand(), "xml:lang");
            EXPECT_EQ(q->ParamContent(), Variant("x-default"));
            EXPECT_EQ(q->ValidValues()->Count(), 8);
            EXPECT_EQ(q->ValidValues()->GetItem(4)->ParamName(), "Frensh");
            ++languageAlternatives;
        }
    }
    EXPECT_EQ(languageAlternatives, 7);
}

TEST(XmpSchemaCatalogue, StructuresCarryTheirPrefixAndNamespace) {
    struct Case {
        const char* command;
        const char* id;
        const char* ns;
        const char* firstField;
        int fields;
    };
    // The rows with the prefix of their own schema are written within it. Those such as stRef and
    // stEvt bring a separate prefix and namespace, which are kept in the id and the content of the
    // parameter.
    const Case cases[] = {
        {"xapMM:DerivedFrom", "stRef", "http://ns.adobe.com/xap/1.0/sType/ResourceRef#", "stRef:instanceID", 9},
        {"xapMM:History", "stEvt", "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#", "stEvt:action", 5},
        {"xapMM:Versions", "stVer", "http://ns.adobe.com/xap/1.0/sType/Version#", "stVer:comments", 5},
        {"xapBJ:JobRef", "stJob", "http://ns.adobe.com/xap/1.0/sType/Job#", "stJob:name", 3},
        {"xapTPg:MaxPageSize", "stDim", "http://ns.adobe.com/xap/1.0/sType/Dimensions#", "stDim:w", 3},
        {"xap:Thumbnails", "xapGImg", "http://ns.adobe.com/xap/1.0/g/img/", "xapGImg:height", 4},
        {"exif:OECF", "exif", "", "exif:Columns", 4},
        {"exif:Flash", "exif", "", "exif:Fired", 5},
        {"exif:CFAPattern", "exif", "", "exif:Columns", 3},
        {"exif:DeviceSettingDescription", "exif", "", "exif:Columns", 3},
        {"Iptc4xmpCore:CreatorContactInfo", "Iptc4xmpCore", "", "Iptc4xmpCore:CiAdrCity", 8},
        {"lmx:TagStructure", "lmx", "", "lmx:ParentReference", 3},
    };
    for (const auto& c : cases) {
        const TMacroParam* p = Prop(c.command);
        ASSERT_NE(p, nullptr) << c.command;
        EXPECT_EQ(p->Id(), c.id) << c.command;
        EXPECT_EQ(p->ParamContent(), Variant(c.ns)) << c.command;
        EXPECT_EQ(p->DataType(), dtUnknown) << c.command;
        // A property may be a structure or an array whose items are structures. In both cases the
        // fields are held in its custom parameters, so the checks below fit either.
        EXPECT_EQ(p->ParamType() == ptStructure || p->ArrayElementParamType() == ptStructure, true) << c.command;
        ASSERT_EQ(p->CustomParams()->Count(), c.fields) << c.command;
        EXPECT_EQ(p->CustomParams()->GetItem(0)->ParamCommand(), c.firstField) << c.command;
    }
    const TMacroParam* flash = Prop("exif:Flash");
    std::string fields;
    for (int i = 0; i < flash->CustomParams()->Count(); ++i)
        fields += flash->CustomParams()->GetItem(i)->ParamName() + ";";
    // One joined text pins the names and their order. The order counts because the packet tests
    // reach Fired and Mode by index.
    EXPECT_EQ(fields, "Flash Fired?;Return;Mode;Flash Function Present?;Red Eye Mode supported?;");
    EXPECT_EQ(flash->CustomParams()->GetItem(1)->ValidValues()->Count(), 3);
    // A structure inside a structure: this field of stVer takes over the prefix and the five
    // fields of stEvt.
    const TMacroParam* event = Prop("stVer:event");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Id(), "stEvt");
    EXPECT_EQ(event->CustomParams()->Count(), 5);
    EXPECT_TRUE(Prop("stEvt:when")->ParamContent().IsNull());
    EXPECT_EQ(Prop("xapGImg:format")->ParamType(), ptConstant);
}

TEST(XmpSchemaCatalogue, SurvivesAModelFileRoundTrip) {
    // Taken before saving, so a save that altered the model in memory would show up as a
    // difference as well.
    const std::string before = Dump(*XMPSchemaCatalogue);
    testing::TempDir dir;
    const std::string file = dir.file("catalogue.zqxmpdef");
    XMPSchemaCatalogue->SaveModelToFile(file, false);
    // SaveModelToFile is judged by the modified flag, which is clear after a successful save. The
    // reason for a failure is in LastSaveError.
    ASSERT_FALSE(XMPSchemaCatalogue->Modified()) << XMPSchemaCatalogue->LastSaveError();
    auto* back = Construct<TMacroParamModel>(nullptr);
    back->LoadModelFromFile(file, false);
    EXPECT_EQ(Dump(*back), before);
    FreeObject(back);
}

TEST(XmpSchemaCatalogue, AFileReplacesTheBuiltRowsAndADamagedOneIsReported) {
    testing::SettingsSandbox sandbox;
    TRecordingMessageService recorder;
    // The recorder lives on the stack, so the previous service is remembered here and put back
    // before the test ends. Otherwise the global pointer would outlive its object.
    IMessageService* previous = GetMessageService();
    SetMessageService(&recorder);
    // The sandbox is where the search for a catalogue file must look, so a file on the developer's
    // machine has no influence.
    const std::string folder = sandbox.dir().file("Vendrix");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/default.zqxmpdef";

    auto* small = Construct<TMacroParamModel>(nullptr);
    small->SetModelName("Mine");
    // AddParam returns the new parameter, which lets the property be added straight below its
    // schema. One schema with one property cannot be mistaken for the built-in twelve.
    small->Params->AddParam("Only", "my", etDefault, dtString, "my", ptGroup, "http://example.com/my/")
        ->SubParams()
        ->AddParam("P", "my:P", etDefault, dtString, "my", ptVariable, "v");
    small->SaveModelToFile(file, false);
    EXPECT_EQ(FindSchemaCatalogueFile(), file);

    auto* model = Construct<TMacroParamModel>(nullptr);
    BuildSchemaCatalogue(*model, true);
    // The file replaces the built-in schemas and is not merged with them, so the model equals the
    // small one exactly.
    EXPECT_EQ(Dump(*model), Dump(*small));
    EXPECT_TRUE(recorder.Requests.empty());

    { std::ofstream(file, std::ios::binary | std::ios::trunc) << "TPF0\x0bgarbage"; }
    // Uses the model that still holds the file's contents. The result must be the full catalogue,
    // with nothing left of the earlier load.
    BuildSchemaCatalogue(*model, true);
    ASSERT_EQ(recorder.Requests.size(), 1u);
    // The message has to name the file, so the user can tell which one is damaged.
    EXPECT_NE(recorder.Requests[0].Text.find(file), std::string::npos);
    EXPECT_EQ(Dump(*model), Dump(*XMPSchemaCatalogue)) << "the catalogue is built in code instead";

    // With false the damaged file is not consulted. The count of 12 also shows that building again
    // replaces the rows; adding to them would give 24.
    BuildSchemaCatalogue(*model, false);
    EXPECT_EQ(model->Params->Count(), 12);
    SetMessageService(previous);
    FreeObject(model);
    FreeObject(small);
}

}  // namespace
}  // namespace vx
