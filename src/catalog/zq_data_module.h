#pragma once
// TZQDM ("ZQDM"): the catalog's data module. One SQLite connection and the access functions the catalog
// operations call. Every statement binds its values by name; file identity (name and medium) is exact.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/catalog_item.h"
#include "catalog/sqlite_db.h"

namespace vx {

class TImageItem;
class TXMP;
class TMacroParam;
class TzqUser;

// Built-in properties, stored with the parent kBuiltInPropParent and the value "A" (automatic).
inline constexpr const char* kUncatalogedPropGuid = "{E117E627-BA82-4700-9907-18BF4639A346}";
inline constexpr const char* kMainVersionsPropGuid = "{4715FD4F-4500-40CC-A91D-ECCF1F0B76AC}";
inline constexpr const char* kBuiltInPropParent = "{7BEC8497-1FFB-426D-BED4-82364F177666}";
inline constexpr const char* kAutoPropValue = "A";

class TZQDM {
public:
    // Opens the catalog file (":memory:" for a private one); a new file receives the tables, a file that
    // lacks them is refused.
    explicit TZQDM(const std::string& fileName);
    ~TZQDM();
    TZQDM(const TZQDM&) = delete;
    TZQDM& operator=(const TZQDM&) = delete;

    TSqlConnection& Conn() { return *conn_; }

    // Catalog items
    void StoreCatalogItem(TCatalogItem& item, int autoCataloged);
    bool LoadCatalogItemByFile(const std::string& fileName, TMediumType mediumType, TCatalogItem& item,
                               int32_t mediumSerial, const std::string& mediumName);
    void ReadCatalogItemFields(TCatalogItem& item, TSqlStatement& ds, bool identityOnly);
    bool DeleteCatalogItemByFile(const std::string& fileName, TMediumType mediumType, bool deleteRelated,
                                 int32_t mediumSerial, const std::string& mediumName);
    void SetAutoCataloged(const TCatalogItem& item, int value);
    // The items whose file lies in the folder or below it (the folder compared exactly, "%" and "_" plain).
    void FilesInFolder(const std::string& folder, TCatalogItems& result);

    // Property definitions
    void LoadItemDefinitions(TCatalogItem& item);
    void SaveItemDefinitions(const TCatalogItem& item);
    void AddItemDefinition(const TCatalogItem& item, const TCatalogItemProp& prop);
    void RemoveItemDefinition(const TCatalogItem& item, const TCatalogItemProp& prop);
    void RemoveItemDefinitionByGuid(const TCatalogItem& item, const std::string& propGuid);
    bool HasDefinitions(const TCatalogItem& item);
    void LoadItemProps(const TCatalogItem& item, TCatalogItemProps& list, bool includeAutomatic,
                       bool identityOnly);
    void AddToUncataloged(const TCatalogItem& item);
    void AddToMainVersions(const TCatalogItem& item);

    // Properties
    void StoreCatalogProp(const std::string& parentGuid, const TCatalogItemProp& prop);
    bool LoadCatalogProp(const std::string& guid, TCatalogItemProp& prop);
    void ReadCatalogPropFields(TCatalogItemProp& prop, TSqlStatement& ds);

    // Versions
    bool AddImageVersion(const TCatalogItem& mainItem, const TCatalogItem& version, TCatalogItem& result);
    bool StoreVersion(const TCatalogItem& item);
    bool FindVersionByFile(const std::string& fileName, TMediumType mediumType, TCatalogItem& item,
                           int32_t mediumSerial, const std::string& mediumName);
    bool FindMainOfVersion(const std::string& fileName, TMediumType mediumType, TCatalogItem& item,
                           int32_t mediumSerial, const std::string& mediumName);
    void LoadVersionsOfMain(const TCatalogItem& mainItem, TCatalogItems& list);
    void ReadVersionFields(TCatalogItem& item, TSqlStatement& ds);
    void DeleteVersionsByFile(const TCatalogItem& item);
    void DeleteVersionRowsOfItem(const TCatalogItem& item);
    void UpdateVersionPlaceHolders(const std::string& mainGuid, const std::string& versionGuid,
                                   TCatalogVersionPlaceHolderTypes kinds, TCatalogVersionPlaceHolderType defaultKind);
    bool FindVersionByPlaceHolder(const std::string& mainGuid, TCatalogVersionPlaceHolderType kind, TCatalogItem& item);

    // XMP
    bool StoreXmpValues(const TXMP* packet, const std::string& imageGuid);
    void StoreXmpValue(const TMacroParam& param, const std::string& imageGuid);

    // Other
    void ReplaceCollectionItemGuid(const TCatalogItem& newItem, const TCatalogItem& oldItem);
    static std::string CatalogFileKey(const std::string& fileName);
    static std::string ExpandCatalogFileName(const std::string& fileName);
    static bool IsMediumPresent(const std::string& fileName);
    bool IsAutoCatalogFolder(const std::string& fileName) const;
    bool FindFileEntry(const std::string& fileName, TMediumType mediumType, TCatalogVersionPlaceHolderType kind,
                       bool mainOfVersion, TCatalogItem& item, int32_t mediumSerial, const std::string& mediumName);

    // No setter in the program; tests fill them.
    std::vector<std::string> AutoCatalogFolders;
    bool UseLocks = false;

private:
    void CreateSchema();
    void BindFile(TSqlStatement& ds, const std::string& fileName, TMediumType mediumType, int32_t mediumSerial,
                  const std::string& mediumName);
    // The first item row a by-file dataset finds, read into item.
    bool LoadItemByFile(const std::string& dataset, const std::string& fileName, TMediumType mediumType,
                        TCatalogItem& item, int32_t mediumSerial, const std::string& mediumName);
    void EnsureBuiltInProp(const char* guid, const std::string& name);
    void DefineProp(const std::string& itemGuid, const std::string& propGuid);
    void MoveVersionsUnder(const std::string& fromGuid, const TCatalogItem& mainItem);
    std::unique_ptr<TSqlConnection> conn_;
};

// Unit start and end: locks, the table list and the current user.
void InitZqDataModule();
void DoneZqDataModule();
const std::vector<std::string>& CatalogTableNames();
// The user the catalog writes as (the library's default user, else one made at unit start).
TzqUser* CurrentCatalogUser();
std::recursive_mutex& CatalogVersionLock();

}  // namespace vx
