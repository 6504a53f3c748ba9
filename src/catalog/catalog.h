/*
 * Declares the calls that keep catalog records, image items and thumbnail files in step. Free
 * functions copy fields and handle the thumbnail files, while the manager works on the records
 * through the data module it owns. The lookups written out here pass straight to that module, so
 * their answers are the module's own. InitCatalogUnit has to run before the start-up globals are
 * read, as most of them are handed out by reference.
 */
#pragma once
// The catalog's operations on image items, the thumbnail files of catalog items, ratings and the unit's
// start-up globals. TCatalogManager owns the data module and serves the effect processor's catalog hook.
#include <memory>
#include <string>
#include <vector>

#include "catalog/zq_data_module.h"
#include "imaging/effect_processor.h"

namespace vx {

class TImageItem;

struct TRatingObject {
    // The ratings' GUIDs are "{0}" to "{5}".
    TRatingObject(int value, const std::string& caption);
    std::string GUID;
    int Value = 0;
    std::string Caption;
    // Starts at -1, which no real count can be, so a rating not yet counted differs from one with
    // 0 photos.
    int PhotoCount = -1;
};

// Start-up globals (valid between InitCatalogUnit and DoneCatalogUnit).
const std::string& ReferenceID();
const std::string& InclSearchListName();
const std::string& ExclSearchListName();
const std::string& HavingSearchListName();
const std::string& ImpCameraListName();
const std::vector<TRatingObject>& Ratings();
const std::vector<std::string>& PlaceHolderCaptions();
bool CreateThumbFolders();
void InitCatalogUnit();
void DoneCatalogUnit();

// Field copies between a catalog item and an image item.
void AssignImageItem(TCatalogItem& c, TImageItem& i, bool refreshThumbnail);
// The catalog item is const here, so the copy can only change the image item.
void AssignToImageItem(const TCatalogItem& c, TImageItem& i, bool loadThumbnail);
// The overload for two catalog items compares medium type, medium name, serial and file name, all
// exactly.
bool SameCatalogFile(const TCatalogItem& c, const TImageItem& i);

// Thumbnail files: CatalogDir/Thumbs/P/G.thm and CatalogDir/Small/P/G.thm, P the first
// CatalogThumbStorageLevel characters of the GUID G. "" for a GUID that is not in braced form.
std::string ThumbFileName(const std::string& catalogDir, const std::string& kind, const std::string& guid, int level);
std::string GetThumbFileName(const TCatalogItem& c);
std::string GetSmallThumbFileName(const TCatalogItem& c);
bool LoadThumbFromFile(TCatalogItem& c);
void SaveThumbStream(TCatalogItem& c, const std::vector<uint8_t>* stream);
bool WriteThumbIfChanged(TCatalogItem& c, const std::vector<uint8_t>& stream, const std::string& fileName);
void SaveThumbToFile(TCatalogItem& c, const std::vector<uint8_t>& stream, const std::string& fileName);
void DeleteThumbFile(const TCatalogItem& c);

class TCatalogManager : public TEffectCatalog {
public:
    explicit TCatalogManager(const std::string& catalogFile);
    ~TCatalogManager() override;
    // The reference is valid only while the manager lives, since the manager owns the module.
    TZQDM& DataModule() { return *dm_; }

    // The effect processor's hook.
    void RenameCatalogFile(const std::string& oldName, const std::string& newName) override;
    // Shares its name with the three-argument overload below; the argument count picks one, and
    // only the longer one returns a result.
    void CatalogImageItem(TImageItem& item, TXMP& packet) override;

    bool CatalogImageItem(TImageItem& i, TCatalogItem& c, bool skipDateRefresh);
    // A file name alone does not identify a file: two discs can both hold D:/a.jpg. That is why
    // the medium's type, serial and name come with it.
    bool RenameCatalogFile(const std::string& oldName, TMediumType mediumType, const std::string& newName,
                           int32_t mediumSerial, const std::string& mediumName);
    // kinds is a set with one bit per kind: phtWebDisplay (2) and phtEmail (4) give 4 + 16 = 20.
    bool AddVersionOfImage(TImageItem& mainImage, TImageItem& versionImage, TCatalogVersionPlaceHolderTypes kinds);
    bool AddVersionByFileNames(const std::string& mainName, const std::string& versionName,
                               TCatalogVersionPlaceHolderTypes kinds);
    bool AddVersionItem(TCatalogItem& mainItem, TImageItem& versionImage, TCatalogItems* list,
                        TCatalogVersionPlaceHolderTypes kinds);
    bool InsertVersionRow(TCatalogItem* mainItem, TCatalogItem* version);
    bool PromoteVersion(TCatalogItem* mainItem, TCatalogItem* version);
    bool SaveCatalogItem(TCatalogItem& c, bool withDefinitions);
    bool StoreCatalogItemXmp(const TXMP* packet, const std::string& itemGuid);
    bool RemoveCatalogEntry(TImageItem& i, bool deleteRelated);
    bool RemoveCatalogEntryByFile(const std::string& fileName, TMediumType mediumType, bool deleteRelated,
                                  int32_t mediumSerial, const std::string& mediumName);

    bool FindCatalogItemByFile(const std::string& fileName, TMediumType mediumType, bool withDefinitions,
                               TCatalogItem& item, int32_t mediumSerial, const std::string& mediumName);
    bool FindVersionByFile(const std::string& fileName, TMediumType mediumType, TCatalogItem& item,
                           int32_t mediumSerial, const std::string& mediumName) {
        return dm_->FindVersionByFile(fileName, mediumType, item, mediumSerial, mediumName);
    }
    bool FindMainOfVersion(const std::string& fileName, TMediumType mediumType, TCatalogItem& item,
                           int32_t mediumSerial, const std::string& mediumName) {
        return dm_->FindMainOfVersion(fileName, mediumType, item, mediumSerial, mediumName);
    }
    // kind is one enumerator and not a set: phtEmail is passed as 4, while its bit in a kinds
    // argument is 16.
    bool FindFileEntry(const std::string& fileName, TMediumType mediumType, TCatalogVersionPlaceHolderType kind,
                       bool mainOfVersion, TCatalogItem& item, int32_t mediumSerial, const std::string& mediumName) {
        return dm_->FindFileEntry(fileName, mediumType, kind, mainOfVersion, item, mediumSerial, mediumName);
    }
    void LoadVersions(const TCatalogItem& mainItem, TCatalogItems& list) {
        dm_->LoadVersionsOfMain(mainItem, list);
    }
    bool IsAutoCatalogFolder(const std::string& fileName) const { return dm_->IsAutoCatalogFolder(fileName); }

private:
    void MoveEntry(TCatalogItem& entry, const std::string& oldName, const std::string& newName);
    // Sole owner: the module is destroyed with the manager, and the manager cannot be copied.
    std::unique_ptr<TZQDM> dm_;
};

}  // namespace vx
