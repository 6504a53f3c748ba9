// The JPEG picture class's unit start-up: its registration as the picture class of JPEG files.
#include <gtest/gtest.h>

#include "imaging/jpeg_image.h"
#include "platform/codecs/format_table.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {
namespace {

TEST(JpegImageUnit, StartUpRegistersThePictureClassForJpgAndJpeg) {
    RegisterBuiltinGraphicFormats();
    const std::string mask = GraphicFileMask();
    InitJpegImage();
    for (const char* name : {"a.jpg", "b.JPEG", "/x/c.Jpg"}) {
        SCOPED_TRACE(name);
        auto picture = CreatePictureForFile(name);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->ClassName(), "TJPEGImage");
        EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.get()), nullptr);
        EXPECT_EQ(FindGraphicFormat(ExtensionOf(name))->Description, "JPEG Image File");
        // The container class of the entry is still there for those who need pixels.
        auto container = CreateGraphicForFile(name);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->ClassName(), "TJpegGraphic");
        EXPECT_TRUE(IsSupportedImageFile(name));
    }
    EXPECT_NE(CreatePictureForFile("d.jpe")->ClassName(), "TJPEGImage");
    EXPECT_EQ(GraphicFileMask(), mask);  // same entries, same order

    DoneJpegImage();
    EXPECT_EQ(CreatePictureForFile("a.jpg")->ClassName(), "TJpegGraphic");
    EXPECT_TRUE(IsSupportedImageFile("a.jpg"));
}

}  // namespace
}  // namespace vx
