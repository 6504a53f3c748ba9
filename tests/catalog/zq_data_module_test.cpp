/*
 * Drives the catalog module through a real SQLite database, so schema, SQL and transactions are
 * tested together. Most tests build items with MakeItem, store them through the module and read
 * them back into a second object, because what counts is the row and not the object in memory. Two
 * tests add a trigger that makes an insert fail halfway, then check that the old rows survived.
 * The versions fixture stores a main item first, since each version hangs on one. The last tests
 * leave the fixture aside for name checks, catalog files on disk and the module's start and end.
 */
#include "catalog/zq_data_module.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/common_strings.h"
#include "metadata/xmp_packet.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// The fixed size, rating and UDF2 are the values that the round-trip test expects back. The empty
// medium name and serial 0 belong to the file's identity, so a lookup must pass 0 and "" to find
// an item made with the defaults.
TOwned<TCatalogItem> MakeItem(const std::string& guid, const std::string& fileName, int32_t serial = 0) {
    TOwned<TCatalogItem> itemOwner;
    TCatalogItem& item = *itemOwner;
    item.SetGUID(guid);
    item.FileName = fileName;
    item.MediumName = "";
    item.MediumSerial = serial;
    item.FileSize = 1234;
    item.FileStamp = 45000.5;
    item.Rating = 3;
    item.ImageName = "name";
    item.UDF2 = "640x480";
    return itemOwner;
}

int64_t Count(TZQDM& dm, const std::string& table) {
    TSqlQuery q(dm.Conn(), "SELECT count(*) AS N FROM " + table);  // table names are ours, never input
    return q->Step() ? q->Int("N") : -1;
}

// The GUID doubles as the name, so properties made with different GUIDs never share a name by
// accident.
TOwned<TCatalogItemProp> Prop(const std::string& guid, const std::string& value = "") {
    TOwned<TCatalogItemProp> pOwner;
    TCatalogItemProp& p = *pOwner;
    p.SetGUID(guid);
    p.PropName = guid;
    p.PropValue = value;
    return pOwner;
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty catalog in
// memory and may count rows from 0.
class ZqDataModule : public ::testing::Test {
protected:
    TZQDM dm{":memory:"};
};

TEST_F(ZqDataModule, StoresAndReadsBackNamesAsTheyAre) {
    // 8 characters of folder, 288 of name and 4 of extension make the 300 checked below: a long
    // path must come back uncut. The other two names try quotes with SQL inside, and a short-name
    // tilde that must not be expanded.
    const std::string longName = "/photos/" + std::string(288, 'x') + ".jpg";
    const std::string hostile = "/photos/it's\"; DROP TABLE zqProp; --.jpg";
    const std::string tilde = "/photos/PHOTO~1.JPG";
    for (const std::string& name : {longName, hostile, tilde}) {
        SCOPED_TRACE(name);
        TOwned<TCatalogItem> itemOwner = MakeItem(NewGuidString(), name);
        TCatalogItem& item = *itemOwner;
        dm.StoreCatalogItem(item, 0);
        TOwned<TCatalogItem> backOwner;
        TCatalogItem& back = *backOwner;
        ASSERT_TRUE(dm.LoadCatalogItemByFile(name, mtFixed, back, 0, ""));
        EXPECT_EQ(back.FileName, name);
        EXPECT_EQ(back.GUID(), item.GUID());
        EXPECT_EQ(back.FileSize, 1234u);
        EXPECT_EQ(back.Rating, 3);
        EXPECT_EQ(back.UDF2, "640x480");
    }
    EXPECT_EQ(longName.size(), 300u);
    EXPECT_EQ(Count(dm, "zqProp"), 0);  // still there
    EXPECT_EQ(Count(dm, "zqCatalogItem"), 3);
}

TEST_F(ZqDataModule, FileIdentityIsExact) {
    // The two names differ only in case and must give two rows, not one row updated twice.
    TOwned<TCatalogItem> lowerOwner = MakeItem(NewGuidString(), "/p/a.jpg");
    TCatalogItem& lower = *lowerOwner;
    TOwned<TCatalogItem> upperOwner = MakeItem(NewGuidString(), "/p/A.jpg");
    TCatalogItem& upper = *upperOwner;
    dm.StoreCatalogItem(lower, 0);
    dm.StoreCatalogItem(upper, 0);
    EXPECT_EQ(Count(dm, "zqCatalogItem"), 2);
    TOwned<TCatalogItem> backOwner;
    TCatalogItem& back = *backOwner;
    ASSERT_TRUE(dm.LoadCatalogItemByFile("/p/A.jpg", mtFixed, back, 0, ""));
    EXPECT_EQ(back.GUID(), upper.GUID());
    // Each miss changes one part of the identity of "/p/a.jpg" and keeps the rest: the case of the
    // name, the medium type, the serial, then the medium name. A lookup that ignored one of these
    // parts would find the row and fail here.
    struct Case {
        const char* name;
        TMediumType type;
        int32_t serial;
        const char* medium;
    } misses[] = {{"/p/a.JPG", mtFixed, 0, ""},
                  {"/p/a.jpg", mtSwapable, 0, ""},
                  {"/p/a.jpg", mtFixed, 8, ""},
                  {"/p/a.jpg", mtFixed, 0, "disk"}};
    for (const Case& c : misses) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(dm.LoadCatalogItemByFile(c.name, c.type, back, c.serial, c.medium));
    }
    EXPECT_TRUE(dm.DeleteCatalogItemByFile("/p/a.jpg", mtFixed, true, 0, ""));
    // The result tells whether a row was removed, so the same call gives false the second time.
    // The file that differs only in case must still be there afterwards.
    EXPECT_FALSE(dm.DeleteCatalogItemByFile("/p/a.jpg", mtFixed, true, 0, ""));
    EXPECT_TRUE(dm.LoadCatalogItemByFile("/p/A.jpg", mtFixed, back, 0, ""));
}

TEST_F(ZqDataModule, ANewGuidForACataloguedFileUpdatesThatRowAndTakesItsGuid) {
    TOwned<TCatalogItem> firstOwner = MakeItem(NewGuidString(), "/p/a.jpg");
    TCatalogItem& first = *firstOwner;
    dm.StoreCatalogItem(first, 0);
    TOwned<TCatalogItem> againOwner = MakeItem(NewGuidString(), "/p/a.jpg");
    TCatalogItem& again = *againOwner;
    again.Rating = 5;
    dm.StoreCatalogItem(again, 0);
    EXPECT_EQ(Count(dm, "zqCatalogItem"), 1);
    // StoreCatalogItem writes the GUID of the existing row back into its argument. A caller must
    // use the GUID after the store and not one kept from before, which no row has.
    EXPECT_EQ(again.GUID(), first.GUID());
    TOwned<TCatalogItem> backOwner;
    TCatalogItem& back = *backOwner;
    ASSERT_TRUE(dm.LoadCatalogItemByFile("/p/a.jpg", mtFixed, back, 0, ""));
    EXPECT_EQ(back.Rating, 5);
}

TEST_F(ZqDataModule, FolderMatchesOnlyItsOwnFilesExactly) {
    // "%" and "_" are wildcards in LIKE, so an unescaped pattern would also take "50X_off".
    // "50%_offer" catches a bare prefix match, and the last two catch a comparison that ignores
    // case, as LIKE does for ASCII letters by default. Files in subfolders do count.
    for (const char* name : {"/p/50%_off/a.jpg", "/p/50%_off/sub/b.jpg", "/p/50X_off/c.jpg", "/p/50%_offer/d.jpg",
                             "/P/50%_off/e.jpg", "/p/50%_OFF/f.jpg"}) {
        TOwned<TCatalogItem> itemOwner = MakeItem(NewGuidString(), name);
        TCatalogItem& item = *itemOwner;
        dm.StoreCatalogItem(item, 0);
    }
    std::vector<std::string> names;
    TOwned<TCatalogItems> inFolder;
    dm.FilesInFolder("/p/50%_off/", *inFolder);
    for (const TCatalogItem& item : *inFolder) names.push_back(item.FileName);
    EXPECT_EQ(names, (std::vector<std::string>{"/p/50%_off/a.jpg", "/p/50%_off/sub/b.jpg"}));
    TOwned<TCatalogItems> noSlash;
    // Without the closing slash the result is the same two files: the folder still ends at a
    // component border, so "/p/50%_offer/d.jpg" stays out.
    dm.FilesInFolder("/p/50%_off", *noSlash);
    EXPECT_EQ(noSlash->size(), 2u);
}

TEST_F(ZqDataModule, DefinitionsAndTheUncatalogedProperty) {
    TOwned<TCatalogItem> itemOwner = MakeItem(NewGuidString(), "/p/a.jpg");
    TCatalogItem& item = *itemOwner;
    dm.StoreCatalogItem(item, 0);
    EXPECT_FALSE(dm.HasDefinitions(item));

    dm.AddToUncataloged(item);
    EXPECT_TRUE(dm.HasDefinitions(item));
    TOwned<TCatalogItemProp> keywordOwner = Prop(NewGuidString(), "sea");
    TCatalogItemProp& keyword = *keywordOwner;
    dm.StoreCatalogProp("{PARENT}", keyword);
    dm.AddItemDefinition(item, keyword);
    // The item's definitions in memory are read again after each change in the database; the
    // checks below are about the rows.
    dm.LoadItemDefinitions(item);
    ASSERT_EQ(item.Definition().size(), 1u);  // a real property replaces "Uncataloged"
    EXPECT_EQ(item.Definition()[0].GUID(), keyword.GUID());

    dm.RemoveItemDefinition(item, keyword);
    dm.LoadItemDefinitions(item);
    ASSERT_EQ(item.Definition().size(), 1u);  // and comes back when the last one goes
    EXPECT_EQ(item.Definition()[0].GUID(), kUncatalogedPropGuid);

    // Automatic properties ("A") keep "Uncataloged" and are left out unless asked for.
    dm.AddToMainVersions(item);
    TOwned<TCatalogItemProps> propsOwner;
    TCatalogItemProps& props = *propsOwner;
    dm.LoadItemProps(item, props, false, false);
    EXPECT_TRUE(props.empty());
    // The two are "Uncataloged" and the one from AddToMainVersions. The call before, with false as
    // the third argument, left both out.
    dm.LoadItemProps(item, props, true, false);
    EXPECT_EQ(props.size(), 2u);
    // props still holds the two from the call before, so a load that only appended would give 4.
    dm.LoadItemProps(item, props, true, true);
    EXPECT_EQ(props.size(), 2u);  // no GUID twice

    // Saved back as loaded (GUIDs only), the automatic ones stay together.
    dm.LoadItemDefinitions(item);
    // Had the save taken either entry for a real property, "Uncataloged" would have been replaced
    // and fewer than 2 would come back.
    dm.SaveItemDefinitions(item);
    dm.LoadItemDefinitions(item);
    EXPECT_EQ(item.Definition().size(), 2u);
}

TEST_F(ZqDataModule, AFailedSaveOfDefinitionsKeepsTheOldOnes) {
    TOwned<TCatalogItem> itemOwner = MakeItem(NewGuidString(), "/p/a.jpg");
    TCatalogItem& item = *itemOwner;
    dm.StoreCatalogItem(item, 0);
    TOwned<TCatalogItemProp> aOwner = Prop(NewGuidString(), "a"), bOwner = Prop(NewGuidString(), "b");
    TCatalogItemProp &a = *aOwner, &b = *bOwner;
    dm.StoreCatalogProp("{P}", a);
    dm.StoreCatalogProp("{P}", b);
    item.Definition().Clear();
    item.Definition().AddCopy(a);
    item.Definition().AddCopy(b);
    // This save succeeds and sets the state, a and b in that order, that the failed save must
    // leave behind.
    dm.SaveItemDefinitions(item);

    // The trigger refuses only the GUID {BAD}, which is second in the list, so the failure comes
    // after the save has begun its work. RAISE(ABORT) undoes just the failing statement and leaves
    // the transaction open, so the old rows return only if the whole save is rolled back.
    dm.Conn().Exec(
        "CREATE TRIGGER inject BEFORE INSERT ON zqCatalogItemDefinition WHEN NEW.GUID = '{BAD}' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    item.Definition().Clear();
    item.Definition().AddCopy(a);
    item.Definition().AddCopy(*Prop("{BAD}", "x"));
    EXPECT_THROW(dm.SaveItemDefinitions(item), EDatabaseError);
    dm.LoadItemDefinitions(item);
    ASSERT_EQ(item.Definition().size(), 2u);
    EXPECT_EQ(item.Definition()[0].GUID(), a.GUID());
    // b was not in the failed list, so finding it here proves that the old rows came back and not
    // that part of the new ones was kept.
    EXPECT_EQ(item.Definition()[1].GUID(), b.GUID());
    // A depth above 0 would mean that the failed save left its transaction open.
    EXPECT_EQ(dm.Conn().TransactionDepth(), 0);
}

TEST_F(ZqDataModule, PropertiesRoundTripAndSelfParentIsIgnored) {
    TOwned<TCatalogItemProp> pOwner = Prop(NewGuidString(), "v");
    TCatalogItemProp& p = *pOwner;
    p.PropName = "Name 'quoted'";
    p.Quick = true;
    // A property given as its own parent is not stored at all, and no exception tells the caller;
    // the failed load below shows it. The same property is stored once the parent is another GUID.
    dm.StoreCatalogProp(p.GUID(), p);
    TOwned<TCatalogItemProp> backOwner;
    TCatalogItemProp& back = *backOwner;
    EXPECT_FALSE(dm.LoadCatalogProp(p.GUID(), back));
    dm.StoreCatalogProp("{PARENT}", p);
    ASSERT_TRUE(dm.LoadCatalogProp(p.GUID(), back));
    EXPECT_EQ(back.PropName, "Name 'quoted'");
    EXPECT_EQ(back.PropValue, "v");
    EXPECT_TRUE(back.Quick);
    EXPECT_GT(back.Created, 0);
}

TEST_F(ZqDataModule, CollectionGuidReplaceTouchesExactlyTheMatchingRows) {
    // Two rows match, one differs from the old GUID only in case, and one is unrelated. The last
    // two must come through unchanged.
    dm.Conn().Exec(
        "INSERT INTO zqImageCollectionItem (GUID, ItemGUID) VALUES ('{C1}', '{OLD}'), ('{C2}', '{OLD}'), "
        "('{C3}', '{old}'), ('{C4}', '{OTHER}')");
    TOwned<TCatalogItem> newItemOwner;
    TCatalogItem& newItem = *newItemOwner;
    TOwned<TCatalogItem> oldItemOwner;
    TCatalogItem& oldItem = *oldItemOwner;
    newItem.SetGUID("{NEW}");
    oldItem.SetGUID("{OLD}");
    // The new item comes first and the old one second. Swapped, the call would look for {NEW},
    // which no row holds, and change nothing.
    dm.ReplaceCollectionItemGuid(newItem, oldItem);
    TSqlQuery q(dm.Conn(), "SELECT GUID, ItemGUID FROM zqImageCollectionItem ORDER BY GUID");
    std::vector<std::string> rows;
    while (q->Step()) rows.push_back(q->Text("GUID") + "=" + q->Text("ItemGUID"));
    EXPECT_EQ(rows, (std::vector<std::string>{"{C1}={NEW}", "{C2}={NEW}", "{C3}={old}", "{C4}={OTHER}"}));
}

TEST_F(ZqDataModule, XmpValuesAreStoredOncePerPropertyAndSchemasNot) {
    // A null packet is allowed: the result is false and no row is written.
    EXPECT_FALSE(dm.StoreXmpValues(nullptr, "{ITEM}"));
    EXPECT_EQ(Count(dm, "zqImageXMP"), 0);
    TXMP* packet = Construct<TXMP>(false);
    packet->LoadFromStrings(
        {"<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'/>"
         "</rdf:RDF></x:xmpmeta>"});
    ASSERT_TRUE(dm.StoreXmpValues(packet, "{ITEM}"));
    const int64_t rows = Count(dm, "zqImageXMP");
    ASSERT_TRUE(dm.StoreXmpValues(packet, "{ITEM}"));
    EXPECT_EQ(Count(dm, "zqImageXMP"), rows);  // found again, not inserted twice
    // The packet came from Construct as a plain pointer without an owner, so it is freed by hand,
    // after the last store that reads it.
    FreeObject(packet);
    TSqlQuery q(dm.Conn(), "SELECT XMP_Property, XMP_Value FROM zqImageXMP WHERE ImageGUID = :AGUID");
    q->Bind("AGUID", std::string("{ITEM}"));
    std::vector<std::string> stored;
    while (q->Step()) stored.push_back(q->Text("XMP_Property") + "=" + q->Text("XMP_Value"));
    // The one real property is stored as a row of its own. The namespace declarations and
    // rdf:about of the packet leave no rows.
    EXPECT_EQ(stored, (std::vector<std::string>{"xmp:Rating=3"}));
}

class ZqVersions : public ZqDataModule {
protected:
    void SetUp() override {
        // main is a reference bound when the fixture is built and can't be pointed at another
        // item, so the values are copied into it. The temporary from MakeItem lives until the end
        // of this statement, long enough for the copy.
        main.AssignFrom(&*MakeItem(NewGuidString(), "/p/main.jpg"));
        dm.StoreCatalogItem(main, 0);
    }
    // Returns the row that AddImageVersion filled in, not the item handed to it, so later GUID
    // checks compare with what the catalog holds.
    TOwned<TCatalogItem> AddVersion(const std::string& fileName, TCatalogVersionPlaceHolderTypes kinds, double date) {
        TOwned<TCatalogItem> vOwner = MakeItem(NewGuidString(), fileName);
        TCatalogItem& v = *vOwner;
        v.PlaceHolders = kinds;
        v.DateTimeStamp = date;
        TOwned<TCatalogItem> resultOwner;
        TCatalogItem& result = *resultOwner;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
        // functions.
        EXPECT_TRUE(dm.AddImageVersion(main, v, result));
        return resultOwner;
    }
    // Must stay above main: members are initialised in the order they are declared, and the
    // reference is bound by reading this owner.
    TOwned<TCatalogItem> mainOwner;
    TCatalogItem& main = *mainOwner;
};

TEST_F(ZqVersions, PlaceHolderLookupFallsBackToAlbumDisplay) {
    AddVersion("/p/v1.jpg", PlaceHolderBit(phtNone), 1);
    TOwned<TCatalogItem> albumOwner = AddVersion("/p/v2.jpg", PlaceHolderBit(phtAlbumDisplay), 2);
    TCatalogItem& album = *albumOwner;
    TOwned<TCatalogItem> foundOwner;
    TCatalogItem& found = *foundOwner;
    // No version has phtEmail, so the album version is taken and not the phtNone one. The fallback
    // stays within the given main item: an unknown main GUID finds nothing.
    ASSERT_TRUE(dm.FindVersionByPlaceHolder(main.GUID(), phtEmail, found));
    EXPECT_EQ(found.GUID(), album.GUID());
    EXPECT_FALSE(dm.FindVersionByPlaceHolder("{NO-SUCH-MAIN}", phtEmail, found));

    // A kind given to a new version leaves the others, which fall back to phtNone.
    TOwned<TCatalogItem> newerOwner = AddVersion("/p/v3.jpg", PlaceHolderBit(phtAlbumDisplay) | PlaceHolderBit(phtPrint), 3);
    TCatalogItem& newer = *newerOwner;
    // One kind belongs to one version of a main item at a time. v3 took phtAlbumDisplay, the only
    // kind v2 had, so v2 is left with phtNone, and the fallback for phtEmail now leads to v3.
    ASSERT_TRUE(dm.FindVersionByFile("/p/v2.jpg", mtFixed, found, 0, ""));
    EXPECT_EQ(found.PlaceHolders, PlaceHolderBit(phtNone));
    ASSERT_TRUE(dm.FindVersionByPlaceHolder(main.GUID(), phtEmail, found));
    EXPECT_EQ(found.GUID(), newer.GUID());
    EXPECT_EQ(PlaceHoldersToString(newer.PlaceHolders), "phtAlbumDisplay,phtPrint");
}

TEST_F(ZqVersions, StoredVersionsKeepSizeAndStamp) {
    TOwned<TCatalogItem> vOwner = AddVersion("/p/v1.jpg", PlaceHolderBit(phtNone), 1);
    TCatalogItem& v = *vOwner;
    v.FileSize = 99;
    v.FileStamp = 44000;
    ASSERT_TRUE(dm.StoreVersion(v));
    TOwned<TCatalogItem> readOwner;
    TCatalogItem& read = *readOwner;
    ASSERT_TRUE(dm.FindVersionByFile("/p/v1.jpg", mtFixed, read, 0, ""));
    ASSERT_TRUE(dm.StoreVersion(read));  // read, then stored again: nothing is zeroed
    ASSERT_TRUE(dm.FindVersionByFile("/p/v1.jpg", mtFixed, read, 0, ""));
    EXPECT_EQ(read.FileSize, 99u);
    EXPECT_EQ(read.FileStamp, 44000);
    TOwned<TCatalogItem> strangerOwner = MakeItem(NewGuidString(), "/p/x.jpg");
    TCatalogItem& stranger = *strangerOwner;
    // StoreVersion updates versions that exist and adds none: an item never added through
    // AddImageVersion gives false.
    EXPECT_FALSE(dm.StoreVersion(stranger));
}

TEST_F(ZqVersions, ACataloguedFileBecomingAVersionHandsOverItsData) {
    // other gets all that a catalogued item can leave hanging here: a keyword, a version of its
    // own and a place in a collection. Each must pass to main once other becomes a version.
    TOwned<TCatalogItem> otherOwner = MakeItem(NewGuidString(), "/p/other.jpg");
    TCatalogItem& other = *otherOwner;
    dm.StoreCatalogItem(other, 0);
    TOwned<TCatalogItemProp> keywordOwner = Prop(NewGuidString(), "k");
    TCatalogItemProp& keyword = *keywordOwner;
    dm.StoreCatalogProp("{P}", keyword);
    dm.AddItemDefinition(other, keyword);
    TOwned<TCatalogItem> subOwner = MakeItem(NewGuidString(), "/p/other_small.jpg");
    TCatalogItem& sub = *subOwner;
    TOwned<TCatalogItem> subRowOwner;
    TCatalogItem& subRow = *subRowOwner;
    dm.AddImageVersion(other, sub, subRow);
    dm.Conn().Exec("INSERT INTO zqImageCollectionItem (GUID, ItemGUID) VALUES ('{C}', '" + other.GUID() + "')");

    TOwned<TCatalogItem> rowOwner;
    TCatalogItem& row = *rowOwner;
    ASSERT_TRUE(dm.AddImageVersion(main, other, row));
    TOwned<TCatalogItem> foundOwner;
    TCatalogItem& found = *foundOwner;
    EXPECT_FALSE(dm.LoadCatalogItemByFile("/p/other.jpg", mtFixed, found, 0, ""));
    // other_small was a version of other. It now belongs to main directly, so versions never form
    // a chain: other and other_small both lead to main in one step.
    ASSERT_TRUE(dm.FindMainOfVersion("/p/other_small.jpg", mtFixed, found, 0, ""));
    EXPECT_EQ(found.GUID(), main.GUID());
    ASSERT_TRUE(dm.FindMainOfVersion("/p/other.jpg", mtFixed, found, 0, ""));
    EXPECT_EQ(found.GUID(), main.GUID());
    // main had no definitions before, so the single keyword found can only be the one taken over
    // from other.
    dm.LoadItemDefinitions(main);
    ASSERT_EQ(main.Definition().size(), 1u);
    EXPECT_EQ(main.Definition()[0].GUID(), keyword.GUID());
    TSqlQuery q(dm.Conn(), "SELECT ItemGUID FROM zqImageCollectionItem");
    ASSERT_TRUE(q->Step());
    EXPECT_EQ(q->Text("ItemGUID"), main.GUID());
}

TEST_F(ZqVersions, AFailedVersionInsertLeavesEverythingAsItWas) {
    TOwned<TCatalogItem> otherOwner = MakeItem(NewGuidString(), "/p/other.jpg");
    TCatalogItem& other = *otherOwner;
    dm.StoreCatalogItem(other, 0);
    dm.Conn().Exec("INSERT INTO zqImageCollectionItem (GUID, ItemGUID) VALUES ('{C}', '" + other.GUID() + "')");
    // The trigger refuses each insert into zqImageVersion. Whatever AddImageVersion has already
    // moved by then, the catalog entry and the collection row included, must be undone with it.
    dm.Conn().Exec("CREATE TRIGGER inject BEFORE INSERT ON zqImageVersion BEGIN SELECT RAISE(ABORT, 'injected'); END");
    TOwned<TCatalogItem> rowOwner;
    TCatalogItem& row = *rowOwner;
    EXPECT_THROW(dm.AddImageVersion(main, other, row), EDatabaseError);
    TOwned<TCatalogItem> foundOwner;
    TCatalogItem& found = *foundOwner;
    EXPECT_TRUE(dm.LoadCatalogItemByFile("/p/other.jpg", mtFixed, found, 0, ""));
    TSqlQuery q(dm.Conn(), "SELECT ItemGUID FROM zqImageCollectionItem");
    ASSERT_TRUE(q->Step());
    EXPECT_EQ(q->Text("ItemGUID"), other.GUID());
}

// The fourth argument decides where a version's file leads: with false to the version row, with
// true on to its main item, and from there to the version of the wanted kind if one is given. A
// file in the main table is found directly.
TEST_F(ZqVersions, FindFileEntryPaths) {
    AddVersion("/p/album.jpg", PlaceHolderBit(phtAlbumDisplay), 1);
    AddVersion("/p/web.jpg", PlaceHolderBit(phtWebDisplay), 2);
    TOwned<TCatalogItem> foundOwner;
    TCatalogItem& found = *foundOwner;
    ASSERT_TRUE(dm.FindFileEntry("/p/main.jpg", mtFixed, phtNone, false, found, 0, ""));
    EXPECT_EQ(found.GUID(), main.GUID());
    ASSERT_TRUE(dm.FindFileEntry("/p/web.jpg", mtFixed, phtNone, false, found, 0, ""));
    EXPECT_EQ(found.FileName, "/p/web.jpg");  // the version row itself
    ASSERT_TRUE(dm.FindFileEntry("/p/album.jpg", mtFixed, phtNone, true, found, 0, ""));
    EXPECT_EQ(found.GUID(), main.GUID());  // its main item
    ASSERT_TRUE(dm.FindFileEntry("/p/album.jpg", mtFixed, phtWebDisplay, true, found, 0, ""));
    EXPECT_EQ(found.FileName, "/p/web.jpg");  // the main item's version of that kind
    EXPECT_FALSE(dm.FindFileEntry("/p/none.jpg", mtFixed, phtNone, true, found, 0, ""));
}

// Upper and lower case both pass. The two cases with a slash keep the full length and put it where
// a dash or the last hex digit belongs, so a check of length and braces alone would let them
// through.
TEST(ZqHelpers, ThumbnailGuidsOnlyInBracedForm) {
    struct Case {
        const char* guid;
        bool ok;
    } cases[] = {{"{E117E627-BA82-4700-9907-18BF4639A346}", true},
                 {"{e117e627-ba82-4700-9907-18bf4639a346}", true},
                 {"../../x", false},
                 {"{0}", false},
                 {"E117E627-BA82-4700-9907-18BF4639A346", false},
                 {"{E117E627/BA82-4700-9907-18BF4639A346}", false},
                 {"{E117E627-BA82-4700-9907-18BF4639A34/}", false},
                 {"", false}};
    for (const Case& c : cases) EXPECT_EQ(IsThumbFileGuid(c.guid), c.ok) << c.guid;
}

TEST(ZqHelpers, AutoCatalogFoldersMatchWholeComponentsExactly) {
    TZQDM dm(":memory:");
    // One folder ends in a slash and one does not, and both must match whole components only:
    // "/photos/inbox" is not inside "/photos/in". Blanks around the file name are ignored, case is
    // not, and "%" and "_" are plain characters.
    dm.AutoCatalogFolders = {"/photos/in/", "/x/50%_off"};
    struct Case {
        const char* name;
        bool in;
    } cases[] = {{"/photos/in/a.jpg", true},  {" /photos/in/sub/a.jpg ", true}, {"/photos/inbox/a.jpg", false},
                 {"/Photos/in/a.jpg", false}, {"/x/50%_off/a.jpg", true},       {"/x/50X_off/a.jpg", false},
                 {"/photos/a.jpg", false}};
    for (const Case& c : cases) EXPECT_EQ(dm.IsAutoCatalogFolder(c.name), c.in) << c.name;
}

TEST(ZqCatalogFile, NewFileGetsTheTablesAndAForeignFileIsRefused) {
    testing::TempDir dir;
    const std::string file = dir.file("photos.lmrcat");
    {
        // The scope closes the catalog before the file is opened again and read from outside.
        TZQDM dm(file);
        TOwned<TCatalogItem> itemOwner = MakeItem(NewGuidString(), "/p/it's; DROP TABLE zqProp; --.jpg");
        TCatalogItem& item = *itemOwner;
        dm.StoreCatalogItem(item, 0);
    }
    { TZQDM again(file); }  // opens what it made
    // Where the sqlite3 program is not installed these outside checks are skipped and the test can
    // still pass.
    if (testing::HaveProgram("sqlite3")) {
        EXPECT_EQ(testing::RunCommand("sqlite3 '" + file + "' 'PRAGMA user_version'"), "1\n");
        EXPECT_EQ(testing::RunCommand("sqlite3 '" + file + "' 'SELECT FileName FROM zqCatalogItem'"),
                  "/p/it's; DROP TABLE zqProp; --.jpg\n");
        EXPECT_EQ(testing::RunCommand("sqlite3 '" + file + "' 'SELECT count(*) FROM zqProp'"), "0\n");
    }

    const std::string foreign = dir.file("foreign.db");
    {
        // A valid SQLite database with a table of another kind: it must be refused with a message
        // of the module's own, not taken for a new file and given the catalog tables.
        TSqlConnection conn(foreign);
        conn.Exec("CREATE TABLE notes (t TEXT)");
    }
    try {
        TZQDM dm(foreign);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("is no catalog"), std::string::npos);
    }
    const std::string junk = dir.file("junk.lmrcat");
    // The stream is a temporary, closed at the end of this statement, so all 4096 bytes are in the
    // file before it is opened.
    std::ofstream(junk) << std::string(4096, 'j');
    // The braces are needed: with round brackets the statement would declare a new variable called
    // junk instead of opening the file.
    EXPECT_THROW(TZQDM{junk}, EDatabaseError);
}

TEST(ZqUnit, StartListsTheTablesOnce) {
    InitZqDataModule();
    // A second start must not add the names again, or there would be 48. One Done below empties
    // the list although Init ran twice, so the calls are not counted.
    InitZqDataModule();
    ASSERT_EQ(CatalogTableNames().size(), 24u);
    EXPECT_EQ(CatalogTableNames().front(), "zqUser");
    EXPECT_EQ(CatalogTableNames()[5], "zqCatalogItem");
    EXPECT_EQ(CatalogTableNames().back(), "zqCollectionInfo");
    EXPECT_NE(CurrentCatalogUser(), nullptr);
    DoneZqDataModule();
    EXPECT_TRUE(CatalogTableNames().empty());
}

}  // namespace
}  // namespace vx
