// exiftool and exiv2 judge the TIFF blocks we write: the same values as the source, no new warnings.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "jpeg_wrap.h"
#include "meta_test_util.h"
#include "metadata/tif.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using vx::testing::HaveProgram;
using vx::testing::Lines;
using vx::testing::RunCommand;
using vx::testing::TempDir;

// Lines of `exiftool -EXIF:all` without the ones that name positions in the file.
std::set<std::string> ExifValues(const std::string& file) {
    std::set<std::string> out;
    for (const auto& l : Lines(RunCommand("exiftool -a -s -G1 -n -EXIF:all '" + file + "'")))
        if (l.find("ThumbnailOffset") == std::string::npos) out.insert(l);
    return out;
}

// Each tag gives one line, and the dropped ones hold directory or thumbnail offsets, which move
// when the block is laid out anew. The space that ends the last pattern keeps
// JPEGInterchangeFormatLength in the set, so a changed thumbnail size still shows.
std::set<std::string> Exiv2Values(const std::string& file) {
    std::set<std::string> out;
    for (const auto& l : Lines(RunCommand("exiv2 -pa '" + file + "' 2>&1"))) {
        bool pointer = l.find("Exif.Image.ExifTag") == 0 || l.find("Exif.Image.GPSTag") == 0 ||
                       l.find("Exif.Photo.InteroperabilityTag") == 0 ||
                       l.find("Exif.Thumbnail.JPEGInterchangeFormat ") == 0;
        if (!pointer) out.insert(l);
    }
    return out;
}

// Returns the output, so it can only use EXPECT, not ASSERT: a failed command is recorded and the
// test goes on.
std::string Shell(const std::string& cmd) {
    int status = 0;
    std::string out = RunCommand(cmd + " 2>&1", &status);
    EXPECT_EQ(status, 0) << cmd << "\n" << out;
    return out;
}

// The parameter is the byte order of the source block. The test writes both orders for each, so
// reading and writing are paired in four ways.
class TiffJudges : public ::testing::TestWithParam<const char*> {};

TEST_P(TiffJudges, WrittenBlockReadsTheSameWithoutNewWarnings) {
    if (!HaveProgram("exiftool") || !HaveProgram("exiv2") || !HaveProgram("convert")) GTEST_SKIP();
    TempDir dir;
    const std::string src = dir.file("src.jpg"), thumb = dir.file("thumb.jpg");
    Shell("convert -size 64x48 xc:red '" + src + "' && convert -size 16x12 xc:blue '" + thumb + "'");
    // The tags are spread over the main, Exif, GPS, interoperability and thumbnail directories, so
    // the pointers between them have to be rebuilt too.
    Shell(std::string("exiftool -q -overwrite_original -ExifByteOrder=") + GetParam() +
          " -Make=Canon '-Model=Canon EOS 10D' -ExposureTime=1/250 -FNumber=2.8 -ISO=100"
          " '-DateTimeOriginal=2024:05:06 07:08:09' -GPSLatitude=48.85 -GPSLatitudeRef=N -GPSLongitude=2.35"
          " -GPSLongitudeRef=E -UserComment=hello -Artist=Me -InteropIndex=R98 -ExifImageWidth=64"
          " -ExifImageHeight=48 -BitsPerSample='8 8 8' '-ThumbnailImage<=" +
          thumb + "' '" + src + "'");
    const auto source = ReadFileBytes(src);
    const auto block = vx::testing::ExifTiffBlock(source);
    ASSERT_FALSE(block.empty());

    TTif doc;
    TReadOnlyMemoryStream in(block.data(), static_cast<int64_t>(block.size()));
    doc.LoadFromTiffStream(in, 0, true, false);
    ASSERT_GT(doc.IFDs.Count(), 1);
    EXPECT_FALSE(doc.GpsIFD.Empty());
    EXPECT_FALSE(doc.IFDs[1].Thumbnail.empty());

    const auto srcWarnings = Lines(RunCommand("exiftool -validate -warning -a '" + src + "'"), "Warning");
    const auto srcValues = ExifValues(src);
    const auto srcExiv2 = Exiv2Values(src);
    // Two empty sets would compare equal below, so these floors catch a tool that printed next to
    // nothing.
    ASSERT_GT(srcValues.size(), 25u);
    ASSERT_GT(srcExiv2.size(), 25u);
    // The same loaded document is saved twice, so the second round also shows that the first save
    // did not change its values.
    for (TTifByteOrder order : {tboIntel, tboMotorola}) {
        SCOPED_TRACE(order == tboIntel ? "written II" : "written MM");
        TMemoryStream out;
        doc.SaveToTiffStream(out, order, true);
        const std::string dst = dir.file(order == tboIntel ? "ii.jpg" : "mm.jpg");
        WriteFileAtomic(dst, vx::testing::WithExifTiffBlock(source, out.Bytes()));
        // The check runs one way: a warning the source already had may disappear, but none may be
        // added.
        for (const auto& w : Lines(RunCommand("exiftool -validate -warning -a '" + dst + "'"), "Warning"))
            EXPECT_TRUE(srcWarnings.count(w)) << "new warning: " << w;
        EXPECT_EQ(ExifValues(dst), srcValues);
        EXPECT_EQ(Exiv2Values(dst), srcExiv2);
        int status = 0;
        std::string structure = RunCommand("exiv2 -pS '" + dst + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << structure;
        // Without its first letter the pattern matches both "Error" and "error".
        EXPECT_EQ(structure.find("rror"), std::string::npos) << structure;
        EXPECT_EQ(structure.find("arning"), std::string::npos) << structure;
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, TiffJudges, ::testing::Values("II", "MM"));

}  // namespace
}  // namespace vx
