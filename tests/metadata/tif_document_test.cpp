// The metadata document over real files made by exiftool and ImageMagick, and its queries.
#include <gtest/gtest.h>

#include <filesystem>

#include "jpeg_wrap.h"
#include "meta_test_util.h"
#include "metadata/tif.h"
#include "testing/temp_dir.h"
#include "tiff_builder.h"

namespace vx {
namespace {

using vx::testing::HaveProgram;
using vx::testing::RunCommand;
using vx::testing::TDir;
using vx::testing::TempDir;
using vx::testing::TiffBytes;

using vx::testing::Exiftool;
using vx::testing::FakeIcc;
using vx::testing::HaveJudges;
using vx::testing::Sh;
using vx::testing::ToolPath;

// The parameter is the Exif byte-order mark, handed to exiftool when the test photo is written.
class JpegDocument : public ::testing::TestWithParam<const char*> {};

TEST_P(JpegDocument, ReadsWhatExiftoolWrote) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string file = dir.file("photo.jpg"), thumb = dir.file("t.jpg"), icc = dir.file("p.icc");
    // A JPEG segment holds less than 64 KB, so a profile of 100000 bytes has to be split over APP2
    // segments and joined again on reading.
    WriteFileAtomic(icc, FakeIcc(100000));
    Sh("convert -size 64x48 xc:red '" + file + "' && convert -size 16x12 xc:blue '" + thumb + "'");
    // For exiftool, a # after a tag name sets the raw number instead of its printed form, and <=
    // takes the value from a file.
    Sh(std::string("exiftool -q -overwrite_original -ExifByteOrder=") + GetParam() +
       " -Make=NIKON '-Model=D70' -ExposureTime=1/125 -FNumber=5.6 -ISO=400 -FocalLength=35 -EXIF:Flash#=16"
       " '-DateTimeOriginal=2023:07:01 12:30:45' -SubSecTimeOriginal=25 -Orientation#=6 -ExifImageWidth=4000"
       " -ExifImageHeight=3000 -GPSLatitude=48.8575 -GPSLatitudeRef=N -Keywords=sea -Keywords=sky"
       " '-Caption-Abstract=A caption' -XMP:Title=Hello '-ThumbnailImage<=" +
       thumb + "' '-ICC_Profile<=" + icc + "' '" + file + "'");
    // LoadFromFile takes no name; it reads the file set in FileName, which must be set first.
    TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    EXPECT_TRUE(doc.LoadComplete());
    EXPECT_EQ(doc.ByteOrder, std::string(GetParam()) == "MM" ? tboMotorola : tboIntel);
    EXPECT_EQ(doc.GetCameraMake(), Exiftool("-Make", file));
    EXPECT_EQ(doc.GetCameraModel(), "D70");
    EXPECT_EQ(doc.GetTagValueByName("ExposureTime"), "1/125 sec");
    EXPECT_EQ(doc.GetTagValueByNumber(33437), "F5.6");
    EXPECT_EQ(doc.GetIsoText(), "400");
    EXPECT_EQ(doc.GetImageSizeText(), "3000x4000") << "orientation 6 swaps";
    EXPECT_EQ(doc.GetPhotoDateText(), "2023:07:01 12:30:45:25");
    // Dates count in days, so 1e-9 is about 0.09 milliseconds, fine enough to notice the
    // sub-second part.
    EXPECT_NEAR(doc.GetPhotoDate(), ParseExifDateTime("2023:07:01 12:30:45.025"), 1e-9);
    // 0.8575 degrees * 60 = 51.45 minutes, and 0.45 * 60 = 27 seconds.
    EXPECT_EQ(doc.GetTagValueByNumber(2, tgGps), "48 Degrees 51 Minutes 27 Seconds");
    // A repeated IPTC tag is returned as one text, its values joined by commas in file order.
    EXPECT_EQ(doc.GetTagValueByNumber(25, tgIptc), "sea,sky");
    EXPECT_EQ(doc.GetTagValueByName("ImageCaption", tgIptc), "A caption");
    EXPECT_TRUE(doc.HasIptc());
    EXPECT_TRUE(doc.HasXmp());
    EXPECT_NE(doc.XMPText().find("Hello"), std::string::npos);
    ASSERT_TRUE(doc.HasThumbnail());
    EXPECT_EQ(doc.GetThumbnailStream()->size(), static_cast<size_t>(std::stoul(Exiftool("-ThumbnailLength", file))));
    EXPECT_EQ(doc.GetIccProfile(), FakeIcc(100000)) << "two APP2 chunks joined in order";
    EXPECT_NE(doc.ExifIFD.FindTag(kTagUserComment), nullptr) << "an empty UserComment to edit";
    // With true each exposure value carries its label. With false only ISO and Flash keep one,
    // tied on by a hyphen. Flash 16 has the fired bit clear and so reads Off.
    EXPECT_EQ(doc.BuildExifSummary(", ", true),
              "NIKON-D70, Focal Length: 35.00 mm, F-Number: F5.6, Exposure Time: 1/125 sec, ISO: 400, Flash: Off");
    EXPECT_EQ(doc.BuildExifSummary(" ", false), "NIKON-D70 35.00 mm F5.6 1/125 sec ISO-400 Flash-Off");

    // The tool's dump carries the same listing.
    const std::string dump = Sh(ToolPath() + " dump '" + file + "'");
    // The line breaks on both sides make this match a whole line, not part of a longer one.
    EXPECT_NE(dump.find("\nExposure Time = 1/125 sec\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\nKeywords = sea,sky\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Summary: NIKON-D70, Focal Length: 35.00 mm"), std::string::npos) << dump;
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, JpegDocument, ::testing::Values("II", "MM"));

TEST(JpegDocumentFailures, BrokenExifKeepsIptcXmpAndIcc) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string file = dir.file("b.jpg"), icc = dir.file("p.icc");
    WriteFileAtomic(icc, FakeIcc(3000));
    Sh("convert -size 8x8 xc:white '" + file + "'");
    Sh("exiftool -q -overwrite_original -Make=Canon -Keywords=kept -XMP:Title=T '-ICC_Profile<=" + icc + "' '" + file +
       "'");
    // In an Exif segment the version word starts at byte 12: marker 2, length 2, the Exif header
    // 6, byte-order mark 2. The XOR changes both of its bytes, so it is wrong in either byte
    // order.
    auto bytes = ReadFileBytes(file);
    // Break the TIFF version word inside the Exif segment.
    for (const auto& s : vx::testing::JpegSegments(bytes))
        if (vx::testing::IsExifSegment(bytes, s)) bytes[s.at + 12] ^= 0x55, bytes[s.at + 13] ^= 0x55;
    WriteFileAtomic(file, bytes);
    TTif doc;
    doc.FileName = file;
    // Damage inside the Exif block does not end the load. The other segments are still read, and
    // only LoadComplete tells that something was lost.
    EXPECT_NO_THROW(doc.LoadFromFile(false, false));
    EXPECT_FALSE(doc.LoadComplete());
    EXPECT_EQ(doc.IFDs.Count(), 0);
    EXPECT_EQ(doc.GetTagValueByNumber(25, tgIptc), "kept");
    EXPECT_TRUE(doc.HasXmp());
    EXPECT_EQ(doc.GetIccProfile(), FakeIcc(3000)) << "kept although no directory holds it";
    std::vector<std::string> lines;
    doc.GetMetadataText(lines);
    EXPECT_TRUE(lines.empty()) << "no Exif, no dump";
}

TEST(JpegDocumentFailures, MissingFileClearsAndShortFilesRaise) {
    TempDir dir;
    TTif doc;
    // Filled beforehand, so that empty directories after the load prove that it cleared the old
    // content.
    doc.IFDs.Add();
    doc.IPTCIFD.Tags.Add()->TagNumber = 5;
    doc.FileName = dir.file("gone.jpg");
    doc.LoadFromFile(false, false);
    EXPECT_EQ(doc.IFDs.Count(), 0);
    EXPECT_TRUE(doc.IPTCIFD.Empty());
    // The start marker and half of the next marker: the file exists but ends too early, which
    // raises, unlike a missing file.
    WriteFileAtomic(dir.file("tiny.jpg"), std::vector<uint8_t>{0xFF, 0xD8, 0xFF});
    doc.FileName = dir.file("tiny.jpg");
    EXPECT_THROW(doc.LoadFromFile(false, false), EMetadataError);
    // With true as first argument the same file raises nothing, so the caller has to ask
    // LoadComplete.
    EXPECT_NO_THROW(doc.LoadFromFile(true, false));
    EXPECT_FALSE(doc.LoadComplete());
    // The length is given because the data starts with a zero byte and would count as empty text.
    TReadOnlyMemoryStream notJpeg("\x00\x01\x02\x03", 4);
    try {
        doc.LoadFromJpegStream(notJpeg, false);
        FAIL();
    } catch (const EMetadataError& e) {
        EXPECT_STREQ(e.what(), "Invalid JPG file.");
    }
}

TEST(JpegDocumentFailures, MultiChunkIccWithAPieceMissingIsLeftOut) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string file = dir.file("c.jpg"), icc = dir.file("p.icc");
    // 150000 bytes need at least three APP2 segments, so taking out the second leaves a gap
    // between pieces that are still there.
    WriteFileAtomic(icc, FakeIcc(150000));
    Sh("convert -size 8x8 xc:white '" + file + "'");
    Sh("exiftool -q -overwrite_original '-ICC_Profile<=" + icc + "' '" + file + "'");
    auto bytes = ReadFileBytes(file);
    // The two bytes of the start marker come before the first segment and are copied by hand.
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 2);
    int chunk = 0;
    size_t rest = 2;
    for (const auto& s : vx::testing::JpegSegments(bytes)) {
        if (s.length == 0) break;
        // The counter moves only for APP2 segments, because the code is tested first. The second
        // one is skipped and the others are copied unchanged.
        if (s.code == 0xE2 && ++chunk == 2) {
            rest = s.at + 2 + s.length;
            continue;
        }
        out.insert(out.end(), bytes.begin() + s.at, bytes.begin() + s.at + 2 + s.length);
        // Moved on for copied and skipped segments alike, so the tail appended after the loop
        // begins right behind the last segment handled.
        rest = s.at + 2 + s.length;
    }
    out.insert(out.end(), bytes.begin() + rest, bytes.end());
    WriteFileAtomic(file, out);
    TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    // The remaining pieces are not joined into a shorter profile; the whole profile is dropped and
    // the load counts as incomplete.
    EXPECT_FALSE(doc.HasIccProfile());
    EXPECT_FALSE(doc.LoadComplete());
}

TEST(OtherFiles, PsdFujifilmRawAndSkippedKinds) {
    TempDir dir;
    // Only the PSD part needs the outside programs; the files below are built in memory and are
    // tested on every machine.
    if (HaveJudges()) {
        const std::string jpg = dir.file("s.jpg"), psd = dir.file("s.psd");
        Sh("convert -size 8x8 xc:red '" + jpg + "'");
        // The IPTC data is written to the JPEG first and reaches the PSD through the conversion.
        Sh("exiftool -q -overwrite_original -Keywords=alpha -Keywords=beta '-Caption-Abstract=From PSD' '" + jpg + "'");
        Sh("convert '" + jpg + "' '" + psd + "'");
        TTif doc;
        doc.FileName = psd;
        doc.LoadFromFile(false, false);
        EXPECT_EQ(doc.ByteOrder, tboMotorola);
        EXPECT_EQ(doc.GetTagValueByNumber(25, tgIptc), "alpha,beta");
        EXPECT_EQ(doc.GetTagValueByNumber(120, tgIptc), "From PSD");
    }
    // A Fujifilm raw file: "FU" header, the embedded JPEG at 0x200.
    TiffBytes ii(false);
    auto tiff = ii.Build({TDir{{ii.Ascii(271, "FUJIFILM"), ii.Ascii(272, "S2Pro")}}});
    std::vector<uint8_t> raf(0x200, 0);
    std::copy_n("FUJIFILMCCD-RAW ", 16, raf.begin());
    std::vector<uint8_t> jpeg = {0xFF, 0xD8};
    // Wraps the TIFF block into a JPEG that has nothing but its start and end markers, enough for
    // a metadata reader.
    auto app1 = vx::testing::WithExifTiffBlock({0xFF, 0xD8, 0xFF, 0xD9}, tiff);
    raf.insert(raf.end(), app1.begin(), app1.end());
    WriteFileAtomic(dir.file("x.raf"), raf);
    TTif fuji;
    fuji.FileName = dir.file("x.raf");
    fuji.LoadFromFile(false, false);
    EXPECT_EQ(fuji.GetCameraModel(), "S2Pro");
    // A Canon CRW gives nothing whatever it holds.
    WriteFileAtomic(dir.file("x.crw"), tiff);
    // The same bytes load as x.tif further down, so the empty result here is due to the file's
    // extension and not to its content.
    TTif crw;
    crw.FileName = dir.file("x.crw");
    crw.LoadFromFile(false, false);
    EXPECT_EQ(crw.IFDs.Count(), 0);
    // A plain TIFF file.
    WriteFileAtomic(dir.file("x.tif"), tiff);
    TTif tif;
    tif.FileName = dir.file("x.tif");
    tif.LoadFromFile(false, false);
    EXPECT_EQ(tif.GetCameraMake(), "FUJIFILM");
}

TTifTag& AddAscii(TTifIFD& ifd, int number, const std::string& text) {
    TTifTag& t = *ifd.Tags.Add();
    t.TagNumber = number;
    t.DataFormat = tdfAsciiString;
    t.SetValue(text);
    return t;
}

TTifTag& AddShort(TTifIFD& ifd, int number, std::initializer_list<unsigned> values) {
    TTifTag& t = *ifd.Tags.Add();
    t.TagNumber = number;
    t.DataFormat = tdfUnsignedShort;
    std::vector<uint8_t> b;
    // Low byte first, the order in which a document that has read no file takes its values.
    for (unsigned v : values) b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8));
    t.SetData(b);
    // The number of values, half the number of bytes.
    t.Components = static_cast<uint32_t>(values.size());
    return t;
}

TEST(Queries, DatesSizesAndDump) {
    TTif doc;
    TTifIFD& ifd0 = *doc.IFDs.Add();
    AddShort(ifd0, 256, {4000});
    AddShort(ifd0, 257, {3000});
    // Orientation 3 is a half turn, so width and height keep their places, unlike orientation 6.
    AddShort(ifd0, 274, {3});
    AddAscii(ifd0, 306, "2020:01:02 03:04:05");
    AddShort(ifd0, kTagExifOffset, {0});
    AddAscii(doc.ExifIFD, 36867, "0000:00:00 00:00:00");
    AddAscii(doc.ExifIFD, 36868, "0000:01:01 00:00:00");
    // A user comment of 4000 bytes; the listing checked below must leave it out.
    TTifTag& big = *doc.ExifIFD.Tags.Add();
    big.TagNumber = 37510;
    big.DataFormat = tdfUndefined;
    big.SetData(std::vector<uint8_t>(4000, 'x'));
    EXPECT_EQ(doc.GetImageSizeText(), "4000x3000");
    EXPECT_EQ(doc.GetPhotoDateText(), "2020:01:02 03:04:05") << "years 0000 fall through to DateTime";
    // With DateTime gone only the two dates of year 0000 remain, which count as no date: empty
    // text and 0.
    doc.IFDs[0].Tags.Remove(306);
    EXPECT_EQ(doc.GetPhotoDateText(), "");
    EXPECT_EQ(doc.GetPhotoDate(), 0.0);
    std::vector<std::string> lines;
    doc.GetMetadataText(lines);
    for (const auto& l : lines) EXPECT_EQ(l.find("User Comment"), std::string::npos);
    EXPECT_EQ(lines.front(), "Image Width = 4000") << "no byte-order line before anything was read";

    // An ICC profile of 12 bytes is stored, yet it is not a profile to report.
    doc.SetIccProfile(std::vector<uint8_t>(12, 1));
    EXPECT_NE(doc.FindTag(kTagIccProfile), nullptr);
    EXPECT_FALSE(doc.HasIccProfile());
    EXPECT_TRUE(doc.GetIccProfile().empty());
}

TEST(Queries, NikonLensIsoAndANonNumericExifVersion) {
    TiffBytes mm(true);
    // The note has a 10-byte header, then a TIFF block of its own. That block is big-endian while
    // the file around it is little-endian, so the note must be read in its own byte order.
    std::vector<uint8_t> note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0};
    // ISO is a pair here, and the second number, 800, is the one reported.
    auto inner = mm.Build({TDir{{mm.Short(2, {0, 800}), mm.Rational(132, {{18, 1}, {70, 1}, {35, 10}, {45, 10}})}}});
    note.insert(note.end(), inner.begin(), inner.end());
    TiffBytes b(false);
    // The Exif pointer 34665 names directory 1 of this list, the one with the maker note.
    auto tiff = b.Build({TDir{{b.Ascii(271, "NIKON CORPORATION"), b.Pointer(34665, 1)}},
                         TDir{{b.Undefined(37500, note), b.Undefined(36864, {'0', '2', 'x', '0'})}}});
    for (bool quick : {false, true}) {
        TTif doc;
        TReadOnlyMemoryStream s(tiff.data(), static_cast<int64_t>(tiff.size()));
        doc.LoadFromTiffStream(s, 0, true, quick);
        // Has to come before the queries, since in quick mode the first one that needs the maker
        // notes parses them.
        EXPECT_EQ(doc.ExifMarkerNotesIFD.Empty(), quick);
        EXPECT_EQ(doc.GetIsoText(), "800") << "quick: the maker notes are parsed on demand";
        EXPECT_EQ(doc.GetLensText(), "18-70 mm  F3.5-F4.5");
        EXPECT_EQ(doc.GetTagValueByName("LensInformation", tgMakerNotes), "18-70 mm  F3.5-F4.5");
        std::vector<std::string> lines;
        // The version 02x0 is not a number, and the listing must get past it without raising.
        EXPECT_NO_THROW(doc.GetMetadataText(lines));
        bool lens = false;
        for (const auto& l : lines) lens |= l == "Lens Information = 18-70 mm  F3.5-F4.5";
        EXPECT_TRUE(lens);
    }
}

TEST(Queries, CanonSubRecordsByName) {
    TTif doc;
    TTifIFD& ifd0 = *doc.IFDs.Add();
    AddAscii(ifd0, 271, "Canon");
    AddShort(ifd0, kTagExifOffset, {0});
    // The position in this list is the tag number in the Canon settings table: 1 is the macro
    // mode, where 2 means Normal, and 23 and 24 are the long and short ends of the lens.
    std::vector<unsigned> settings(46, 0);
    settings[1] = 2;
    settings[23] = 200;
    settings[24] = 70;
    TTifTag& s = *doc.ExifMarkerNotesIFD.Tags.Add();
    s.TagNumber = 1;
    s.DataFormat = tdfUnsignedShort;
    for (unsigned v : settings)
        s.Data().push_back(static_cast<uint8_t>(v)), s.Data().push_back(static_cast<uint8_t>(v >> 8));
    // The bytes were appended straight to Data(), so the count of 46 values has to be set by hand.
    s.Components = 46;
    // Item 2 holds the ISO in coded form: the stored 160 is shown as 100.
    AddShort(doc.ExifMarkerNotesIFD, 4, {0, 0, 160, 0});
    // No tag in the directory has this name; it is found inside the expanded record of tag 1.
    EXPECT_EQ(doc.GetTagValueByName("MacroMode", tgMakerNotes), "Normal");
    EXPECT_EQ(doc.GetLensText(), "70-200 mm");
    EXPECT_EQ(doc.GetIsoText(), "100") << "from the dump's shot-information ISO line";
}

}  // namespace
}  // namespace vx
