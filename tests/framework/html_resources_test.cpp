/*
 * Tests resources kept in a model: their raw bytes, preview pictures and files written to a
 * folder. A small model class with a single resource collection is registered here, so that saving
 * and loading run through the real object streaming. The tests fill resources, save the model to a
 * memory stream, load it into a second model and compare. The preview test also needs the graphic
 * formats and the shared bitmaps set up before a picture is loaded, and releases the shared
 * bitmaps at its end.
 */
#include "framework/html_resources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/public_unit.h"
#include "om_fixture.h"
#include "platform/codecs/bmp_graphic.h"
#include "platform/codecs/format_table.h"
#include "platform/codecs/gif_graphic.h"
#include "testing/settings_sandbox.h"
#include "testing/temp_dir.h"

namespace vx::testing {
namespace {

class TResourceModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    TResourceModel() : TXOMModel(nullptr) {}
    THTMLResources* Resources = nullptr;
    // The collection is created here, after the base class has finished its own setup, and is
    // passed the model as its last argument. A test can therefore use Resources as soon as
    // Construct returns.
    void AfterConstruction() override {
        TXOMModel::AfterConstruction();
        CreateClassOnce(Resources, "Resources", 0, this);
    }
};

// The static reference makes registration happen once, on the first call. The lambda gives the
// streaming code access to the collection under the name "Resources", which is how the saved items
// find their way back on loading.
const TClassInfo& TResourceModel::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TResourceModel>("TResourceModel", &TXOMModel::StaticClass())
            .Obj<THTMLResources>(
                "Resources", [](const TResourceModel& m) { return m.Resources; }, nullptr, true)
            .Register();
    return info;
}

TEST(HTMLResource, ModelFileKeepsTheBytesExactlyAlsoWhenEmpty) {
    Owned<TResourceModel> m(Construct<TResourceModel>());
    THTMLResource* style = m->Resources->AddObject();
    style->SetResourceName("style");
    style->SetExtension(".css");
    // Zero bytes, 255 and braces would be damaged by code that treats the data as text or stops at
    // the first zero.
    const std::vector<uint8_t> bytes{0, 1, 255, '{', 0, '}'};
    style->ResourceData().WriteBytes(bytes);
    THTMLResource* empty = m->Resources->AddObject();
    empty->SetResourceName("empty");
    EXPECT_EQ(empty->DisplayHeight(), 21);

    for (bool compressed : {false, true}) {
        TMemoryStream file;
        m->SaveModelToStream(file, compressed);
        // The property name can be searched for only in the plain form, since compression hides
        // it. Two hits are needed, one for each resource.
        if (!compressed) {
            std::string raw(file.Bytes().begin(), file.Bytes().end());
            size_t first = raw.find("ResourceData");
            ASSERT_NE(first, std::string::npos);
            EXPECT_NE(raw.find("ResourceData", first + 1), std::string::npos);  // written for the empty one too
        }
        Owned<TResourceModel> back(Construct<TResourceModel>());
        back->LoadModelFromStream(file, compressed);
        ASSERT_EQ(back->Resources->Count(), 2);
        EXPECT_EQ(back->Resources->GetItem(0)->ResourceData().Bytes(), bytes);
        // An empty resource must come back as present with size 0, not be dropped from the
        // collection.
        EXPECT_EQ(back->Resources->GetItem(1)->ResourceData().Size(), 0);
        EXPECT_EQ(back->Resources->GetItem(0)->Extension(), ".css");
    }
    EXPECT_EQ(m->Resources->FindByName("STYLE"), style);
    EXPECT_EQ(m->Resources->FindByName("nothing"), nullptr);

    // The target class is created with a null last argument, so copying the data must work outside
    // a resource model too.
    Owned<TXOMClass> copies(Construct<TXOMClass>(THTMLResource::StaticClass(), "c", 0, nullptr));
    auto* copy = static_cast<THTMLResource*>(style->CopyTo(copies.get()));
    EXPECT_EQ(copy->ResourceData().Bytes(), bytes);
}

// Hands one binary property's bytes to the reader a class defines for it.
struct FeedFiler : TFiler {
    std::vector<uint8_t> bytes;
    // The property name, the writer and the flag are ignored, so whichever reader a class defines
    // receives the prepared bytes. This allows streams to be tested that the writer itself doesn't
    // produce.
    void DefineBinaryProperty(const std::string&, const Reader& read, const Writer&, bool) override {
        TReadOnlyMemoryStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
        read(in);
    }
};

TEST(HTMLResource, APreviewBitmapIsStoredAsThePlatformStoresABitmap) {
    Owned<TResourceModel> m(Construct<TResourceModel>());
    THTMLResource* r = m->Resources->AddObject();
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(3, 2);
    r->Picture()->SetGraphic(std::move(bitmap));
    {
        // A resource showing its placeholder bitmap saves (the bitmap once made the whole save fail).
        TempDir dir;
        THTMLResource* css = m->Resources->AddObject();
        css->SetExtension(".css");
        css->LoadPicture(css->Picture());
        // Setting the flag first gives the check below its meaning: saving to a file clears it on
        // success, and on failure leaves it set and keeps the message in LastSaveError.
        m->SetModified(true);
        m->SaveModelToFile(dir.file("m.bin"), false);
        EXPECT_FALSE(m->Modified()) << m->LastSaveError();
        // Removing the second resource leaves the 3 by 2 bitmap as the only picture in the stream
        // examined below.
        FreeObject(css);
    }
    TMemoryStream file;
    m->SaveModelToStream(file, false);
    const std::vector<uint8_t>& raw = file.Bytes();
    const std::string name = "Picture.Data";
    auto at = std::search(raw.begin(), raw.end(), name.begin(), name.end());
    ASSERT_NE(at, raw.end());
    // vaBinary, its length, the class name as a ShortString, the bitmap's size, then the bitmap file.
    std::vector<uint8_t> head(at + static_cast<long>(name.size()), at + static_cast<long>(name.size()) + 19);
    // Both numbers are stored with the lowest byte first and are put together by hand, so the
    // check doesn't depend on the machine's byte order.
    uint32_t length = head[1] | head[2] << 8 | head[3] << 16 | uint32_t{head[4]} << 24;
    uint32_t size = head[13] | head[14] << 8 | head[15] << 16 | uint32_t{head[16]} << 24;
    EXPECT_EQ(head[0], 10);
    EXPECT_EQ(std::string(head.begin() + 5, head.begin() + 13), "\x07TBitmap");
    // The outer length also covers the 8 bytes of class name and the 4 bytes of size, hence the
    // difference of 12.
    EXPECT_EQ(size, length - 12);
    EXPECT_EQ(head[17], 'B');
    EXPECT_EQ(head[18], 'M');
    Owned<TResourceModel> back(Construct<TResourceModel>());
    back->LoadModelFromStream(file, false);
    EXPECT_EQ(back->Resources->GetItem(0)->Picture()->Width(), 3);

    // Bitmap data without the size in front is read as well.
    TMemoryStream bmp;
    TBitmapGraphic bmpFile;
    bmpFile.Assign(*r->Picture()->Graphic());
    bmpFile.SaveToStream(bmp);
    TMemoryStream data;
    // The escape ends before "T", which is no hexadecimal digit, so the literal holds the length
    // byte 7 and seven letters: 8 bytes, without the terminating zero.
    data.WriteBuffer("\x07TBitmap", 8);
    data.WriteBytes(bmp.Bytes());
    FeedFiler filer;
    filer.bytes = data.Bytes();
    TPicture bare;
    bare.DefineProperties(filer);
    EXPECT_EQ(bare.Height(), 2);
}

TEST(HTMLResource, SaveToFolderCreatesTheFolderAndRefusesPathNames) {
    TempDir dir;
    Owned<TResourceModel> m(Construct<TResourceModel>());
    THTMLResource* r = m->Resources->AddObject();
    r->SetResourceName("style");
    r->SetExtension(".css");
    r->ResourceData().WriteBytes({'a', 'b'});
    std::string written;
    // Neither "out" nor "sub" exists yet, so both levels have to be created. The file name is
    // prefix, resource name and extension joined.
    r->SaveToFolder(dir.file("out/sub"), "res_", written);
    EXPECT_EQ(written, dir.file("out/sub") + "/res_style.css");
    EXPECT_EQ(ReadFileBytes(written), (std::vector<uint8_t>{'a', 'b'}));
    for (const char* bad : {"../escape", "a/b", ".."}) {
        r->SetResourceName(bad);
        // The extension is emptied so that ".." stays a path to the parent folder; with ".css"
        // added it would be an ordinary file name.
        r->SetExtension("");
        EXPECT_THROW(r->SaveToFolder(dir.file("out"), "", written), Exception) << bad;
        // The output argument held the earlier path when the loop began, so a refused save must
        // clear it rather than leave a stale name behind.
        EXPECT_EQ(written, "");
    }
}

TEST(HTMLResource, PreviewsByExtension) {
    SettingsSandbox sandbox;
    RegisterBuiltinGraphicFormats();
    // The placeholder is read through PublicBitmap, so the shared bitmaps have to exist before the
    // first preview and until the last comparison, after which DonePublic is called.
    InitPublic();
    Owned<TResourceModel> m(Construct<TResourceModel>());
    THTMLResource* r = m->Resources->AddObject();
    TPicture picture;

    r->SetExtension(".css");
    r->LoadPicture(&picture);
    EXPECT_EQ(picture.Width(), 32);  // no data: a blank bitmap
    // Data of a type that can't be drawn gives the placeholder, unlike the resource without data
    // just before, which gave a blank bitmap.
    r->ResourceData().WriteBytes({'b', 'o', 'd', 'y'});
    r->LoadPicture(&picture);
    ASSERT_NE(PublicBitmap("RESOURCEFILE"), nullptr);
    EXPECT_EQ(picture.Width(), PublicBitmap("RESOURCEFILE")->Width());

    // A single-frame GIF shows itself; damaged data shows the placeholder.
    TGifGraphic gif;
    gif.NewImage(5, 3, ifTrueColor);
    TMemoryStream gifBytes;
    gif.SaveToStream(gifBytes);
    r->SetExtension(".gif");
    // Cleared before each new content, so that bytes of the previous one don't remain in front of
    // or behind it.
    r->ResourceData().Clear();
    r->ResourceData().WriteBytes(gifBytes.Bytes());
    r->LoadPicture(&picture);
    EXPECT_EQ(picture.Width(), 5);
    r->ResourceData().Clear();
    // Four bytes are only the start of a GIF signature, so decoding fails and the placeholder has
    // to replace the 5-pixel picture loaded before.
    r->ResourceData().WriteBytes({'G', 'I', 'F', '8'});
    r->LoadPicture(&picture);
    EXPECT_EQ(picture.Width(), PublicBitmap("RESOURCEFILE")->Width());

    if (HaveProgram("convert")) {
        TempDir dir;
        const std::string file = dir.file("anim.gif");
        int status = -1;
        // Two 4 by 4 frames make an animation. The tool is optional: if it is absent or reports an
        // error, this part is passed over without failing the test.
        RunCommand("convert -size 4x4 xc:red xc:blue -loop 0 " + file + " 2>&1", &status);
        if (status == 0) {
            r->ResourceData().Clear();
            r->ResourceData().WriteBytes(ReadFileBytes(file));
            r->LoadPicture(&picture);
            EXPECT_EQ(picture.Width(), PublicBitmap("RESOURCEFILE")->Width());  // animated: not previewed
        }
    }
    DonePublic();
}

}  // namespace
}  // namespace vx::testing
