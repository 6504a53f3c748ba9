/*
 * Tests the HTML template record and the default page texts it starts with. The record is checked
 * for its published properties, its defaults, the move of an old image size into the resize
 * settings and the pattern that follows the grid. A small model class holds a template collection,
 * so that a record can be saved to a file and loaded into a second model. The page texts are
 * joined and stripped of their template tags by Page, then parsed by xmllint, a check that is
 * skipped where the tool is not installed.
 */
#include "imaging/html_template.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/xom_model.h"
#include "imaging/captions.h"
#include "imaging/effect_objects.h"
#include "imaging/frame_design.h"
#include "imaging/settings_objects.h"
#include "metadata/owned_object.h"
#include "platform/persist/prop_variant.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/sysutils.h"
#include "testing/temp_dir.h"

namespace vx::testing {
namespace {

// The smallest model that can carry templates through a save and a load. Templates is null until
// AfterConstruction has run, so nothing may use it before then. The name given there and the one
// published in StaticClass are the same and should change together.
class TTemplateModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    TTemplateModel() : TXOMModel(nullptr) {}
    THTMLTemplates* Templates = nullptr;
    void AfterConstruction() override {
        // The base class finishes its own construction first, before the model is handed on as the
        // last argument for the collection.
        TXOMModel::AfterConstruction();
        CreateClassOnce(Templates, "Templates", 0, this);
    }
};

const TClassInfo& TTemplateModel::StaticClass() {
    // A function-local static registers the class on the first call; later calls return the same
    // class info, so the registration runs once.
    static const TClassInfo& info =
        TClassBuilder<TTemplateModel>("TTemplateModel", &TXOMModel::StaticClass())
            .Obj<THTMLTemplates>(
                "Templates", [](const TTemplateModel& m) { return m.Templates; }, nullptr, true)
            .Register();
    return info;
}

// Own() gives the properties registered by the class itself, in their order of registration. A
// property that is added, renamed or moved therefore has to change this list too.
TEST(HTMLTemplate, PublishesItsPropertiesInOrderWithTheirDefaults) {
    const std::vector<std::string> order = {"TemplateName",
                                            "TemplateHeader",
                                            "TemplateBody",
                                            "TemplateFooter",
                                            "TemplateBackColor",
                                            "TemplateCols",
                                            "TemplateRows",
                                            "ImageHeader",
                                            "ImageBody",
                                            "ImageFooter",
                                            "GalleryHeader",
                                            "GalleryBody",
                                            "GalleryFooter",
                                            "AlbumHeader",
                                            "AlbumBody",
                                            "AlbumFooter",
                                            "CSS",
                                            "ThumbSize",
                                            "ImageSize",
                                            "Format",
                                            "Interpolated",
                                            "Filter",
                                            "ResizeSettings",
                                            "Resources",
                                            "Inprint",
                                            "InprintLocation",
                                            "InprintOffsetX",
                                            "InprintOffsetY",
                                            "InprintWatermark",
                                            "ThumbBack",
                                            "FolderRes",
                                            "HTMLExtension",
                                            "HTMLBaseName",
                                            "PasseParToutColor",
                                            "PasseParToutWidth",
                                            "FrameDesign",
                                            "ThumbFrameDesign",
                                            "ImageCaption",
                                            "ImageCaptions",
                                            "SquareThumbs",
                                            "Thumb",
                                            "Pattern",
                                            "ColorScheme1",
                                            "ColorScheme2",
                                            "ColorScheme3",
                                            "ColorScheme4",
                                            "ColorScheme5",
                                            "PreBatchEffects",
                                            "BatchEffects",
                                            "PreScript",
                                            "PostScript"};
    std::vector<std::string> names;
    for (const TPropInfo* p : THTMLTemplate::StaticClass().Own()) names.push_back(p->name);
    EXPECT_EQ(names, order);

    auto t = MakeObject<THTMLTemplate>();
    // Values are compared in their text form: enumerations by name, booleans as True or False,
    // colours as decimal numbers with red in the low byte. So 8388608 is 0x800000, a dark blue,
    // 65535 is 0x00FFFF, yellow, and 255 is pure red.
    const std::pair<const char*, const char*> values[] = {{"TemplateBackColor", "4171775"},  // $003FA7FF
                                                          {"TemplateCols", "5"},
                                                          {"TemplateRows", "4"},
                                                          {"ThumbSize", "100"},
                                                          {"ImageSize", "0"},
                                                          {"Format", "ifBlackWhite"},
                                                          {"Interpolated", "False"},
                                                          {"Filter", "ifTriangle"},
                                                          {"InprintLocation", "olUpperLeft"},
                                                          {"InprintOffsetX", "10"},
                                                          {"InprintOffsetY", "5"},
                                                          {"HTMLExtension", ".htm"},
                                                          {"HTMLBaseName", "index"},
                                                          {"PasseParToutColor", "15793151"},  // $00F0FBFF
                                                          {"PasseParToutWidth", "0"},
                                                          {"SquareThumbs", "False"},
                                                          {"ColorScheme1", "8388608"},
                                                          {"ColorScheme2", "65535"},
                                                          {"ColorScheme3", "16777215"},
                                                          {"ColorScheme4", "0"},
                                                          {"ColorScheme5", "255"},
                                                          {"CSS", ""},
                                                          {"TemplateName", ""}};
    for (const auto& [name, value] : values) EXPECT_EQ(GetPropValue(*t, name).AsString(), value) << name;
    EXPECT_EQ(t->TemplateHeader, DefaultPageTexts().CollectionHeader);
    EXPECT_EQ(t->GalleryFooter, DefaultPageTexts().Footer);

    // ImageSize is 0 in a new record, so this call has nothing to move over and shows the settings
    // as the template set them up.
    TResizeSettings* rs = t->ResizeSettings();
    EXPECT_EQ(rs->Width, 480);
    EXPECT_EQ(rs->Height, 480);
    EXPECT_TRUE(rs->Proportional);
    EXPECT_EQ(rs->Format, ifTrueColor);
    EXPECT_EQ(rs->Filter, ifTriangle);
    EXPECT_FALSE(rs->Interpolated);
    EXPECT_DOUBLE_EQ(rs->Resolution, 96.0);  // its own defaults otherwise
    EXPECT_EQ(t->Resources->Name(), "HTML Resources");
    EXPECT_EQ(t->Resources->Count(), 0);
    EXPECT_EQ(t->FrameDesign->FrameName(), "Image Frame");
    EXPECT_EQ(t->FrameDesign->FramingStyle(), frAdditive);
    EXPECT_EQ(t->ThumbFrameDesign->FrameName(), "Thumb Frame");
    EXPECT_EQ(t->ThumbFrameDesign->FramingStyle(), frFit);
    EXPECT_NE(t->ImageCaption, nullptr);
    EXPECT_EQ(t->ImageCaptions->Count(), 0);
    EXPECT_EQ(t->BatchEffects->Count(), 0);
    // The thumbnail exists from the start. The assertion stops the test here, because the lines
    // below reach through the graphic.
    ASSERT_NE(t->Thumb->Graphic(), nullptr);
    EXPECT_EQ(t->Thumb->Width(), 200);
    EXPECT_EQ(t->Thumb->Height(), 145);
    EXPECT_EQ(t->Thumb->Graphic()->ImageFormat(), ifColor256);
    ASSERT_NE(t->Pattern->Graphic(), nullptr);
    // The pattern has one pixel for each cell of the grid, so its 5 by 4 pixels match the defaults
    // of TemplateCols and TemplateRows. Pixel (4, 3) is the last one.
    EXPECT_EQ(t->Pattern->Width(), 5);
    EXPECT_EQ(t->Pattern->Height(), 4);
    EXPECT_EQ(t->Pattern->Graphic()->PixelColor(4, 3), 0x3F97FFu);  // $00FF973F, red in the low byte
}

// A nonzero ImageSize marks a record in the older form. The first call of ResizeSettings copies
// 800 into both width and height, takes over Format, Filter and Interpolated, and sets ImageSize
// to 0. That zero is what keeps a later call from doing it again.
TEST(HTMLTemplate, AnOlderImageSizeMovesIntoTheResizeSettingsOnce) {
    auto t = MakeObject<THTMLTemplate>();
    t->ImageSize = 800;
    t->Format = ifGray256;
    t->Filter = ifBell;
    t->Interpolated = true;
    TResizeSettings* rs = t->ResizeSettings();
    EXPECT_EQ(rs->Width, 800);
    EXPECT_EQ(rs->Height, 800);
    EXPECT_EQ(rs->Format, ifGray256);
    EXPECT_EQ(rs->Filter, ifBell);
    EXPECT_TRUE(rs->Interpolated);
    EXPECT_EQ(t->ImageSize, 0);
    // From here on the settings stand on their own: the new width of 1024 survives the next call,
    // and changing the template's Format no longer reaches them. A second move would bring back
    // 800 and overwrite the user's edit.
    rs->Width = 1024;
    t->Format = ifColor16;
    EXPECT_EQ(t->ResizeSettings()->Width, 1024);  // ImageSize 0: returned as it is
    EXPECT_EQ(t->ResizeSettings()->Format, ifGray256);
}

TEST(HTMLTemplate, TheGridSettersSizeThePatternWithinItsCap) {
    auto t = MakeObject<THTMLTemplate>();
    // Each setter resizes the pattern at once, so the two calls leave it 7 wide and 3 high.
    t->SetTemplateCols(7);
    t->SetTemplateRows(3);
    EXPECT_EQ(t->Pattern->Width(), 7);
    EXPECT_EQ(t->Pattern->Height(), 3);
    t->SetTemplateCols(2000000000);  // a damaged record keeps its value, not gigabytes of pattern
    t->SetTemplateRows(-5);
    // The properties return what was set, even when it is out of range; only the pattern is
    // limited. Its width stops at kMaxPatternSide, and a negative row count gives it a height of
    // 0.
    EXPECT_EQ(t->TemplateCols(), 2000000000);
    EXPECT_EQ(t->TemplateRows(), -5);
    EXPECT_LE(t->Pattern->Width(), kMaxPatternSide);
    EXPECT_EQ(t->Pattern->Height(), 0);
}

TEST(HTMLTemplate, AModelFileKeepsTheRecord) {
    TempDir dir;
    auto m = MakeObject<TTemplateModel>();
    // The changes cover different kinds of property: plain strings and numbers, an enumeration, a
    // list of lines, owned objects and an element of an owned collection. Every value set here is
    // looked at again after loading.
    THTMLTemplate* t = m->Templates->AddObject();
    t->TemplateName = "Blue";
    t->CSS = "body { color: blue }";
    t->SetTemplateCols(6);
    t->ThumbSize = 150;
    t->InprintLocation = olLowerRight;
    t->PostScript = {"line one", "line two"};
    t->ResizeSettings()->Width = 1600;
    t->FrameDesign->SetFrameName("Wide");
    t->BatchEffects->AddObject()->SetEffect(efSharpen);
    // Both file forms must give the same record. The flag has to be the same for saving and
    // loading.
    for (bool compressed : {false, true}) {
        const std::string file = dir.file(compressed ? "t.z" : "t.bin");
        m->SaveModelToFile(file, compressed);
        // Modified() turning false is the sign that the save worked; otherwise LastSaveError holds
        // the reason. Loading makes no sense after a failed save, so the test ends here.
        ASSERT_FALSE(m->Modified()) << m->LastSaveError();
        auto back = MakeObject<TTemplateModel>();
        back->LoadModelFromFile(file, compressed);
        ASSERT_EQ(back->Templates->Count(), 1);
        THTMLTemplate* b = back->Templates->GetItem(0);
        EXPECT_EQ(b->TemplateName, "Blue");
        EXPECT_EQ(b->CSS, "body { color: blue }");
        EXPECT_EQ(b->TemplateCols(), 6);
        // The loaded pattern has to agree with the loaded column count, 6, and not with the
        // default of 5.
        EXPECT_EQ(b->Pattern->Width(), 6);
        EXPECT_EQ(b->ThumbSize, 150);
        EXPECT_EQ(b->InprintLocation, olLowerRight);
        EXPECT_EQ(b->PostScript, (std::vector<std::string>{"line one", "line two"}));
        EXPECT_EQ(b->ResizeSettings()->Width, 1600);
        EXPECT_EQ(b->FrameDesign->FrameName(), "Wide");
        ASSERT_EQ(b->BatchEffects->Count(), 1);
        EXPECT_EQ(b->BatchEffects->GetItem(0)->Effect(), efSharpen);
        // Properties that were left alone come back with their defaults.
        EXPECT_EQ(b->AlbumHeader, DefaultPageTexts().AlbumHeader);
        EXPECT_EQ(b->Thumb->Width(), 200);
    }
}

// Header, one entry and footer of each page, the tags filled as a page would have them.
std::string Page(const std::string& header, const std::string& body, const std::string& footer) {
    // Each part is a comma text whose elements are the lines of the page. An empty part would
    // leave a gap that xmllint might accept, so each must give at least one line.
    std::string html;
    for (const std::string* part : {&header, &body, &footer}) {
        TStringList lines;
        lines.SetCommaText(*part);
        EXPECT_GT(lines.Count(), 0);
        for (std::string line : lines.Strings()) {
            // The test needs a percent sign, no "<" after it and no space in the whole line.
            // "%NextPageExists" alone is dropped, while a line with text around its tags goes on
            // to the replacements below.
            if (line.size() > 1 && line[0] == '%' && line[1] != '<' && line.find(' ') == std::string::npos)
                continue;  // a line holding only a pair tag
            // A percent sign directly before markup is removed, so "%<td>" becomes "<td>".
            if (line.rfind("%<", 0) == 0) line.erase(0, 1);
            // This has to come before the general replacement. Otherwise "%NextPageExists" would
            // turn into "xNextPageExists" and stay in the page as text. Only the tags go; what
            // stands between them is kept.
            for (const char* tag :
                 {"%PreviousPageExists", "%/PreviousPageExists", "%NextPageExists", "%/NextPageExists"})
                line = StringReplace(line, tag, "", rfReplaceAll);
            line = StringReplace(line, "%", "x", rfReplaceAll);  // every other tag gets a value
            html += line + "\n";
        }
    }
    return html;
}

TEST(HTMLTemplate, EachDefaultPageIsValidHtml) {
    int status = 0;
    // The shell's exit status tells whether the program can be found. The skip also leaves the
    // test, so nothing below runs without it.
    RunCommand("command -v xmllint >/dev/null", &status);
    if (status != 0) GTEST_SKIP() << "xmllint is not installed";
    const TDefaultPageTexts& d = DefaultPageTexts();
    const std::pair<const char*, std::string> pages[] = {
        {"album", Page(d.AlbumHeader, d.AlbumBody, d.Footer)},
        {"gallery", Page(d.GalleryHeader, d.GalleryBody, d.Footer)},
        {"collection", Page(d.CollectionHeader, d.CollectionBody, d.Footer)},
        {"image", Page(d.ImageHeader, d.ImageBody, d.ImageFooter)},
    };
    TempDir dir;
    for (const auto& [name, html] : pages) {
        const std::string file = dir.file(std::string(name) + ".htm");
        // The temporary stream is destroyed at the end of the statement, which closes the file
        // before xmllint opens it.
        std::ofstream(file) << html;
        // xmllint reports on the error stream, so that is merged into the captured text. With
        // --noout it prints nothing for a page it accepts, and even a warning fails the check.
        const std::string out = RunCommand("xmllint --html --noout '" + file + "' 2>&1", &status);
        EXPECT_EQ(out, "") << name << ":\n" << html;
        EXPECT_EQ(status, 0);
    }
    // Page removes these tags, so the parse cannot notice a wrong pairing. The brackets must lie
    // inside each pair, so that they vanish together with a link that has no page.
    EXPECT_NE(d.Footer.find("]&nbsp;&nbsp;%/PreviousPageExists %NextPageExists[ "), std::string::npos);
    EXPECT_NE(d.Footer.find("next page</a> ]%/NextPageExists"), std::string::npos);
}

}  // namespace
}  // namespace vx::testing
