// The picture-format registry: order, case-insensitive lookup, masks, filters, load-only formats, sniffing.
#include "platform/graphics/graphic_registry.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Its stream form is two bytes, a marker 'F' and a width, so a test can tell from the width that
// this loader ran.
class TFakeGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TFakeGraphic"; }
    void LoadFromStream(TStream& s) override {
        uint8_t w = 0;
        // Reads past the marker unchecked; the second read overwrites it with the width, so 'F', 7
        // gives a picture of 7 x 1.
        s.ReadBuffer(&w, 1);
        s.ReadBuffer(&w, 1);
        NewImage(w, 1, ifTrueColor);
    }
    static bool Sniff(TStream& s) {
        uint8_t m = 0;
        // An empty stream yields false. The byte stays consumed, so the caller has to go back
        // before it loads the picture.
        return s.Read(&m, 1) == 1 && m == 'F';
    }
};

// The registry is global state, so each test starts from a reset one and leaves none of these
// entries behind. The four spellings, with star, dot, bare and upper case, must all end up as the
// same kind of key.
class GraphicRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphicRegistry();
        RegisterGraphicFormat("*.jpg", "JPEG Image File", NewGraphic<TDibGraphic>);
        RegisterGraphicFormat(".jpeg", "JPEG Image File", NewGraphic<TDibGraphic>);
        RegisterGraphicFormat("fak", "Fake file", NewGraphic<TFakeGraphic>, false, TFakeGraphic::Sniff);
        RegisterGraphicFormat("RLE", "Run-length bitmap", NewGraphic<TDibGraphic>, true);
    }
    void TearDown() override { ResetGraphicRegistry(); }
};

TEST_F(GraphicRegistry, KeepsOrderAndIgnoresSecondRegistrations) {
    EXPECT_FALSE(RegisterGraphicFormat("JPG", "Other", NewGraphic<TFakeGraphic>));
    const auto formats = GraphicFormats();
    ASSERT_EQ(formats.size(), 4u);
    EXPECT_EQ(formats[0].Extension, "JPG");
    EXPECT_EQ(formats[1].Extension, "JPEG");
    EXPECT_EQ(formats[0].Description, "JPEG Image File");
    EXPECT_EQ(GraphicFileMask(), "*.jpg;*.jpeg;*.fak;*.rle");
    EXPECT_EQ(GraphicExtensionList(), (std::vector<std::string>{".JPG", ".JPEG", ".FAK", ".RLE"}));
    // Entries with the same description share one group, so both JPEG extensions appear together.
    // Groups are parted by ;; and each mask is given in lower and upper case.
    EXPECT_EQ(GraphicFilter(),
              "All pictures (*.jpg *.JPG *.jpeg *.JPEG *.fak *.FAK *.rle *.RLE);;"
              "JPEG Image File (*.jpg *.JPG *.jpeg *.JPEG);;Fake file (*.fak *.FAK);;"
              "Run-length bitmap (*.rle *.RLE)");
    UnregisterGraphicFormat("jpeg");
    EXPECT_FALSE(IsGraphicFormatRegistered("*.JPEG"));
}

TEST_F(GraphicRegistry, LooksUpByUpperCasedExtension) {
    // writable is false only for load-only extensions: an unknown one, or none at all, counts as
    // writable though it is not supported. The dot in /dir.jpg/noext belongs to the directory and
    // gives no extension.
    const struct {
        const char* name;
        bool supported, writable;
    } cases[] = {
        {"/photos/a.JpG", true, true}, {"b.fak", true, true},  {"c.rle", true, false},          {"d.RLE", true, false},
        {"e.psd", false, false},       {"f.xyz", false, true}, {"/dir.jpg/noext", false, true}, {"g.", false, true},
    };
    AddLoadOnlyExtension(".PSD");  // load-only without a registered class
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSupportedImageFile(c.name), c.supported);
        EXPECT_EQ(IsWritableImageFormat(c.name), c.writable);
    }
    auto g = CreateGraphicForFile("x.FAK");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ClassName(), "TFakeGraphic");
    EXPECT_EQ(CreateGraphicForFile("x.none"), nullptr);
}

// A picture class that is not a pixel container, as the image library's JPEG class is.
class TFakePicture : public TGraphic {
public:
    std::string ClassName() const override { return "TFakePicture"; }
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    bool Empty() const override { return true; }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) override {}
};

// An entry has room for two classes. CreatePictureForFile takes the picture class and falls back
// to the container class, as for jpeg; CreateGraphicForFile does not fall back the other way, so
// pcd gives null.
TEST_F(GraphicRegistry, EntriesMayCarryAPictureClassBesideTheContainerClass) {
    const std::string mask = GraphicFileMask();
    RegisterPictureClass("jpg", "JPEG Image File", NewPicture<TFakePicture>);
    RegisterPictureClass("PCD", "Photo CD", NewPicture<TFakePicture>);  // no entry yet: appended
    // jpg already had an entry, so only pcd lengthens the mask.
    EXPECT_EQ(GraphicFileMask(), mask + ";*.pcd");
    EXPECT_EQ(GraphicFormats().size(), 5u);
    const struct {
        const char* name;
        const char* picture;    // CreatePictureForFile
        const char* container;  // CreateGraphicForFile ("" for none)
    } cases[] = {
        {"a.JPG", "TFakePicture", "TDibGraphic"},
        {"b.jpeg", "TDibGraphic", "TDibGraphic"},
        {"c.pcd", "TFakePicture", ""},
        {"d.fak", "TFakeGraphic", "TFakeGraphic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsSupportedImageFile(c.name));
        auto picture = CreatePictureForFile(c.name);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->ClassName(), c.picture);
        auto container = CreateGraphicForFile(c.name);
        EXPECT_EQ(container ? container->ClassName() : "", c.container);
    }
    EXPECT_EQ(CreatePictureForFile("e.none"), nullptr);

    UnregisterPictureClass("*.jpg");  // the container class stays
    UnregisterPictureClass("pcd");    // nothing else: the entry goes
    EXPECT_EQ(CreatePictureForFile("a.jpg")->ClassName(), "TDibGraphic");
    EXPECT_FALSE(IsSupportedImageFile("c.pcd"));
    EXPECT_EQ(GraphicFileMask(), mask);
}

// In this fixture only the fak entry has a sniffer, so the width of 7 shows that the plain
// container took its picture from TFakeGraphic's loader.
TEST_F(GraphicRegistry, PlainContainerLoadsWhatASnifferRecognises) {
    TMemoryStream s(std::vector<uint8_t>{'F', 7});
    TDibGraphic g;
    g.LoadFromStream(s);
    EXPECT_EQ(g.Width(), 7);
    TMemoryStream unknown(std::vector<uint8_t>{'Q', 7});
    EXPECT_THROW(g.LoadFromStream(unknown), EEnvisionError);
    // Sniffing reads a byte, so the position has to be put back when no format matches; the
    // picture loaded before also survives.
    EXPECT_EQ(unknown.Position(), 0);
    EXPECT_EQ(g.Width(), 7);
}

}  // namespace
}  // namespace vx
