/*
 * Keeps an image catalog in an SQLite database, with one connection per TZQDM object through which
 * items, properties, versions and XMP values are read and written. A row is found by its GUID or
 * by the four-part file key of name, medium type, medium name and medium serial, which BindFile
 * fills in. An image is either a catalog item or a version of one: StoreCatalogItem sends known
 * versions to StoreVersion, and AddImageVersion turns an item into a version and hands its
 * belongings to the new main item. InitZqDataModule has to run before the table names and the
 * fallback user exist.
 */
#include "catalog/zq_data_module.h"

#include <filesystem>

#include "framework/common_strings.h"
#include "framework/public_unit.h"
#include "framework/translation.h"
#include "imaging/catalog_user.h"
#include "imaging/image_item.h"
#include "imaging/image_library_unit.h"
#include "metadata/macro_params.h"
#include "metadata/xmp_packet.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// CreateSchema writes this into the file's user_version. SQLite gives a new file the value 0,
// which is why the constructor takes 0 together with an empty schema as the sign of a new catalog.
constexpr int kSchemaVersion = 1;

// Rows refer to each other by GUID alone, with no foreign keys, so moving links is up to the
// methods below. MediumName and MediumSerial are NOT NULL with defaults because the file lookups
// compare with "=", which never matches NULL. Several statements read or sort by the implicit
// rowid, so the tables concerned cannot become WITHOUT ROWID tables.
const char* const kSchema = R"sql(
CREATE TABLE zqCatalogItem (
  GUID TEXT NOT NULL PRIMARY KEY, UserGUID TEXT, AutoCataloged INTEGER NOT NULL DEFAULT 0,
  FileName TEXT NOT NULL, DateTimeStamp REAL, FileSize INTEGER, FileStamp REAL, Rating INTEGER,
  MediumType INTEGER NOT NULL DEFAULT 0, MediumName TEXT NOT NULL DEFAULT '', MediumSerial INTEGER NOT NULL DEFAULT 0,
  ImageName TEXT, ImageDescription TEXT, UDF1 TEXT, UDF2 TEXT, UDF3 TEXT, UDF4 TEXT, UDF5 TEXT,
  LastUpdate REAL, zqCreated REAL);
CREATE INDEX zqCatalogItemFile ON zqCatalogItem (FileName, MediumType, MediumName, MediumSerial);
CREATE TABLE zqProp (
  GUID TEXT NOT NULL PRIMARY KEY, UserGUID TEXT, ParentGUID TEXT, PropName TEXT, PropValue TEXT,
  Quick INTEGER NOT NULL DEFAULT 0, zqCreated REAL);
CREATE INDEX zqPropParent ON zqProp (ParentGUID);
CREATE TABLE zqCatalogItemDefinition (GUID TEXT NOT NULL, CatalogItemGUID TEXT NOT NULL);
CREATE INDEX zqCatalogItemDefinitionItem ON zqCatalogItemDefinition (CatalogItemGUID, GUID);
CREATE TABLE zqImageVersion (
  GUID TEXT NOT NULL PRIMARY KEY, MainImageGUID TEXT, DateCreated REAL, VersionName TEXT,
  FileName TEXT NOT NULL, MediumType INTEGER NOT NULL DEFAULT 0, MediumName TEXT NOT NULL DEFAULT '',
  MediumSerial INTEGER NOT NULL DEFAULT 0, FileSize INTEGER, FileStamp REAL, zqPlaceHolder TEXT);
CREATE INDEX zqImageVersionFile ON zqImageVersion (FileName, MediumType, MediumName, MediumSerial);
CREATE INDEX zqImageVersionMain ON zqImageVersion (MainImageGUID, DateCreated);
CREATE TABLE zqImageXMP (GUID TEXT NOT NULL PRIMARY KEY, ImageGUID TEXT NOT NULL, XMP_Property TEXT, XMP_Value TEXT);
CREATE INDEX zqImageXMPItem ON zqImageXMP (ImageGUID, XMP_Property);
CREATE TABLE zqImageCollectionItem (GUID TEXT NOT NULL, ItemGUID TEXT, HotItem INTEGER, CollectionOrder INTEGER);
CREATE INDEX zqImageCollectionItemItem ON zqImageCollectionItem (ItemGUID);
)sql";

// The constructor refuses an existing file that lacks one of these. A table added here makes every
// older catalog without it unopenable unless it is created first.
const char* const kRequiredTables[] = {"zqCatalogItem",  "zqProp",     "zqCatalogItemDefinition",
                                       "zqImageVersion", "zqImageXMP", "zqImageCollectionItem"};

// The datasets: one statement each, named for the dataset they replace.
const char* const dsFilesName =
    "SELECT rowid AS RowId, * FROM zqCatalogItem WHERE FileName = :AFileName AND MediumType = :AMediumType "
    "AND MediumName = :AMediumName AND MediumSerial = :AMediumSerial";
// Matches on the file key, not the GUID, so SetAutoCataloged works with an item whose GUID was
// never loaded.
const char* const dsAutoFilesName =
    "UPDATE zqCatalogItem SET AutoCataloged = :AValue WHERE FileName = :AFileName AND MediumType = :AMediumType "
    "AND MediumName = :AMediumName AND MediumSerial = :AMediumSerial";
// The star leaves out the implicit rowid, so it is selected by name for StoreCatalogItem, which
// addresses its final update by it.
const char* const dsFilesGUID = "SELECT rowid AS RowId, * FROM zqCatalogItem WHERE GUID = :AGUID";
// A plain prefix comparison instead of LIKE, since "%" and "_" are wildcards there but ordinary
// characters in file names. Files in subfolders match too: "/photos/" finds both "/photos/a.jpg"
// and "/photos/2020/b.jpg".
const char* const dsFilesFolder =
    "SELECT * FROM zqCatalogItem WHERE substr(FileName, 1, length(:AFolder)) = :AFolder ORDER BY FileName";
// The rowid order is the order in which the definitions were added, so a list that was saved comes
// back in the same sequence.
const char* const dsItemDefItem =
    "SELECT * FROM zqCatalogItemDefinition WHERE CatalogItemGUID = :AItemGUID ORDER BY rowid";
const char* const dsItemDefItemProp =
    "SELECT * FROM zqCatalogItemDefinition WHERE GUID = :APropGUID AND CatalogItemGUID = :AItemGUID";
const char* const dsPropGUID = "SELECT * FROM zqProp WHERE GUID = :AGUID";
// IS NOT rather than "<>" keeps properties whose PropValue is NULL; with "<>" the comparison would
// yield NULL and drop them.
const char* const dsItemDefProps =
    "SELECT p.* FROM zqProp p JOIN zqCatalogItemDefinition d ON d.GUID = p.GUID "
    "WHERE d.CatalogItemGUID = :AItemGUID AND p.PropValue IS NOT :ANoPropValue ORDER BY d.rowid";
// The join means that a definition counts only if its property still has a row in zqProp.
const char* const dsFileIsProppedUnconditional =
    "SELECT count(1) AS NrCount FROM zqProp p JOIN zqCatalogItemDefinition d ON d.GUID = p.GUID "
    "WHERE d.CatalogItemGUID = :AItemGUID";
// The rowid settles ties between versions with the same date, which keeps the order stable for
// FindVersionByPlaceHolder, where the first match wins.
const char* const dsFileVersions =
    "SELECT * FROM zqImageVersion WHERE MainImageGUID = :AMainImageGUID ORDER BY DateCreated, rowid";
const char* const dsFileVersion =
    "SELECT * FROM zqImageVersion WHERE FileName = :AFileName AND MediumType = :AMediumType "
    "AND MediumName = :AMediumName AND MediumSerial = :AMediumSerial";
// Selects the columns of zqCatalogItem only, so that LoadItemByFile can read the row just like one
// from dsFilesName.
const char* const dsFileMainVersion =
    "SELECT c.* FROM zqCatalogItem c JOIN zqImageVersion v ON c.GUID = v.MainImageGUID "
    "WHERE v.FileName = :AFileName AND v.MediumType = :AMediumType AND v.MediumName = :AMediumName "
    "AND v.MediumSerial = :AMediumSerial";
const char* const dsFileVersionGUID = "SELECT * FROM zqImageVersion WHERE GUID = :AGuid";
const char* const dsXMPTagForItem = "SELECT * FROM zqImageXMP WHERE ImageGUID = :AGUID AND XMP_Property = :AProperty";
const char* const Cmd = "UPDATE zqImageCollectionItem SET ItemGUID = :ANewGUID WHERE ItemGUID = :AOldGUID";

// Null until InitZqDataModule has run and again after DoneZqDataModule; the null value also tells
// the first of these that there is work to do.
std::vector<std::string>* gTableNames = nullptr;
// Stand-by user for when DefaultUser returns none. It is created at most once and kept from then
// on.
TzqUser* gOwnUser = nullptr;

// Gives an empty string when there is no user at all, so callers need no null check of their own.
std::string CurrentUserGuid() {
    TzqUser* user = CurrentCatalogUser();
    return user ? user->GUID() : std::string();
}

// Lets database errors through. AddImageVersion relies on that to abandon its transaction, while
// ReplaceCollectionItemGuid wraps this call and swallows them.
void ReplaceGuidInCollections(TSqlConnection& conn, const std::string& newGuid, const std::string& oldGuid) {
    TSqlQuery q(conn, Cmd);
    q->Bind("ANewGUID", newGuid);
    q->Bind("AOldGUID", oldGuid);
    q.Run();
}

}  // namespace

// Opens the catalog and either builds the schema or checks that the file is a catalog. An
// exception here leaves no object behind, and conn_, already constructed, is released by its
// unique_ptr.
TZQDM::TZQDM(const std::string& fileName) : conn_(std::make_unique<TSqlConnection>(fileName)) {
    int version = 0;
    {
        // The inner block ends the statement before CreateSchema can run, so no read is still open
        // when the tables are created.
        TSqlQuery q(*conn_, "PRAGMA user_version");
        if (q->Step()) version = static_cast<int>(q->Int("user_version"));
    }
    int64_t tables = 0;
    {
        TSqlQuery q(*conn_, "SELECT count(*) AS N FROM sqlite_schema");
        if (q->Step()) tables = q->Int("N");
    }
    // Both conditions are needed. A database of another kind may well have user_version 0, but it
    // has tables, so it goes to the check below instead of getting the schema added to it.
    if (version == 0 && tables == 0) {
        CreateSchema();
        return;
    }
    for (const char* table : kRequiredTables) {
        TSqlQuery q(*conn_, "SELECT count(*) AS N FROM sqlite_schema WHERE type = 'table' AND name = :AName");
        q->Bind("AName", std::string(table));
        // An aggregate without GROUP BY yields one row even when nothing matches, so a missing
        // table shows up as N = 0 rather than as an absent row.
        if (!q->Step() || q->Int("N") == 0)
            throw EDatabaseError("\"" + fileName + "\" is no catalog: the table " + table + " is missing");
    }
}

TZQDM::~TZQDM() = default;

// One transaction covers the tables and the version number. If half of the tables stayed behind
// after a failure, the next opening would no longer see an empty file and would reject it for the
// missing ones.
void TZQDM::CreateSchema() {
    TSqlTransaction t(*conn_);
    conn_->Exec(kSchema);
    conn_->Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    t.Commit();
}

// Binds the four parts of the file key by name, so a statement passed in must contain all four of
// these parameters, in whatever order. Note that the serial comes before the medium name in the
// arguments, unlike in the SQL. Going through CatalogFileKey here keeps the names searched for in
// the same form as the names stored.
void TZQDM::BindFile(TSqlStatement& ds, const std::string& fileName, TMediumType mediumType, int32_t mediumSerial,
                     const std::string& mediumName) {
    ds.Bind("AFileName", CatalogFileKey(fileName));
    ds.Bind("AMediumType", static_cast<int>(mediumType));
    ds.Bind("AMediumName", mediumName);
    ds.Bind("AMediumSerial", mediumSerial);
}

// ---- catalog items

void TZQDM::StoreCatalogItem(TCatalogItem& item, int autoCataloged) {
    const std::string key = CatalogFileKey(item.FileName);
    int64_t rowId = 0;
    {
        // The GUID is tried first, because it still identifies the row after the file has been
        // renamed or moved; the update then brings the file key up to date. Rowids given out by
        // SQLite start at 1, so 0 can stand for "not found" from here on.
        TSqlQuery q(*conn_, dsFilesGUID);
        q->Bind("AGUID", item.GUID());
        if (q->Step()) rowId = q->Int("RowId");
    }
    // Looks for a row with the same file but another GUID. On a match it sets rowId and changes
    // the caller's item, which is why item is not const.
    auto findByFile = [&] {
        TSqlQuery q(*conn_, dsFilesName);
        BindFile(*q, key, item.MediumType, item.MediumSerial, item.MediumName);
        if (!q->Step()) return false;
        rowId = q->Int("RowId");
        // Whatever is written later under the item's GUID must join this row.
        item.SetGUID(q->Text("GUID"));
        return true;
    };
    if (rowId == 0) {
        // Must come before the lookup by file and the insert: an object whose GUID belongs to a
        // version would otherwise get a second existence as a catalog item.
        if (StoreVersion(item)) return;
        if (!findByFile()) {
            // The lookup by file failed with the medium data the caller gave. If the medium can be
            // reached, the data are read afresh through a TImageItem and the search is repeated
            // with them.
            TImageItem* probe = Construct<TImageItem>();
            try {
                probe->SetFileName(item.FileName);
                probe->SetMediumType(item.MediumType);
                probe->SetMediumName(item.MediumName);
                probe->SetMediumSerial(item.MediumSerial);
                if (probe->IsMediumAvailable()) {
                    probe->RefreshFileInfo(false);
                    item.FileName = probe->FileName();
                    item.MediumType = probe->MediumType();
                    item.MediumName = probe->MediumName();
                    item.MediumSerial = probe->MediumSerial();
                }
            } catch (...) {
                // The probe is a raw pointer, so it has to be freed on the failure path as well
                // before the exception goes on.
                FreeObject(probe);
                throw;
            }
            FreeObject(probe);
            // The return value is not needed, since a match shows in rowId; if that is still 0,
            // the item is new.
            findByFile();
        }
    }
    // Taken once, so that zqCreated and LastUpdate of a new row are exactly equal.
    const TDateTime now = Now();
    if (rowId == 0) {
        // The caller's item receives the user as well, and so agrees with the stored row
        // afterwards. An owner that is already set is kept.
        if (item.UserGUID.empty()) item.UserGUID = CurrentUserGuid();
        // The insert holds what the update below leaves alone: GUID, UserGUID, AutoCataloged and
        // zqCreated. Storing an existing item again therefore ignores the autoCataloged argument;
        // SetAutoCataloged changes that flag. FileName is included because its column is NOT NULL.
        TSqlQuery q(*conn_,
                    "INSERT INTO zqCatalogItem (GUID, UserGUID, AutoCataloged, FileName, zqCreated) "
                    "VALUES (:AGUID, :AUserGUID, :AAuto, :AFileName, :ANow)");
        q->Bind("AGUID", item.GUID());
        q->Bind("AUserGUID", item.UserGUID);
        q->Bind("AAuto", autoCataloged);
        q->Bind("AFileName", key);
        q->Bind("ANow", now);
        q.Run();
        rowId = conn_->LastInsertRowId();
    }
    // New and existing rows meet here, so a column added to the item needs its value written in
    // this one place only.
    TSqlQuery q(*conn_,
                "UPDATE zqCatalogItem SET FileName = :AFileName, DateTimeStamp = :ADateTimeStamp, "
                "FileSize = :AFileSize, FileStamp = :AFileStamp, Rating = :ARating, MediumType = :AMediumType, "
                "MediumName = :AMediumName, MediumSerial = :AMediumSerial, ImageName = :AImageName, "
                "ImageDescription = :AImageDescription, UDF1 = :AUDF1, UDF2 = :AUDF2, UDF3 = :AUDF3, "
                "UDF4 = :AUDF4, UDF5 = :AUDF5, LastUpdate = :ANow WHERE rowid = :ARowId");
    BindFile(*q, key, item.MediumType, item.MediumSerial, item.MediumName);
    q->Bind("ADateTimeStamp", item.DateTimeStamp);
    // Widened to 64 bits so that a size above 2147483647 does not turn negative: 3000000000 is
    // stored as 3000000000.
    q->Bind("AFileSize", static_cast<int64_t>(item.FileSize));
    q->Bind("AFileStamp", item.FileStamp);
    q->Bind("ARating", item.Rating);
    q->Bind("AImageName", item.ImageName);
    q->Bind("AImageDescription", item.ImageDescription.Text());
    q->Bind("AUDF1", item.UDF1);
    q->Bind("AUDF2", item.UDF2);
    q->Bind("AUDF3", item.UDF3);
    q->Bind("AUDF4", item.UDF4);
    q->Bind("AUDF5", item.UDF5);
    q->Bind("ANow", now);
    q->Bind("ARowId", rowId);
    q.Run();
}

bool TZQDM::LoadCatalogItemByFile(const std::string& fileName, TMediumType mediumType, TCatalogItem& item,
                                  int32_t mediumSerial, const std::string& mediumName) {
    return LoadItemByFile(dsFilesName, fileName, mediumType, item, mediumSerial, mediumName);
}

// Works with whatever statement it is given, provided that it takes the four file parameters and
// returns the columns of zqCatalogItem. Only the first row is used, and item stays untouched when
// there is none.
bool TZQDM::LoadItemByFile(const std::string& dataset, const std::string& fileName, TMediumType mediumType,
                           TCatalogItem& item, int32_t mediumSerial, const std::string& mediumName) {
    TSqlQuery q(*conn_, dataset);
    BindFile(*q, fileName, mediumType, mediumSerial, mediumName);
    if (!q->Step()) return false;
    ReadCatalogItemFields(item, *q, false);
    return true;
}

// Copies the current row, so Step must have returned true before. With identityOnly the fields
// after the early return keep their former values.
void TZQDM::ReadCatalogItemFields(TCatalogItem& item, TSqlStatement& ds, bool identityOnly) {
    item.SetGUID(ds.Text("GUID"));
    item.FileName = ExpandCatalogFileName(ds.Text("FileName"));
    item.DateTimeStamp = ds.Real("DateTimeStamp");
    // Everything but 1 counts as a fixed medium, including the column default 0.
    item.MediumType = ds.Int("MediumType") == 1 ? mtSwapable : mtFixed;
    item.MediumName = ds.Text("MediumName");
    item.MediumSerial = static_cast<int32_t>(ds.Int("MediumSerial"));
    item.Rating = static_cast<int>(ds.Int("Rating"));
    // A row without an owner is treated as belonging to the current user; the database itself is
    // not changed by this.
    item.UserGUID = ds.IsNull("UserGUID") ? CurrentUserGuid() : ds.Text("UserGUID");
    if (identityOnly) return;
    item.FileSize = static_cast<uint32_t>(ds.Int("FileSize"));
    item.FileStamp = ds.Real("FileStamp");
    item.ImageName = ds.Text("ImageName");
    item.ImageDescription.SetText(ds.Text("ImageDescription"));
    item.UDF1 = ds.Text("UDF1");
    item.UDF2 = ds.Text("UDF2");
    item.UDF3 = ds.Text("UDF3");
    item.UDF4 = ds.Text("UDF4");
    item.UDF5 = ds.Text("UDF5");
    // HotItem is a column of zqImageCollectionItem, so it is there only if the statement brings
    // that table in. Asking first lets one reader serve both kinds of statement.
    if (ds.HasColumn("HotItem")) item.HotItem = static_cast<int>(ds.Int("HotItem"));
}

// The result says whether the item's own row was deleted. It is false for a file that was not a
// catalog item, even if deleteRelated removed version rows.
bool TZQDM::DeleteCatalogItemByFile(const std::string& fileName, TMediumType mediumType, bool deleteRelated,
                                    int32_t mediumSerial, const std::string& mediumName) {
    TOwned<TCatalogItem> fileOwner;
    TCatalogItem& file = *fileOwner;
    file.FileName = fileName;
    file.MediumType = mediumType;
    file.MediumSerial = mediumSerial;
    file.MediumName = mediumName;
    if (deleteRelated) {
        try {
            // Has to run while the item's row still exists, because its subquery takes the main
            // GUID from zqCatalogItem. The second call handles the other direction, where the file
            // is itself recorded as a version.
            DeleteVersionsByFile(file);
            DeleteVersionRowsOfItem(file);
        } catch (const EDatabaseError&) {
            // Related data is best effort; the item's own row still goes.
        }
    }
    TSqlQuery q(*conn_,
                "DELETE FROM zqCatalogItem WHERE FileName = :AFileName AND MediumType = :AMediumType "
                "AND MediumName = :AMediumName AND MediumSerial = :AMediumSerial");
    BindFile(*q, fileName, mediumType, mediumSerial, mediumName);
    q.Run();
    // Changes reports on the latest statement, so no other write may come between the delete and
    // this line.
    return conn_->Changes() > 0;
}

// A file that is not in the catalog matches no row, and the call then has no effect.
void TZQDM::SetAutoCataloged(const TCatalogItem& item, int value) {
    TSqlQuery q(*conn_, dsAutoFilesName);
    BindFile(*q, item.FileName, item.MediumType, item.MediumSerial, item.MediumName);
    q->Bind("AValue", value);
    q.Run();
}

void TZQDM::FilesInFolder(const std::string& folder, TCatalogItems& result) {
    std::string prefix = folder;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    // The prefix must end in exactly one slash, so that "/photos" does not also match
    // "/photos2/a.jpg". "/photos//" becomes "/photos/", while the root stays "/" instead of
    // growing to "//".
    if (prefix != "/") prefix += '/';
    TSqlQuery q(*conn_, dsFilesFolder);
    q->Bind("AFolder", prefix);
    while (q->Step()) {
        ReadCatalogItemFields(*result.AddObject(), *q, false);
    }
}

// ---- property definitions

void TZQDM::LoadItemDefinitions(TCatalogItem& item) {
    item.Definition().Clear();
    TSqlQuery q(*conn_, dsItemDefItem);
    q->Bind("AItemGUID", item.GUID());
    while (q->Step()) {
        TOwned<TCatalogItemProp> propOwner;
        TCatalogItemProp& prop = *propOwner;
        prop.SetGUID(q->Text("GUID"));
        item.Definition().AddCopy(prop);
    }
}

// Deletes and rewrites the whole set in one transaction, so a failure in between does not cost the
// item its properties. New rows are added in list order, which preserves that order for
// LoadItemDefinitions.
void TZQDM::SaveItemDefinitions(const TCatalogItem& item) {
    TSqlTransaction t(*conn_);
    {
        TSqlQuery q(*conn_, "DELETE FROM zqCatalogItemDefinition WHERE CatalogItemGUID = :AItemGUID");
        q->Bind("AItemGUID", item.GUID());
        q.Run();
    }
    for (const TCatalogItemProp& prop : item.Definition()) AddItemDefinition(item, prop);
    t.Commit();
}

// The table has no unique constraint on the pair, so this lookup is what prevents a duplicate
// link. Defining the same property twice is therefore harmless.
void TZQDM::DefineProp(const std::string& itemGuid, const std::string& propGuid) {
    {
        TSqlQuery q(*conn_, dsItemDefItemProp);
        q->Bind("APropGUID", propGuid);
        q->Bind("AItemGUID", itemGuid);
        if (q->Step()) return;
    }
    TSqlQuery q(*conn_, "INSERT INTO zqCatalogItemDefinition (GUID, CatalogItemGUID) VALUES (:APropGUID, :AItemGUID)");
    q->Bind("APropGUID", propGuid);
    q->Bind("AItemGUID", itemGuid);
    q.Run();
}

// Links the property and keeps the Uncataloged mark in step: a property that is not automatic ends
// that state, an automatic one leaves it as it is.
void TZQDM::AddItemDefinition(const TCatalogItem& item, const TCatalogItemProp& prop) {
    DefineProp(item.GUID(), prop.GUID());
    // Without this return, a call to add the Uncataloged mark could go on to the removal at the
    // end.
    if (prop.GUID() == kUncatalogedPropGuid) return;
    // A definition loaded from the catalog carries only its GUID: ask the catalog whether it is automatic.
    std::string value = prop.PropValue;
    if (value.empty()) {
        TOwned<TCatalogItemProp> storedOwner;
        TCatalogItemProp& stored = *storedOwner;
        if (LoadCatalogProp(prop.GUID(), stored)) value = stored.PropValue;
    }
    if (value != kAutoPropValue) RemoveItemDefinitionByGuid(item, kUncatalogedPropGuid);
}

void TZQDM::RemoveItemDefinitionByGuid(const TCatalogItem& item, const std::string& propGuid) {
    TSqlQuery q(*conn_, "DELETE FROM zqCatalogItemDefinition WHERE GUID = :APropGUID AND CatalogItemGUID = :AItemGUID");
    q->Bind("APropGUID", propGuid);
    q->Bind("AItemGUID", item.GUID());
    q.Run();
}

// Taking away the last property puts the item back under Uncataloged, so that it can still be
// found by property. Removing the Uncataloged mark itself is exempt, or it would come straight
// back.
void TZQDM::RemoveItemDefinition(const TCatalogItem& item, const TCatalogItemProp& prop) {
    RemoveItemDefinitionByGuid(item, prop.GUID());
    if (prop.GUID() != kUncatalogedPropGuid && !HasDefinitions(item)) {
        // The property row has to exist before the link is made, because HasDefinitions and
        // LoadItemProps join with zqProp and would not see the link otherwise.
        EnsureBuiltInProp(kUncatalogedPropGuid, _("Uncataloged"));
        DefineProp(item.GUID(), kUncatalogedPropGuid);
    }
}

// Counts automatic properties too, so an item left with only Main Versions still has definitions.
bool TZQDM::HasDefinitions(const TCatalogItem& item) {
    TSqlQuery q(*conn_, dsFileIsProppedUnconditional);
    q->Bind("AItemGUID", item.GUID());
    return q->Step() && q->Int("NrCount") > 0;
}

// Adds to the list without clearing it and skips GUIDs already in it, so the results for several
// items can be gathered in one list without repeats.
void TZQDM::LoadItemProps(const TCatalogItem& item, TCatalogItemProps& list, bool includeAutomatic,
                          bool identityOnly) {
    TSqlQuery q(*conn_, dsItemDefProps);
    q->Bind("AItemGUID", item.GUID());
    // The statement leaves out properties with exactly this value. To include the automatic ones,
    // "!" is passed in place of kAutoPropValue, so that the same statement serves both cases.
    q->Bind("ANoPropValue", std::string(includeAutomatic ? "!" : kAutoPropValue));
    while (q->Step()) {
        std::string guid = q->Text("GUID");
        bool known = false;
        for (const TCatalogItemProp& p : list) known = known || p.GUID() == guid;
        if (known) continue;
        TOwned<TCatalogItemProp> propOwner;
        TCatalogItemProp& prop = *propOwner;
        if (identityOnly)
            prop.SetGUID(guid);
        else
            ReadCatalogPropFields(prop, *q);
        list.AddCopy(prop);
    }
}

// Creates the property on first use only. An existing row keeps its name, so a later change of the
// program's language does not rename it.
void TZQDM::EnsureBuiltInProp(const char* guid, const std::string& name) {
    TOwned<TCatalogItemProp> propOwner;
    TCatalogItemProp& prop = *propOwner;
    if (LoadCatalogProp(guid, prop)) return;
    prop.SetGUID(guid);
    prop.PropName = name;
    prop.PropValue = kAutoPropValue;
    StoreCatalogProp(kBuiltInPropParent, prop);
}

// Strips the item of its manual properties and marks it Uncataloged; automatic ones such as Main
// Versions stay.
void TZQDM::AddToUncataloged(const TCatalogItem& item) {
    EnsureBuiltInProp(kUncatalogedPropGuid, _("Uncataloged"));
    TOwned<TCatalogItemProps> manualOwner;
    TCatalogItemProps& manual = *manualOwner;
    // The GUIDs are collected completely before the first delete, so no rows are removed from
    // under a running query.
    LoadItemProps(item, manual, false, true);
    for (const TCatalogItemProp& p : manual) RemoveItemDefinitionByGuid(item, p.GUID());
    DefineProp(item.GUID(), kUncatalogedPropGuid);
}

void TZQDM::AddToMainVersions(const TCatalogItem& item) {
    EnsureBuiltInProp(kMainVersionsPropGuid, _("Main Versions"));
    DefineProp(item.GUID(), kMainVersionsPropGuid);
}

// ---- properties

void TZQDM::StoreCatalogProp(const std::string& parentGuid, const TCatalogItemProp& prop) {
    // A property that is its own parent would form a loop in the tree, so the request is dropped
    // silently.
    if (parentGuid == prop.GUID()) return;
    try {
        bool found = false;
        {
            TSqlQuery q(*conn_, dsPropGUID);
            q->Bind("AGUID", prop.GUID());
            found = q->Step();
        }
        // UserGUID and zqCreated are written at creation only. Storing the property again changes
        // its parent, name, value and Quick flag but not its owner or date.
        if (!found) {
            TSqlQuery q(*conn_, "INSERT INTO zqProp (GUID, UserGUID, zqCreated) VALUES (:AGUID, :AUserGUID, :ANow)");
            q->Bind("AGUID", prop.GUID());
            q->Bind("AUserGUID", CurrentUserGuid());
            q->Bind("ANow", Now());
            q.Run();
        }
        TSqlQuery q(*conn_,
                    "UPDATE zqProp SET ParentGUID = :AParentGUID, PropName = :APropName, PropValue = :APropValue, "
                    "Quick = :AQuick WHERE GUID = :AGUID");
        q->Bind("AParentGUID", parentGuid);
        q->Bind("APropName", prop.PropName);
        q->Bind("APropValue", prop.PropValue);
        q->Bind("AQuick", prop.Quick ? 1 : 0);
        q->Bind("AGUID", prop.GUID());
        q.Run();
    } catch (const EDatabaseError&) {
        // The property stays unstored; callers go on without it.
    }
}

bool TZQDM::LoadCatalogProp(const std::string& guid, TCatalogItemProp& prop) {
    TSqlQuery q(*conn_, dsPropGUID);
    q->Bind("AGUID", guid);
    if (!q->Step()) return false;
    ReadCatalogPropFields(prop, *q);
    return true;
}

void TZQDM::ReadCatalogPropFields(TCatalogItemProp& prop, TSqlStatement& ds) {
    prop.SetGUID(ds.Text("GUID"));
    prop.PropName = ds.Text("PropName");
    prop.PropValue = ds.Text("PropValue");
    prop.Quick = ds.Int("Quick") == 1;
    prop.Created = ds.Real("zqCreated");
}

// ---- versions

void TZQDM::MoveVersionsUnder(const std::string& fromGuid, const TCatalogItem& mainItem) {
    TOwned<TCatalogItem> fromOwner;
    TCatalogItem& from = *fromOwner;
    from.SetGUID(fromGuid);
    TOwned<TCatalogItems> versionsOwner;
    TCatalogItems& versions = *versionsOwner;
    LoadVersionsOfMain(from, versions);
    for (TCatalogItem& v : versions) {
        // Cleared so that a moved version does not take a placeholder kind away from a version
        // that mainItem already has.
        v.PlaceHolders = PlaceHolderBit(phtNone);
        TOwned<TCatalogItem> movedOwner;
        TCatalogItem& moved = *movedOwner;
        AddImageVersion(mainItem, v, moved);
    }
}

// Makes a file a version of mainItem inside a transaction and returns the stored row in result.
// Suppose b.jpg is a catalog item with versions c and d and becomes a version of a.jpg: c and d
// move under a.jpg, which also takes over b's properties and collection places, b's item row goes,
// and b gets a version row. Failures leave as exceptions; the return value is true otherwise.
bool TZQDM::AddImageVersion(const TCatalogItem& mainItem, const TCatalogItem& version, TCatalogItem& result) {
    TSqlTransaction t(*conn_);
    TOwned<TCatalogItem> formerOwner;
    TCatalogItem& former = *formerOwner;
    if (LoadCatalogItemByFile(version.FileName, version.MediumType, former, version.MediumSerial, version.MediumName) &&
        former.GUID() != mainItem.GUID()) {
        // Has to precede the deletion of the former item, while its GUID is still the link to its
        // versions. The condition above leaves mainItem itself out, which would otherwise be
        // deleted here.
        MoveVersionsUnder(former.GUID(), mainItem);
        if (HasDefinitions(former)) {
            LoadItemDefinitions(former);
            for (const TCatalogItemProp& p : former.Definition()) AddItemDefinition(mainItem, p);
        }
        // Unlike the public form, a failure here must undo the whole move.
        ReplaceGuidInCollections(*conn_, mainItem.GUID(), former.GUID());
        TSqlQuery q(*conn_, "DELETE FROM zqCatalogItem WHERE GUID = :AGUID");
        q->Bind("AGUID", former.GUID());
        q.Run();
    }
    // A placeholder kind belongs to one version per main item, so the others give up the kinds
    // this one claims before its own row is written.
    if (version.PlaceHolders != PlaceHolderBit(phtNone))
        UpdateVersionPlaceHolders(mainItem.GUID(), version.GUID(), version.PlaceHolders, phtNone);
    std::string guid;
    {
        // The file key decides, not version.GUID(). A file that is already a version of another
        // main item keeps its row and GUID and just changes its parent.
        TSqlQuery q(*conn_, dsFileVersion);
        BindFile(*q, version.FileName, version.MediumType, version.MediumSerial, version.MediumName);
        if (q->Step()) guid = q->Text("GUID");
    }
    if (guid.empty()) {
        // The new row gets a fresh GUID, not the one in version, so callers must take the GUID
        // from result.
        guid = NewGuidString();
        TSqlQuery q(*conn_, "INSERT INTO zqImageVersion (GUID, FileName) VALUES (:AGuid, :AFileName)");
        q->Bind("AGuid", guid);
        q->Bind("AFileName", CatalogFileKey(version.FileName));
        q.Run();
    }
    {
        // FileSize and FileStamp are not among these columns: a reused row keeps its values, and
        // StoreVersion is what writes them.
        TSqlQuery q(*conn_,
                    "UPDATE zqImageVersion SET MainImageGUID = :AMainImageGUID, DateCreated = :ADateCreated, "
                    "VersionName = :AVersionName, FileName = :AFileName, MediumType = :AMediumType, "
                    "MediumName = :AMediumName, MediumSerial = :AMediumSerial, zqPlaceHolder = :APlaceHolder "
                    "WHERE GUID = :AGuid");
        BindFile(*q, version.FileName, version.MediumType, version.MediumSerial, version.MediumName);
        q->Bind("AMainImageGUID", mainItem.GUID());
        q->Bind("ADateCreated", version.DateTimeStamp);
        q->Bind("AVersionName", version.ImageName);
        q->Bind("APlaceHolder", PlaceHoldersToString(version.PlaceHolders));
        q->Bind("AGuid", guid);
        q.Run();
    }
    {
        TSqlQuery q(*conn_, dsFileVersionGUID);
        q->Bind("AGuid", guid);
        if (q->Step()) ReadVersionFields(result, *q);
    }
    t.Commit();
    return true;
}

// Returns false, with nothing changed, when the GUID is not that of a version; StoreCatalogItem
// then goes on to treat the object as an item. The link to the main item is not touched here.
bool TZQDM::StoreVersion(const TCatalogItem& item) {
    {
        TSqlQuery q(*conn_, dsFileVersionGUID);
        q->Bind("AGuid", item.GUID());
        if (!q->Step()) return false;
    }
    TSqlQuery q(*conn_,
                "UPDATE zqImageVersion SET FileName = :AFileName, DateCreated = :ADateCreated, "
                "MediumType = :AMediumType, MediumName = :AMediumName, MediumSerial = :AMediumSerial, "
                "VersionName = :AVersionName, FileSize = :AFileSize, FileStamp = :AFileStamp, "
                "zqPlaceHolder = :APlaceHolder WHERE GUID = :AGuid");
    BindFile(*q, item.FileName, item.MediumType, item.MediumSerial, item.MediumName);
    q->Bind("ADateCreated", item.DateTimeStamp);
    q->Bind("AVersionName", item.ImageName);
    q->Bind("AFileSize", static_cast<int64_t>(item.FileSize));
    q->Bind("AFileStamp", item.FileStamp);
    q->Bind("APlaceHolder", PlaceHoldersToString(item.PlaceHolders));
    q->Bind("AGuid", item.GUID());
    q.Run();
    return true;
}

bool TZQDM::FindVersionByFile(const std::string& fileName, TMediumType mediumType, TCatalogItem& item,
                              int32_t mediumSerial, const std::string& mediumName) {
    // Locks only if UseLocks is set. As it is declared before the query, it is released after the
    // statement has been closed, on either return path.
    std::unique_lock<std::recursive_mutex> lock(CatalogVersionLock(), std::defer_lock);
    if (UseLocks) lock.lock();
    TSqlQuery q(*conn_, dsFileVersion);
    BindFile(*q, fileName, mediumType, mediumSerial, mediumName);
    if (!q->Step()) return false;
    ReadVersionFields(item, *q);
    return true;
}

// The file given is that of the version, while item receives its main image. A file that is not a
// version gives false.
bool TZQDM::FindMainOfVersion(const std::string& fileName, TMediumType mediumType, TCatalogItem& item,
                              int32_t mediumSerial, const std::string& mediumName) {
    return LoadItemByFile(dsFileMainVersion, fileName, mediumType, item, mediumSerial, mediumName);
}

// Appends to the list, oldest version first. Only the GUID of mainItem is used, so callers may
// pass an object with nothing else set.
void TZQDM::LoadVersionsOfMain(const TCatalogItem& mainItem, TCatalogItems& list) {
    TSqlQuery q(*conn_, dsFileVersions);
    q->Bind("AMainImageGUID", mainItem.GUID());
    while (q->Step()) {
        ReadVersionFields(*list.AddObject(), *q);
    }
}

// A version is carried in a TCatalogItem, with VersionName in ImageName and DateCreated in
// DateTimeStamp. AddImageVersion and StoreVersion map them back the same way, so all three must
// agree.
void TZQDM::ReadVersionFields(TCatalogItem& item, TSqlStatement& ds) {
    item.SetGUID(ds.Text("GUID"));
    item.FileName = ExpandCatalogFileName(ds.Text("FileName"));
    item.DateTimeStamp = ds.Real("DateCreated");
    item.MediumType = ds.Int("MediumType") == 1 ? mtSwapable : mtFixed;
    item.MediumName = ds.Text("MediumName");
    item.MediumSerial = static_cast<int32_t>(ds.Int("MediumSerial"));
    item.ImageName = ds.Text("VersionName");
    item.PlaceHolders = StringToPlaceHolders(ds.Text("zqPlaceHolder"));
    // Kept, so that the next StoreVersion does not write zeros over them.
    item.FileSize = static_cast<uint32_t>(ds.Int("FileSize"));
    item.FileStamp = ds.Real("FileStamp");
}

// Removes the versions that hang under the file as a main item, not a version row for the file
// itself.
void TZQDM::DeleteVersionsByFile(const TCatalogItem& item) {
    TSqlQuery q(*conn_,
                "DELETE FROM zqImageVersion WHERE MainImageGUID IN (SELECT GUID FROM zqCatalogItem "
                "WHERE FileName = :AFileName AND MediumType = :AMediumType AND MediumName = :AMediumName "
                "AND MediumSerial = :AMediumSerial)");
    BindFile(*q, item.FileName, item.MediumType, item.MediumSerial, item.MediumName);
    q.Run();
}

// Removes the row that records the file itself as a version, and leaves versions under it alone.
void TZQDM::DeleteVersionRowsOfItem(const TCatalogItem& item) {
    TSqlQuery q(*conn_,
                "DELETE FROM zqImageVersion WHERE FileName = :AFileName AND MediumType = :AMediumType "
                "AND MediumName = :AMediumName AND MediumSerial = :AMediumSerial");
    BindFile(*q, item.FileName, item.MediumType, item.MediumSerial, item.MediumName);
    q.Run();
}

// Takes the given kinds from all versions of the main item except versionGuid, adding the default
// kind in their place. With email as the kind, a version holding email and print keeps print,
// loses email and gains the default; one holding only print is skipped and not written.
void TZQDM::UpdateVersionPlaceHolders(const std::string& mainGuid, const std::string& versionGuid,
                                      TCatalogVersionPlaceHolderTypes kinds,
                                      TCatalogVersionPlaceHolderType defaultKind) {
    TOwned<TCatalogItem> mainItemOwner;
    TCatalogItem& mainItem = *mainItemOwner;
    mainItem.SetGUID(mainGuid);
    TOwned<TCatalogItems> versionsOwner;
    TCatalogItems& versions = *versionsOwner;
    LoadVersionsOfMain(mainItem, versions);
    for (const TCatalogItem& v : versions) {
        if (v.GUID() == versionGuid || (v.PlaceHolders & kinds) == 0) continue;
        TCatalogVersionPlaceHolderTypes set =
            static_cast<TCatalogVersionPlaceHolderTypes>((v.PlaceHolders & ~kinds) | PlaceHolderBit(defaultKind));
        TSqlQuery q(*conn_, "UPDATE zqImageVersion SET zqPlaceHolder = :APlaceHolder WHERE GUID = :AGuid");
        q->Bind("APlaceHolder", PlaceHoldersToString(set));
        q->Bind("AGuid", v.GUID());
        q.Run();
    }
}

// Works on versions sorted by date, so the oldest one with the kind wins.
bool TZQDM::FindVersionByPlaceHolder(const std::string& mainGuid, TCatalogVersionPlaceHolderType kind,
                                     TCatalogItem& item) {
    TOwned<TCatalogItem> mainItemOwner;
    TCatalogItem& mainItem = *mainItemOwner;
    mainItem.SetGUID(mainGuid);
    TOwned<TCatalogItems> versionsOwner;
    TCatalogItems& versions = *versionsOwner;
    LoadVersionsOfMain(mainItem, versions);
    auto first = [&](TCatalogVersionPlaceHolderType k) {
        for (const TCatalogItem& v : versions)
            if (v.PlaceHolders & PlaceHolderBit(k)) {
                item.AssignFrom(&v);
                return true;
            }
        return false;
    };
    if (first(kind)) return true;
    // Web, slide, email and print can fall back on the album version. If no version is marked for
    // email, for example, the one marked for album display is returned; other kinds simply fail.
    bool display = kind == phtWebDisplay || kind == phtSlideDisplay || kind == phtEmail || kind == phtPrint;
    return display && first(phtAlbumDisplay);
}

// ---- XMP

bool TZQDM::StoreXmpValues(const TXMP* packet, const std::string& imageGuid) {
    if (!packet || !packet->DataModel()) return false;
    TSqlTransaction t(*conn_);
    TMacroParams* params = packet->DataModel()->Params;
    for (int i = 0; params && i < params->Count(); ++i) StoreXmpValue(*params->GetItem(i), imageGuid);
    t.Commit();
    return true;
}

void TZQDM::StoreXmpValue(const TMacroParam& param, const std::string& imageGuid) {
    // A group has no value of its own and so gets no row; its members are stored by the recursion
    // at the end, directly under the image and without a link to the group.
    if (param.ParamType() != ptGroup) {
        std::string guid;
        {
            // Image and property name together identify a value, so storing a tag again overwrites
            // its row instead of adding another.
            TSqlQuery q(*conn_, dsXMPTagForItem);
            q->Bind("AGUID", imageGuid);
            q->Bind("AProperty", param.ParamCommand());
            if (q->Step()) guid = q->Text("GUID");
        }
        if (guid.empty()) {
            guid = NewGuidString();
            TSqlQuery q(
                *conn_,
                "INSERT INTO zqImageXMP (GUID, ImageGUID, XMP_Property) VALUES (:AGuid, :AImageGUID, :AProperty)");
            q->Bind("AGuid", guid);
            q->Bind("AImageGUID", imageGuid);
            q->Bind("AProperty", param.ParamCommand());
            q.Run();
        }
        TSqlQuery q(*conn_, "UPDATE zqImageXMP SET XMP_Value = :AValue WHERE GUID = :AGuid");
        q->Bind("AValue", param.GetSortText());
        q->Bind("AGuid", guid);
        q.Run();
    }
    TMacroParams* subs = param.SubParams();
    for (int i = 0; subs && i < subs->Count(); ++i) StoreXmpValue(*subs->GetItem(i), imageGuid);
}

// ---- other

void TZQDM::ReplaceCollectionItemGuid(const TCatalogItem& newItem, const TCatalogItem& oldItem) {
    try {
        ReplaceGuidInCollections(*conn_, newItem.GUID(), oldItem.GUID());
    } catch (const EDatabaseError&) {
        // Memberships stay with the old GUID; the caller goes on.
    }
}

// Linux has no short names: every name is its own key, whatever its length.
std::string TZQDM::CatalogFileKey(const std::string& fileName) {
    return fileName;
}

// "~" is part of a name here, not a short form: the stored name is the name.
std::string TZQDM::ExpandCatalogFileName(const std::string& fileName) {
    return fileName;
}

// Tests the folder, not the file: for "/photos/a.jpg" it is true if "/photos" is a directory, even
// if a.jpg is gone. A bare name such as "a.jpg" has no parent and gives false. The error code
// variant makes an unreadable path count as absent instead of throwing.
bool TZQDM::IsMediumPresent(const std::string& fileName) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(fileName).parent_path();
    return !parent.empty() && std::filesystem::is_directory(parent, ec);
}

bool TZQDM::IsAutoCatalogFolder(const std::string& fileName) const {
    const std::string name = Trim(fileName);
    // Taken by value because the entry is trimmed and loses its trailing slashes here, while the
    // setting must stay as it is.
    for (std::string folder : AutoCatalogFolders) {
        folder = Trim(folder);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // An empty entry is a prefix of everything, so without this line it would claim every
        // absolute path.
        if (folder.empty()) continue;
        // A name shorter than the folder fails here as well, which keeps the index
        // name[folder.size()] below within the string.
        if (name.compare(0, folder.size(), folder) != 0) continue;
        // Whole path components only: "/photos" holds "/photos/a.jpg", not "/photos2/a.jpg".
        if (folder == "/" || name.size() == folder.size() || name[folder.size()] == '/') return true;
    }
    return false;
}

// Tries the file as a catalog item first, and a hit there ignores kind. Otherwise the result is
// the version itself or, with mainOfVersion, its main item.
bool TZQDM::FindFileEntry(const std::string& fileName, TMediumType mediumType, TCatalogVersionPlaceHolderType kind,
                          bool mainOfVersion, TCatalogItem& item, int32_t mediumSerial, const std::string& mediumName) {
    if (LoadCatalogItemByFile(fileName, mediumType, item, mediumSerial, mediumName)) return true;
    if (!mainOfVersion) return FindVersionByFile(fileName, mediumType, item, mediumSerial, mediumName);
    if (!FindMainOfVersion(fileName, mediumType, item, mediumSerial, mediumName)) return false;
    if (kind != phtNone) {
        TOwned<TCatalogItem> versionOwner;
        TCatalogItem& version = *versionOwner;
        // A version marked for the wanted kind replaces the main item in the result. If there is
        // none, the main item found before stays, and the call still succeeds.
        if (FindVersionByPlaceHolder(item.GUID(), kind, version)) item.AssignFrom(&version);
    }
    return true;
}

// ---- unit

namespace {
std::recursive_mutex gLocks[3];
}

// One lock for all TZQDM objects in the process. It is recursive, so a thread that already holds
// it can call FindVersionByFile without blocking itself.
std::recursive_mutex& CatalogVersionLock() {
    return gLocks[1];
}

// May be called repeatedly; calls after the first return at once until DoneZqDataModule has
// cleared the list.
void InitZqDataModule() {
    std::lock_guard<std::recursive_mutex> guard(UnitInitLock());
    if (gTableNames) return;
    gTableNames = new std::vector<std::string>{"zqUser",
                                               "zqPropCategory",
                                               "zqImageModel",
                                               "zqImageGallery",
                                               "zqImageCollection",
                                               "zqCatalogItem",
                                               "zqProp",
                                               "zqCatalogItemDefinition",
                                               "zqImageBox",
                                               "zqImageBoxUsage",
                                               "zqImageCard",
                                               "zqImageCollectionItem",
                                               "zqImageComment",
                                               "zqImageIPTC",
                                               "zqImageScore",
                                               "zqImageSubscription",
                                               "zqImageVersion",
                                               "zqImageXMP",
                                               "zqMediumInfo",
                                               "zqUserFavorite",
                                               "zqUserProp",
                                               "zqUserUsage",
                                               "zqUserUser",
                                               "zqCollectionInfo"};
    // A user left from an earlier round is used again, so stopping and starting the unit does not
    // create a second one.
    if (!DefaultUser() && !gOwnUser) gOwnUser = Construct<TzqUser>();
}

// Resetting the pointer lets a later InitZqDataModule build the list again and makes
// CatalogTableNames return its empty list meanwhile.
void DoneZqDataModule() {
    std::lock_guard<std::recursive_mutex> guard(UnitInitLock());
    delete gTableNames;
    gTableNames = nullptr;
    // The user object outlives the unit, as the rest of the program may still hold it.
}

// Before initialization and after shutdown the result is an empty list, not an error. A reference
// obtained in between becomes invalid once DoneZqDataModule deletes the list.
const std::vector<std::string>& CatalogTableNames() {
    static const std::vector<std::string> empty;
    return gTableNames ? *gTableNames : empty;
}

// DefaultUser is asked on each call, so a user that appears later takes precedence over the
// stand-by one. The result is null if neither exists, as can happen before InitZqDataModule.
TzqUser* CurrentCatalogUser() {
    if (TzqUser* user = DefaultUser()) return user;
    return gOwnUser;
}

}  // namespace vx
