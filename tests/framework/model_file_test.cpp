/*
 * Tests how a whole model is written to and read from streams, files, text and XML. Populate
 * builds a model whose values are awkward to store, and ExpectSameModel compares a reloaded model
 * with it value by value. The failure tests prepare damaged input or an impossible save and then
 * check that the model in memory and the file on disk are as before. Success and failure of a save
 * show in the Modified flag and LastSaveError, because SaveModelToFile doesn't throw in these
 * cases.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "om_fixture.h"
#include "platform/persist/zlib_stream.h"
#include "testing/temp_dir.h"

namespace vx::testing {
namespace {

// The values are chosen for what they could lose on the way: -70000 doesn't fit in 16 bits, 2 to
// the power 40 doesn't fit in 32, 0.1 has no exact binary form, and the nickname holds both kinds
// of quotes. The list has an empty entry in the middle that must keep its place.
void Populate(TPeopleModel& m) {
    m.SetDescription("caf\u00E9 people");
    m.SetResultCode(-3);
    TPerson* a = m.Persons->AddObject();
    a->SetName("Ann");
    a->age = -70000;
    a->nick = "It's \"Annie\"";
    a->born = 43000.5;
    a->active = true;
    a->score = 0.1;
    a->vip = "1";
    a->notes = {"x", "", "z"};
    a->big = int64_t{1} << 40;
    // Set so that a stored mark would be noticed after loading, where it has to be false.
    a->SetMarked(true);
    TPerson* b = m.Persons->AddObject();  // every value empty or zero
    b->SetState(omDeleted);
    TXOMObject* pet = m.Pets->AddObject();
    pet->SetName("Rex");
    // The link joins objects of two different classes, so loading has to find both again after
    // they were created anew.
    m.Owns->AddObject()->SetLinks(a, pet, nullptr);
}

// The ASSERT lines return from this helper alone, not from the calling test. They stand before the
// index accesses that would fail with differing counts.
void ExpectSameModel(TPeopleModel& a, TPeopleModel& b) {
    EXPECT_EQ(a.Description(), b.Description());
    EXPECT_EQ(a.ResultCode(), b.ResultCode());
    ASSERT_EQ(a.Persons->Count(), b.Persons->Count());
    for (int i = 0; i < a.Persons->Count(); ++i) {
        TPerson* x = a.Persons->GetItem(i);
        TPerson* y = b.Persons->GetItem(i);
        EXPECT_EQ(x->GUID(), y->GUID());
        EXPECT_EQ(x->Name(), y->Name());
        EXPECT_EQ(x->State(), y->State());
        EXPECT_EQ(x->age, y->age);
        EXPECT_EQ(x->nick, y->nick);
        // Floating-point values are compared exactly, so the text form has to write enough digits
        // to restore the same number.
        EXPECT_EQ(x->born, y->born);
        EXPECT_EQ(x->active, y->active);
        EXPECT_EQ(x->score, y->score);
        EXPECT_EQ(x->vip, y->vip);
        EXPECT_EQ(x->notes, y->notes);
        EXPECT_EQ(x->big, y->big);
        EXPECT_FALSE(y->Marked());  // never stored
    }
    ASSERT_EQ(b.Owns->Count(), 1);
    // This compares pointers: the loaded link must lead to the second model's own objects, not to
    // those of the first.
    EXPECT_EQ(b.Owns->GetItem(0)->GetSource(), b.Persons->GetItem(0));
    EXPECT_EQ(b.Owns->GetItem(0)->GetTarget(), b.Pets->GetItem(0));
}

TEST(ModelFile, BinaryAndTextRoundTrips) {
    Owned<TPeopleModel> a(Construct<TPeopleModel>(nullptr));
    Populate(*a.get());
    TMemoryStream binary;
    a->SaveModelToStream(binary, false);
    // "TPF0" is the signature that opens a binary component stream.
    EXPECT_EQ(std::string(binary.Bytes().begin(), binary.Bytes().begin() + 4), "TPF0");
    EXPECT_EQ(std::string(binary.Bytes().begin(), binary.Bytes().end()).find("Marked"), std::string::npos);

    Owned<TPeopleModel> b(Construct<TPeopleModel>(nullptr));
    b->Persons->AddObject();  // replaced by the file's content
    b->LoadModelFromStream(binary, false);
    ExpectSameModel(*a.get(), *b.get());

    Owned<TPeopleModel> c(Construct<TPeopleModel>(nullptr));
    c->SetAsText(a->GetAsText());
    ExpectSameModel(*a.get(), *c.get());
    TMemoryStream again;
    c->SaveModelToStream(again, false);
    // Going from the model to text, into another model and then to binary must give the same bytes
    // as the direct save. This also catches differences the helper doesn't compare, such as the
    // order in which properties are written.
    EXPECT_EQ(again.Bytes(), binary.Bytes());
}

TEST(ModelFile, CompressionIsOneFastestZlibStreamAndEitherFlagLoads) {
    TempDir dir;
    Owned<TPeopleModel> a(Construct<TPeopleModel>(nullptr));
    Populate(*a.get());
    const std::string packed = dir.file("packed.model"), plain = dir.file("plain.model");
    a->SaveModelToFile(packed, true);
    a->SaveModelToFile(plain, false);
    EXPECT_FALSE(a->Modified());
    std::vector<uint8_t> bytes = ReadFileBytes(packed);
    ASSERT_GE(bytes.size(), 2u);
    // 78 is the zlib header byte for deflate with a 32 KB window, and the 01 after it marks the
    // fastest compression level.
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[1], 0x01);
    TReadOnlyMemoryStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::vector<uint8_t> inflated = InflateStream(in, 1 << 20);
    EXPECT_EQ(std::string(inflated.begin(), inflated.begin() + 4), "TPF0");

    // The flag is a first guess and not a demand: a packed file loads with false and a plain one
    // with true.
    for (auto [file, flag] : {std::pair{packed, false}, std::pair{plain, true}, std::pair{packed, true}}) {
        Owned<TPeopleModel> b(Construct<TPeopleModel>(nullptr));
        b->SetModified(true);
        b->LoadModelFromFile(file, flag);
        EXPECT_FALSE(b->Modified());
        ExpectSameModel(*a.get(), *b.get());
    }
    // No file with the backup marker in its name may remain once the saves are done.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".~bu~"), std::string::npos);
}

TEST(ModelFile, MissingDamagedAndLyingFilesChangeNothing) {
    TempDir dir;
    Owned<TPeopleModel> m(Construct<TPeopleModel>(nullptr));
    m->Persons->AddObject()->SetName("keep");
    // A missing file is no error: the call returns normally and the present content stays.
    m->LoadModelFromFile(dir.file("missing.model"), false);
    EXPECT_EQ(m->Persons->Count(), 1);

    Owned<TPeopleModel> full(Construct<TPeopleModel>(nullptr));
    Populate(*full.get());
    TMemoryStream good;
    full->SaveModelToStream(good, false);
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({});                                                                       // empty
    bad.emplace_back(good.Bytes().begin(), good.Bytes().begin() + good.Bytes().size() / 2);  // truncated
    std::vector<uint8_t> lying = good.Bytes();
    // Bytes 0 to 3 are the signature, so byte 4 is the length of the class name that follows. Set
    // to 255, it no longer agrees with the name actually stored there.
    lying[4] = 0xFF;  // the class name claims 255 bytes
    bad.push_back(lying);
    std::vector<uint8_t> bomb = DeflateFastest(std::vector<uint8_t>(1 << 20, 0));
    bad.push_back(bomb);  // inflates fine but is no component stream
    // A plain file that is damaged reports the plain reader's error, not the inflater's.
    WriteFileAtomic(dir.file("bad.model"), bad[1]);
    try {
        m->LoadModelFromFile(dir.file("bad.model"), false);
        ADD_FAILURE();
    } catch (const EZlibError&) {
        ADD_FAILURE() << "the second attempt's error was reported";
    } catch (const EReadError&) {
    }
    for (size_t i = 0; i < bad.size(); ++i) {
        WriteFileAtomic(dir.file("bad.model"), bad[i]);
        m->SetModified(true);
        // The flag is true for entries 0 and 2 and false for 1 and 3, so the damaged inputs go
        // through both starting guesses.
        EXPECT_THROW(m->LoadModelFromFile(dir.file("bad.model"), i % 2 == 0), Exception) << i;
        // A failed load must not clear the flag, or unsaved changes would seem to be saved.
        EXPECT_TRUE(m->Modified());
        ASSERT_EQ(m->Persons->Count(), 1) << i;
        EXPECT_EQ(m->Persons->GetItem(0)->Name(), "keep");
    }
}

TEST(ModelFile, AFailedSaveKeepsTheOldFileAndLeavesModifiedSet) {
    TempDir dir;
    const std::string file = dir.file("people.model");
    Owned<TPeopleModel> m(Construct<TPeopleModel>(nullptr));
    m->Persons->AddObject()->SetName("first");
    m->SaveModelToFile(file, false);
    std::vector<uint8_t> before = ReadFileBytes(file);

    m->SetName(std::string(300, 'n'));  // too long for the stream's component name: the write fails
    m->Persons->AddObject();
    // The write fails midway, yet the call returns normally. The old bytes must still be there, so
    // the new content may not go straight into the existing file.
    m->SaveModelToFile(file, true);
    EXPECT_TRUE(m->Modified());
    EXPECT_FALSE(m->LastSaveError().empty());
    EXPECT_EQ(ReadFileBytes(file), before);

    if (geteuid() != 0) {  // permissions do not bind root
        // The name is made valid again, so that the folder's permissions are the only reason left
        // for the next save to fail.
        m->SetName("");
        std::filesystem::permissions(dir.path(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        m->SaveModelToFile(file, false);
        // Write access is given back before the checks, since a read-only folder could not be
        // emptied afterwards.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        EXPECT_TRUE(m->Modified());
        EXPECT_EQ(ReadFileBytes(file), before);
    }
    // One entry means that just the model file is left and neither failed save leaves a temporary
    // file behind.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);
}

TEST(Model, ClearRestoresDefaultsWithoutCreatingClassesTwice) {
    Owned<TPeopleModel> m(Construct<TPeopleModel>(nullptr));
    // With this switch on, the model adds its standard person when cleared, which explains the
    // count of 1 below instead of 0.
    m->addDefault = true;
    TPersons* persons = m->Persons;
    m->Persons->AddObject();
    m->Persons->AddObject();
    int classes = m->ModelClasses->Count();
    m->Clear();
    // Clear empties the collections but keeps the collection objects, so pointers such as persons
    // stay valid. The unchanged class count shows that none was added a second time.
    EXPECT_EQ(m->Persons, persons);
    EXPECT_EQ(m->ModelClasses->Count(), classes);
    ASSERT_EQ(m->Persons->Count(), 1);
    EXPECT_EQ(m->Persons->GetItem(0)->Name(), "default");
}

}  // namespace
}  // namespace vx::testing

namespace vx::testing {
namespace {

TEST(ModelXml, ExportIsWellFormedAndHoldsTheStoredValues) {
    TempDir dir;
    Owned<TPeopleModel> m(Construct<TPeopleModel>(nullptr));
    TPerson* p = m->Persons->AddObject();
    p->SetName("A & <B>");
    p->age = 7;
    const std::string file = dir.file("people.xml");
    m->SaveToXmlFile(file);
    std::vector<uint8_t> bytes = ReadFileBytes(file);
    std::string xml(bytes.begin(), bytes.end());
    // The ampersand and both angle brackets have to be escaped, otherwise the name would break the
    // markup.
    EXPECT_NE(xml.find("<Name>A &amp; &lt;B&gt;</Name>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Age>7</Age>"), std::string::npos);
    EXPECT_EQ(xml.find("<Marked>"), std::string::npos);
    // The full syntax check runs only where the tool is installed; the text searches above work
    // everywhere.
    if (HaveProgram("xmllint")) {
        int status = -1;
        RunCommand("xmllint --noout " + file + " 2>&1", &status);
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
}  // namespace vx::testing
