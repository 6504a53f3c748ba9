// The processor's file effects on files in a temporary folder: renaming by a mask, re-dating, and saving a
// copy under a mask.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "framework/file_functions.h"
#include "image_item_fixture.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/image_detail.h"
#include "platform/rtl/datetime.h"

namespace vx::testing {
namespace {

// Holds one object made by Construct<T>() and gives it back through FreeObject at the end of the
// scope, which also covers a test left early by a failed ASSERT. Inside a loop each pass gets a
// new object, so no setting is carried over from the case before. Calls that want a plain pointer
// take p and must not free it.
template <class T>
struct Freed {
    T* p = Construct<T>();
    ~Freed() { FreeObject(p); }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

class FileEffectsTest : public ImageItemTest {
protected:
    // The base fixture comes first and the effect table last. TearDown ends the processor before
    // it calls the base, so what the tests inherit, such as dir and messages, is still there while
    // the processor shuts down.
    void SetUp() override {
        ImageItemTest::SetUp();
        InitEffectProcessor();
        BuildEffectTable();
    }
    void TearDown() override {
        DoneEffectProcessor();
        ImageItemTest::TearDown();
    }
    void Shell(const std::string& command) {
        // Starts at -1 so that the check passes only when RunCommand stores a zero. The command
        // itself is the failure text.
        int status = -1;
        RunCommand(command, &status);
        ASSERT_EQ(status, 0) << command;
    }
    // With -s3 exiftool prints the value alone, without the tag's name. The line end is cut off,
    // so the result compares directly with a literal, and a tag the file does not have gives an
    // empty string.
    std::string Exif(const std::string& tag, const std::string& file) {
        std::string out = RunCommand("exiftool -s3 -" + tag + " '" + file + "'");
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
};

// Takes the processor's calls to its catalog and keeps them in order. The names are copied at the
// moment of the call, so a later rename of the item does not change what was recorded.
struct RecordingCatalog : TEffectCatalog {
    std::vector<std::pair<std::string, std::string>> renames;
    std::vector<std::string> catalogued;
    void RenameCatalogFile(const std::string& from, const std::string& to) override { renames.push_back({from, to}); }
    void CatalogImageItem(TImageItem& item, TXMP&) override { catalogued.push_back(item.FileName()); }
};

TEST_F(FileEffectsTest, RenameByMask) {
    struct Case {
        const char* mask;
        const char* expected;  // the file afterwards, in the folder; nullptr: unchanged
    } cases[] = {
        {"%FileName", nullptr},      // the same name
        {"renamed", "renamed.jpg"},  // no extension: the file's
        {"trip.", "trip.jpg"},       // a bare dot too
        {"%FileName-copy.jpeg", "photo-copy.jpeg"},
        {"at 12:30", "at 12:30.jpg"},  // a colon is a plain character here
        {"sub/x", nullptr},            // a separator in the mask itself is no plain name
    };
    // Each pass starts with a lone photo.jpg. For "%FileName-copy.jpeg" the macro gives "photo"
    // without its extension and the mask's own extension stays, hence photo-copy.jpeg. "renamed"
    // and "trip." bring no extension and end in the file's .jpg.
    for (const Case& c : cases) {
        const std::string file = File("photo.jpg");
        WriteJpeg(file);
        ItemPtr item = NewItem(file);
        Freed<TRenameSettings> settings;
        settings->Mask = c.mask;
        TEffectProcessor ep;
        RecordingCatalog catalog;
        ep.Catalog = &catalog;
        int events = 0;
        ep.OnEffectApplied = [&](TImageItem*) { ++events; };
        ep.RenameFile(item.get(), *settings);
        const std::string expected = c.expected ? File(c.expected) : file;
        EXPECT_EQ(item->FileName(), expected) << c.mask;
        EXPECT_TRUE(std::filesystem::exists(expected)) << c.mask;
        EXPECT_EQ(events, 0);
        // Tells a real rename from one that was skipped: the catalog hears of exactly one when the
        // name changes and of none when the mask gives the same name or is refused. The file on
        // disk alone would not show a needless call.
        EXPECT_EQ(catalog.renames.size(), c.expected ? 1u : 0u) << c.mask;
        for (const std::string& e : Entries(dir.path())) std::filesystem::remove_all(dir.path() / e);
    }
}

// Here the separators come from the file's metadata through a macro, not from the mask. The rename
// must still go through, as one file that stays in its own folder.
TEST_F(FileEffectsTest, NamesFromTheFileStayPlainNames) {
    if (!HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    // Two levels deep, so that a name which did climb would land where the test can see it:
    // "../../x" taken as a path from deep/inner would end in the temporary folder itself.
    std::filesystem::create_directories(File("deep/inner"));
    for (const char* description : {"../../x", "a/b", "..", "c\\d"}) {
        const std::string file = File("deep/inner/photo.jpg");
        WriteJpeg(file);
        // Without -overwrite_original exiftool leaves a backup beside the photo, and the check for
        // a single entry in deep/inner would fail. The description sits in single quotes so that
        // the shell passes the backslash and the dots on unchanged.
        Shell("exiftool -q -overwrite_original -ImageDescription='" + std::string(description) + "' '" + file + "'");
        ItemPtr item = NewItem(file);
        Freed<TRenameSettings> settings;
        settings->Mask = "%exif:ImageDescription";
        TEffectProcessor ep;
        ep.RenameFile(item.get(), *settings);
        // The parent is worked out from the text of the name, so a slash left in it shows at once:
        // deep/inner/a/b.jpg would have the parent deep/inner/a.
        EXPECT_EQ(std::filesystem::path(item->FileName()).parent_path(), std::filesystem::path(File("deep/inner")))
            << description;
        EXPECT_TRUE(std::filesystem::exists(item->FileName())) << description;
        EXPECT_EQ(Entries(File("deep/inner")).size(), 1u) << description;
        EXPECT_EQ(Entries(File("deep")), (std::vector<std::string>{"inner"})) << description;
        std::filesystem::remove(item->FileName());
    }
}

TEST_F(FileEffectsTest, RenameOntoAnotherFileAsksFirst) {
    // The trash of this test's own folder.
    struct DataHome {
        // A copy, because the pointer from getenv need not stay valid once setenv has run. The
        // flag beside it tells a variable that was unset from one set to an empty text, so that
        // the destructor restores either state exactly.
        std::string old;
        bool had = false;
        explicit DataHome(const std::string& path) {
            if (const char* v = std::getenv("XDG_DATA_HOME")) had = true, old = v;
            setenv("XDG_DATA_HOME", path.c_str(), 1);
        }
        ~DataHome() {
            if (had)
                setenv("XDG_DATA_HOME", old.c_str(), 1);
            else
                unsetenv("XDG_DATA_HOME");
        }
    } home(File("share"));
    // Each answer runs against the same two files. No must leave both as they were; Yes must move
    // the photo onto the other name and keep the old file in the trash.
    for (int answer : {mrNo, mrYes}) {
        const std::string file = File("photo.jpg"), other = File("taken.jpg");
        // The two pictures differ in size, so their bytes differ too. The comparisons with
        // otherBytes rely on that to tell which of them lies under the name taken.jpg.
        WriteJpeg(file, 40, 30);
        WriteJpeg(other, 20, 10);
        const std::vector<uint8_t> otherBytes = Bytes(other);
        ItemPtr item = NewItem(file);
        Freed<TRenameSettings> settings;
        settings->Mask = "taken";
        messages.Requests.clear();
        messages.Answers = {answer};
        TEffectProcessor ep;
        ep.RenameFile(item.get(), *settings);
        ASSERT_EQ(messages.Requests.size(), 1u);
        EXPECT_EQ(messages.Requests[0].Text, "The specified file name " + other + " already exists. Overwrite?");
        if (answer == mrNo) {
            EXPECT_EQ(item->FileName(), file);
            EXPECT_EQ(Bytes(other), otherBytes);
        } else {
            EXPECT_EQ(item->FileName(), other);
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_NE(Bytes(other), otherBytes);
            // The other file went to the trash, not away for good.
            const std::string trashed = File("share/Trash/files/taken.jpg");
            ASSERT_TRUE(std::filesystem::exists(trashed));
            EXPECT_EQ(Bytes(trashed), otherBytes);
        }
        // This removes share with its trash as well as the pictures, so the next pass and the part
        // after the loop start from an empty folder.
        for (const std::string& e : Entries(dir.path())) std::filesystem::remove_all(dir.path() / e);
    }
    // With Unique the name gets a counter instead of a question.
    WriteJpeg(File("photo.jpg"));
    WriteJpeg(File("taken.jpg"));
    ItemPtr item = NewItem(File("photo.jpg"));
    Freed<TRenameSettings> settings;
    settings->Mask = "taken";
    // taken.jpg is in use, so the counter goes between name and extension and gives taken(1).jpg.
    // No answer is prepared for this call, and the empty request list shows that none was needed.
    settings->Unique = true;
    messages.Requests.clear();
    TEffectProcessor ep;
    ep.RenameFile(item.get(), *settings);
    EXPECT_TRUE(messages.Requests.empty());
    EXPECT_EQ(item->FileName(), File("taken(1).jpg"));
}

TEST_F(FileEffectsTest, RedateShiftsTheExifDateAndSetsTheFileDate) {
    if (!HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string file = File("dated.jpg");
    WriteJpeg(file);
    Shell(
        "exiftool -q -overwrite_original -DateTimeOriginal='2020:05:06 10:20:30' -ModifyDate='2020:05:06 10:20:30' '" +
        file + "'");
    ItemPtr item = NewItem(file);
    Freed<TRedateSettings> settings;
    // All four parts add up: 6 May 10:20:30 plus one day, two hours, three minutes and four
    // seconds is 7 May 12:23:34. Different numbers in each field would show up two fields that
    // were mixed up.
    settings->ExifShiftDays = 1;
    settings->ExifShiftHours = 2;
    settings->ExifShiftMinutes = 3;
    settings->ExifShiftSeconds = 4;
    TEffectProcessor ep(nullptr, true);
    int events = 0;
    ep.OnEffectApplied = [&](TImageItem*) { ++events; };
    ep.Redate(item.get(), *settings);
    EXPECT_EQ(Exif("DateTimeOriginal", file), "2020:05:07 12:23:34");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The file's own time follows the shifted EXIF date, not the moment of writing. The stamp is
    // turned into local time first, since EXIF dates carry no zone here.
    EXPECT_EQ(FileTimeToLocalDateTime(st.st_mtime), EncodeDateTime(2020, 5, 7, 12, 23, 34, 0));
    EXPECT_EQ(events, 0);
    // Re-dating changes the file and not the picture, so it adds no step to the history and raises
    // no OnEffectApplied.
    EXPECT_EQ(ep.HistoryIndex, -1);

    // One date for all.
    settings->ExifChangeStyle = csSingle;
    settings->ExifDateTime = EncodeDateTime(2011, 1, 2, 3, 4, 6, 0);
    ep.Redate(item.get(), *settings);
    EXPECT_EQ(Exif("DateTimeOriginal", file), "2011:01:02 03:04:06");
}

// A shift of a file without a date writes no date of 1899; the file takes the settings' date.
TEST_F(FileEffectsTest, RedateOfAFileWithoutExif) {
    const std::string file = File("plain.png");
    {
        auto png = CreateGraphicForExtension("PNG");
        ASSERT_NE(png, nullptr);
        png->Assign(Gradient(10, 10));
        png->SaveToFile(file);
    }
    ItemPtr item = NewItem(file);
    Freed<TRedateSettings> settings;
    // There is no EXIF date for these three days to move, and they are not added to the settings'
    // date either: the file ends on 9 August, not on the 12th. The day comes from FileDate and the
    // time of day from FileTime.
    settings->ExifShiftDays = 3;
    settings->FileDate = EncodeDate(2015, 8, 9);
    settings->FileTime = EncodeTime(7, 8, 10, 0);
    TEffectProcessor ep;
    ep.Redate(item.get(), *settings);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(FileTimeToLocalDateTime(st.st_mtime), EncodeDateTime(2015, 8, 9, 7, 8, 10, 0));
    // The item's stored stamp has to move together with the file's, or the two would disagree
    // until the item was read again.
    EXPECT_EQ(item->FileStamp(), EncodeDateTime(2015, 8, 9, 7, 8, 10, 0));
    if (HaveProgram("exiftool")) {
        EXPECT_EQ(Exif("DateTimeOriginal", file), "");
    }
}

TEST_F(FileEffectsTest, SaveAsNeverDeletesAndReplacesOnlyWhenAllowed) {
    const std::string file = File("photo.jpg");
    WriteJpeg(file, 40, 30);
    const std::vector<uint8_t> original = Bytes(file);
    // The target is where the copy would land, given even when nothing may be written, so that the
    // test can look there. None of these cases allows overwriting, and the ones that are written
    // go to free names.
    struct Case {
        const char* mask;
        bool allow;
        bool written;
        const char* target;
    } cases[] = {
        {"%FileName", false, false, "photo.JPG"},  // its own file, as far as case goes
        {"copies\\%FileName small", false, true, "copies/photo small.JPG"},
        {"/lead", false, true, "lead.JPG"},  // one leading separator goes
        {"../escape", false, false, "../escape.JPG"},
        {"a/../../escape", false, false, "../escape.JPG"},
    };
    // A backslash in a mask separates folders, so the second mask makes the folder copies and puts
    // "photo small" in it. In the last one a/.. cancels out and the next .. would leave the
    // folder, so it is refused like the plain "../escape".
    for (const Case& c : cases) {
        ItemPtr item = NewItem(file);
        item->LoadImage(false, false, false);
        Freed<TSaveSettings> save;
        save->AllowOverwrite = c.allow;
        Freed<TRenameSettings> rename;
        rename->Mask = c.mask;
        TEffectProcessor ep;
        ep.SaveAs(item.get(), *save, *rename);
        const std::string target = File(c.target);
        EXPECT_EQ(std::filesystem::exists(target) && target != file, c.written) << c.mask;
        EXPECT_EQ(Bytes(file), original) << c.mask;
        // SaveAs writes a copy: the item goes on naming its own file. The path of the copy is
        // handed back in the item's Remark, which is checked only where something was written.
        EXPECT_EQ(item->FileName(), file) << c.mask;
        if (c.written) {
            EXPECT_EQ(item->Remark(), target) << c.mask;
        }
    }

    // Onto another file: nothing without AllowOverwrite; with it the file is replaced, not written through.
    const std::string other = File("other.jpg");
    WriteJpeg(other, 16, 16);
    const std::vector<uint8_t> otherBytes = Bytes(other);
    const std::string link = File("other-link.jpg");
    // A second hard link to the same data. Writing into other.jpg in place would change the bytes
    // under both names, while putting a new file in its place leaves the old data under
    // other-link.jpg. That is why the link must keep otherBytes in both passes.
    ASSERT_EQ(::link(other.c_str(), link.c_str()), 0);
    // The pass without permission comes first and leaves other.jpg alone, so the second pass still
    // finds the original bytes to replace.
    for (bool allow : {false, true}) {
        ItemPtr item = NewItem(file);
        item->LoadImage(false, false, false);
        Freed<TSaveSettings> save;
        save->AllowOverwrite = allow;
        Freed<TRenameSettings> rename;
        rename->Mask = "other";
        TEffectProcessor ep;
        ep.SaveAs(item.get(), *save, *rename);
        EXPECT_EQ(Bytes(other) == otherBytes, !allow) << allow;
        EXPECT_EQ(Bytes(link), otherBytes) << allow;
    }
}

// A packet of simple properties of the xmp: namespace.
std::vector<std::string> XmpLines(const std::string& attributes) {
    return {"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">",
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">",
            "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" " + attributes + "/>",
            "</rdf:RDF>", "</x:xmpmeta>"};
}

TEST_F(FileEffectsTest, MetaPropertiesGoIntoTheItemAndItsFile) {
    if (!HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string file = File("meta.jpg");
    WriteJpeg(file);
    ItemPtr item = NewItem(file);
    // The item has a value here and the details bring two blanks for the same field. With
    // OnlyNonEmpty set, text of spaces alone counts as empty and "keep" survives.
    item->SetUDF(2, "keep");
    const std::string guid = item->GUID();
    Freed<TImageDetail> details;
    details->ImageItem->SetImageName("Harbour at dawn");
    details->ImageItem->SetUDF(1, "first");
    details->ImageItem->SetUDF(2, "  ");
    details->XMP = XmpLines("xmp:Rating=\"4\" xmp:Label=\"Blue\"");

    // Asked for the lines, the file stays as it is.
    const std::vector<uint8_t> before = Bytes(file);
    TEffectProcessor ep;
    // Filled beforehand to show that the call replaces the list and does not add to it.
    std::vector<std::string> lines{"old"};
    ep.SetMetaProperties(item.get(), details.p, true, &lines);
    EXPECT_EQ(Bytes(file), before);
    std::string joined;
    for (const std::string& l : lines) joined += l + "\n";
    EXPECT_NE(joined.find("Rating"), std::string::npos) << joined;
    EXPECT_EQ(joined.find("old"), std::string::npos);

    RecordingCatalog catalog;
    // Attached only now, so the single entry expected in catalogued belongs to the call that
    // writes and not to the one that just returned lines.
    ep.Catalog = &catalog;
    ep.SetMetaProperties(item.get(), details.p, true, nullptr);
    EXPECT_EQ(item->ImageName(), "Harbour at dawn");
    EXPECT_EQ(item->UDF1(), "first");
    EXPECT_EQ(item->UDF2(), "keep");
    EXPECT_EQ(item->GUID(), guid);
    EXPECT_EQ(catalog.catalogued, (std::vector<std::string>{file}));
    EXPECT_EQ(Exif("XMP:Rating", file), "4");
    EXPECT_EQ(Exif("XMP:Label", file), "Blue");
    // A second reader, independent of exiftool, to show that the packet in the file is one that
    // other programs understand as well.
    if (HaveProgram("exiv2")) {
        EXPECT_NE(RunCommand("exiv2 -px '" + file + "'").find("Xmp.xmp.Rating"), std::string::npos);
    }

    // Without OnlyNonEmpty the blank values are taken too.
    ep.SetMetaProperties(item.get(), details.p, false, nullptr);
    EXPECT_EQ(item->UDF2(), "  ");
}

TEST_F(FileEffectsTest, ImportXmpMergesASidecarIntoTheItemsPacket) {
    if (!HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string file = File("import.jpg");
    WriteJpeg(file);
    ItemPtr item = NewItem(file);
    TEffectProcessor ep;
    {
        // Gives the file a packet of its own first, with Label Red and Rating 1, so that there is
        // something for the import to merge into.
        Freed<TImageDetail> details;
        details->XMP = XmpLines("xmp:Label=\"Red\" xmp:Rating=\"1\"");
        ep.SetMetaProperties(item.get(), details.p, true, nullptr);
    }
    ASSERT_EQ(Exif("XMP:Label", file), "Red");
    const std::string sidecar = File("other.xmp");
    {
        // The block closes the stream, so the whole text is on disk before ImportXMP opens the
        // file.
        std::ofstream out(sidecar);
        for (const std::string& l : XmpLines("xmp:Rating=\"5\" xmp:Nickname=\"gull\"")) out << l << "\n";
    }
    // A source that does not exist is passed over without an error, and the rating stays 1. The
    // import that follows then changes it to 5, adds the nickname and keeps the label that only
    // the file had.
    ep.ImportXMP(item.get(), File("missing.xmp"));
    EXPECT_EQ(Exif("XMP:Rating", file), "1");
    ep.ImportXMP(item.get(), sidecar);
    EXPECT_EQ(Exif("XMP:Rating", file), "5");
    EXPECT_EQ(Exif("XMP:Label", file), "Red");
    EXPECT_EQ(Exif("XMP:Nickname", file), "gull");
}

// A sidecar that is there but cannot be read was taken for none: the EXIF was imported and saved over it.
TEST_F(FileEffectsTest, UnreadableSidecarIsNeverSavedOver) {
    const std::string file = File("plain.png");
    {
        auto png = CreateGraphicForExtension("PNG");
        ASSERT_NE(png, nullptr);
        png->Assign(Gradient(10, 10));
        png->SaveToFile(file);
    }
    const std::string sidecar = File("plain.xmp"), other = File("other.xmp");
    const std::vector<std::string> packet = XmpLines("xmp:Rating=\"5\"");
    std::string good;
    for (const std::string& l : packet) good += l + "\n";
    struct Case {
        const char* name;
        std::string text;
    };
    // Three ways to be unreadable: text that is not XML, a packet cut off halfway, and sound XML
    // that holds no XMP. The last would slip past a check that only asks whether the XML parses.
    const Case unreadable[] = {
        {"a bare ampersand", "&"},
        {"a truncated packet", good.substr(0, good.size() / 2)},
        {"XML that is no XMP", "<notes>my own</notes>"},
    };
    auto write = [](const std::string& name, const std::string& text) { std::ofstream(name) << text; };
    auto read = [](const std::string& name) {
        const std::vector<uint8_t> b = Bytes(name);
        return std::string(b.begin(), b.end());
    };
    write(other, good);
    for (const Case& c : unreadable) {
        write(sidecar, c.text);
        const std::string before = read(sidecar);
        ItemPtr item = NewItem(file);
        const std::string name = item->ImageName();
        Freed<TImageDetail> details;
        details->ImageItem->SetImageName("Harbour");
        details->XMP = packet;
        TEffectProcessor ep;
        EXPECT_THROW(ep.SetMetaProperties(item.get(), details.p, true, nullptr), EEnvisionError) << c.name;
        // The failed call must leave the item alone too: "Harbour" may not have reached it when
        // the sidecar turns out to be unreadable.
        EXPECT_EQ(item->ImageName(), name) << c.name;
        // The file to import from is good here, so the error comes from the item's own sidecar,
        // into which the result would have to be merged. Below, the roles are exchanged.
        EXPECT_THROW(ep.ImportXMP(item.get(), other), EEnvisionError) << c.name;
        EXPECT_EQ(read(sidecar), before) << c.name;

        // An unreadable file to import from writes nothing into the item's own sidecar either.
        write(sidecar, good);
        const std::string own = read(sidecar);
        const std::string source = File("source.xmp");
        write(source, c.text);
        EXPECT_THROW(ep.ImportXMP(item.get(), source), EEnvisionError) << c.name;
        EXPECT_EQ(read(sidecar), own) << c.name;
    }

    // An empty sidecar holds nothing to lose: the packet is written into it.
    write(sidecar, "");
    ItemPtr item = NewItem(file);
    Freed<TImageDetail> details;
    details->XMP = packet;
    TEffectProcessor ep;
    ep.SetMetaProperties(item.get(), details.p, true, nullptr);
    EXPECT_NE(read(sidecar).find("Rating"), std::string::npos);
}

// A JPEG whose own packet did not parse was taken for one without: a new packet replaced the user's.
TEST_F(FileEffectsTest, UnreadableEmbeddedPacketIsNeverSavedOver) {
    if (!HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string other = File("other.xmp");
    // The function is called on the spot and the unnamed stream closes at the end of the
    // statement, so the file is complete before any effect reads it.
    std::ofstream(other) << [] {
        std::string text;
        for (const std::string& l : XmpLines("xmp:Rating=\"5\"")) text += l + "\n";
        return text;
    }();
    // Both effects bring a rating of 5, by different routes, so one set of checks fits either of
    // them.
    struct Effect {
        const char* name;
        std::function<void(TEffectProcessor&, TImageItem*)> run;
    };
    const Effect effects[] = {
        {"SetMetaProperties",
         [](TEffectProcessor& ep, TImageItem* item) {
             Freed<TImageDetail> details;
             details->XMP = XmpLines("xmp:Rating=\"5\"");
             ep.SetMetaProperties(item, details.p, true, nullptr);
         }},
        {"ImportXMP", [&other](TEffectProcessor& ep, TImageItem* item) { ep.ImportXMP(item, other); }},
    };
    // Each damage keeps the packet's length, so the segment stays sound and only its XMP is spoilt.
    struct Damage {
        const char* name;
        std::string from, to;
    };
    const Damage damages[] = {
        {"XML that does not parse", "</x:xmpmeta>", "</x:xmpMETA>"},
        {"XML without rdf:RDF", "rdf:RDF", "rdf:RDX"},
    };
    for (const Effect& e : effects) {
        for (const Damage& d : damages) {
            const std::string file = File("damaged.jpg");
            WriteJpeg(file);
            Shell("exiftool -q -overwrite_original -XMP-xmp:Label=Mine '" + file + "'");
            std::vector<uint8_t> bytes = Bytes(file);
            const std::string text(bytes.begin(), bytes.end());
            size_t at = text.find(d.from);
            ASSERT_NE(at, std::string::npos) << d.name;
            // Every occurrence is replaced. For rdf:RDF that means the opening and the closing tag
            // alike, so the XML still parses and only the expected element is gone. The search
            // runs over the untouched copy in text, whose offsets stay right for bytes because the
            // lengths are equal.
            for (; at != std::string::npos; at = text.find(d.from, at + 1))
                std::copy(d.to.begin(), d.to.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
            {
                std::ofstream out(file, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
            ItemPtr item = NewItem(file);
            TEffectProcessor ep;
            // Caught by hand and not with EXPECT_THROW, because the message matters too: it must
            // say that the packet cannot be read, not report some other failure.
            try {
                e.run(ep, item.get());
                ADD_FAILURE() << e.name << ", " << d.name << ": no error";
            } catch (const EEnvisionError& error) {
                EXPECT_NE(std::string(error.what()).find("cannot be read: "), std::string::npos)
                    << e.name << ", " << d.name << ": " << error.what();
            }
            EXPECT_EQ(Bytes(file), bytes) << e.name << ", " << d.name;
        }

        // A JPEG without a packet still gets one.
        const std::string file = File("bare.jpg");
        WriteJpeg(file);
        // Shows that the file starts without a rating, so the 5 read afterwards can only come from
        // the effect.
        ASSERT_EQ(Exif("XMP:Rating", file), "") << e.name;
        ItemPtr item = NewItem(file);
        TEffectProcessor ep;
        e.run(ep, item.get());
        EXPECT_EQ(Exif("XMP:Rating", file), "5") << e.name;
    }
}

}  // namespace
}  // namespace vx::testing
