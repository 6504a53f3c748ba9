/*
 * Keeps picture files, their catalog rows and their thumbnail files in step. Fields are copied
 * between a TImageItem and a TCatalogItem, rows are read and stored through dm_, and a thumbnail
 * file is named after its row's GUID, so an item needs that GUID before its thumbnail can be
 * written. Adding, renaming, promoting and removing entries build on these pieces, with the
 * thumbnails following the rows. InitCatalogUnit has to run before the reference id, list names,
 * ratings and captions hold anything; until then their accessors return empty values.
 */
#include "catalog/catalog.h"

#include <algorithm>
#include <filesystem>

#include "framework/common_strings.h"
#include "framework/file_functions.h"
#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "framework/translation.h"
#include "imaging/catalog_user.h"
#include "imaging/image_item.h"
#include "metadata/tif.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

struct TCatalogGlobals {
    std::string referenceId;
    std::string incl, excl, having, camera;
    std::vector<TRatingObject> ratings;
    std::vector<std::string> captions;
    bool createFolders = false;
};
// Null before InitCatalogUnit and again after DoneCatalogUnit. It is changed under UnitInitLock
// but read without it, so start-up must be over before other threads use the accessors, and a
// reference they return must not be kept past DoneCatalogUnit.
TCatalogGlobals* gGlobals = nullptr;

// The static empty record gives the accessors something valid to refer to while gGlobals is null.
const TCatalogGlobals& Globals() {
    static const TCatalogGlobals empty;
    return gGlobals ? *gGlobals : empty;
}

// Items made with Construct are released through FreeObject, so a unique_ptr holding one needs
// this deleter in place of plain delete.
struct ItemFree {
    void operator()(TImageItem* item) const { FreeObject(item); }
};
using TItemPtr = std::unique_ptr<TImageItem, ItemFree>;

// A missing user, authorization or catalog right counts as no permission, so nobody signed in
// means no editing.
bool UserCanEdit() {
    TzqUser* user = CurrentCatalogUser();
    return user && user->Authorization && user->Authorization->Catalog && user->Authorization->Catalog->CanEdit();
}

// The load result is not passed on. A thumbnail file that does not exist leaves the stream the
// item already held, and that is returned; one that fails to decode gives an empty stream.
std::vector<uint8_t> ReadThumb(TCatalogItem& c) {
    LoadThumbFromFile(c);
    return c.ThumbStream;
}

}  // namespace

// ---- start-up globals

TRatingObject::TRatingObject(int value, const std::string& caption) : Value(value), Caption(caption) {
    // The GUID is the value in braces, so a rating of 3 gets "{3}".
    GUID.reserve(4);
    GUID += '{';
    GUID += std::to_string(value);
    GUID += '}';
}

const std::string& ReferenceID() {
    return Globals().referenceId;
}
const std::string& InclSearchListName() {
    return Globals().incl;
}
const std::string& ExclSearchListName() {
    return Globals().excl;
}
const std::string& HavingSearchListName() {
    return Globals().having;
}
const std::string& ImpCameraListName() {
    return Globals().camera;
}
const std::vector<TRatingObject>& Ratings() {
    return Globals().ratings;
}
const std::vector<std::string>& PlaceHolderCaptions() {
    return Globals().captions;
}
bool CreateThumbFolders() {
    return Globals().createFolders;
}

// A repeated call returns at once. The record is filled in a local owner and published last, so an
// exception on the way leaves gGlobals null and a later call can try again.
void InitCatalogUnit() {
    std::lock_guard<std::recursive_mutex> guard(UnitInitLock());
    if (gGlobals) return;
    auto g = std::make_unique<TCatalogGlobals>();
    // The new GUID counts only when no id is stored yet. Writing the result back keeps the id the
    // same from run to run, and with it the four list names built from it below.
    g->referenceId = ReadRegistryString("", "ReferenceID", NewGuidString());
    WriteRegistryValue("", "ReferenceID", Variant(g->referenceId));
    g->incl = "incl_search" + g->referenceId;
    g->excl = "excl_search" + g->referenceId;
    g->having = "having_search" + g->referenceId;
    g->camera = "imp_camera" + g->referenceId;
    g->createFolders = true;
    const char* ratings[] = {"(none)", "One Star", "Two Stars", "Three Stars", "Four Stars", "Five Stars"};
    // A rating's index in the list equals its value, 0 to 5. The captions are translated once,
    // here, and stay in that language until the unit is initialized again.
    for (int i = 0; i < 6; ++i) g->ratings.emplace_back(i, _(ratings[i]));
    for (const char* c : {"none", "album display", "web display", "slide shows", "e-mailing", "printing"})
        g->captions.push_back(_(c));
    gGlobals = g.release();
}

void DoneCatalogUnit() {
    std::lock_guard<std::recursive_mutex> guard(UnitInitLock());
    delete gGlobals;
    gGlobals = nullptr;
}

// ---- field copies

void AssignImageItem(TCatalogItem& c, TImageItem& i, bool refreshThumbnail) {
    // This must be decided before the fields are copied, since it compares the old file stamp in c
    // with the new one in i; after the copy the two would be equal. With the medium in and the
    // stamp unchanged, the thumbnail is due only if its file is missing or differs in size.
    bool rewrite = false;
    if (refreshThumbnail && i.ThumbData().Size() > 0) {
        if (i.IsMediumAvailable() && c.FileStamp == i.FileStamp()) {
            const std::string name = GetThumbFileName(c);
            rewrite = !FileExists(name) || GetFileSizeByName(name) != i.ThumbData().Size();
        } else {
            // A changed stamp, or a medium that is out, always asks for a write.
            rewrite = true;
        }
    }
    c.FileName = i.FileName();
    c.FileSize = i.FileSize();
    c.FileStamp = i.FileStamp();
    c.MediumType = i.MediumType();
    c.MediumName = i.MediumName();
    c.MediumSerial = i.MediumSerial();
    c.ImageName = i.ImageName();
    c.ImageDescription = i.ImageDescription();
    c.UserGUID = i.UserGUID();
    c.UDF1 = i.UDF1();
    c.DateTimeStamp = i.PhotoDate();
    // The user fields are shifted by one: the row's UDF2 holds the image size, and the item's UDF2
    // to UDF4 go to UDF3 to UDF5. AssignToImageItem undoes the same shift, so the two must be
    // changed together.
    c.UDF2 = i.ImageSize();
    c.UDF3 = i.UDF2();
    c.UDF4 = i.UDF3();
    c.UDF5 = i.UDF4();
    c.HotItem = i.HotItem() ? 1 : 0;
    // This comes after the copy because saving a thumbnail uses the medium type and file name in
    // c. Even now SaveThumbStream passes over an existing file of equal size, and without a usable
    // GUID in c nothing is written.
    if (rewrite) {
        c.ThumbStream.clear();
        SaveThumbStream(c, &i.ThumbData().Bytes());
    }
}

// A thumbnail the item already has is kept; the file is read only when the item has none.
void AssignToImageItem(const TCatalogItem& c, TImageItem& i, bool loadThumbnail) {
    if (loadThumbnail && i.ThumbData().Size() == 0) {
        // LoadThumbFromFile fills the item it is given, so it works on a copy and c stays
        // untouched.
        TOwned<TCatalogItem> copyOwner;
        TCatalogItem& copy = *copyOwner;
        copy.AssignFrom(&c);
        if (LoadThumbFromFile(copy)) {
            i.ThumbData().Clear();
            i.ThumbData().Write(copy.ThumbStream.data(), static_cast<int64_t>(copy.ThumbStream.size()));
        }
    }
    i.SetFileName(c.FileName);
    i.SetFileSize(c.FileSize);
    i.SetFileStamp(c.FileStamp);
    i.SetMediumType(c.MediumType);
    i.SetMediumName(c.MediumName);
    i.SetMediumSerial(c.MediumSerial);
    i.SetImageName(c.ImageName);
    i.ImageDescription() = c.ImageDescription;
    i.SetUserGUID(c.UserGUID);
    i.SetUDF(1, c.UDF1);
    i.SetPhotoDate(c.DateTimeStamp);
    // An empty size in the row leaves the item's own size alone. The hot flag and the GUID below
    // work alike: -1 means not set, and an empty GUID is not copied.
    if (!c.UDF2.empty()) i.SetImageSize(c.UDF2);
    i.SetUDF(2, c.UDF3);
    i.SetUDF(3, c.UDF4);
    i.SetUDF(4, c.UDF5);
    if (c.HotItem != -1) i.SetHotItem(c.HotItem == 1);
    if (!c.GUID().empty()) i.SetGUID(c.GUID());
}

// A file is identified by its medium as well as its path, so the same path on two cards counts as
// two files. Names are compared exactly, including case.
bool SameCatalogFile(const TCatalogItem& c, const TImageItem& i) {
    return c.MediumType == i.MediumType() && c.MediumName == i.MediumName() && c.MediumSerial == i.MediumSerial() &&
           c.FileName == i.FileName();
}

// ---- thumbnail files

std::string ThumbFileName(const std::string& catalogDir, const std::string& kind, const std::string& guid, int level) {
    // An unsuitable GUID gives an empty name, which the callers take to mean that there is no
    // thumbnail file.
    if (!IsThumbFileGuid(guid)) return std::string();
    // The level is how many leading characters of the GUID name the subfolder. Level 3 with a GUID
    // starting "{1A2B" puts the file in the folder "{1A" below `kind`; level 0 puts it directly in
    // `kind`. The upper bound of 38 is the length of a braced GUID.
    const size_t n = static_cast<size_t>(std::clamp(level, 0, 38));
    std::string dir = catalogDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    dir += kind + "/";
    if (n > 0) dir += guid.substr(0, n) + "/";
    return dir + guid + ".thm";
}

std::string GetThumbFileName(const TCatalogItem& c) {
    return ThumbFileName(CatalogDir(), "Thumbs", c.GUID(), CatalogThumbStorageLevel());
}

std::string GetSmallThumbFileName(const TCatalogItem& c) {
    return ThumbFileName(CatalogDir(), "Small", c.GUID(), CatalogThumbStorageLevel());
}

// On success the item holds the file's bytes as stored; the decoded picture only proves that they
// are usable. Exceptions are turned into false.
bool LoadThumbFromFile(TCatalogItem& c) {
    try {
        const std::string name = GetThumbFileName(c);
        if (!FileExists(name)) return false;
        // Cleared before decoding, so a file that fails does not leave the previous thumbnail in
        // the item.
        c.ThumbStream.clear();
        TItemPtr probe(Construct<TImageItem>());
        probe->SetPicture(std::make_unique<TJpegGraphic>());  // a thumbnail file holds a JPEG picture
        // A file that does not decode gives no thumbnail: the loader's placeholder is not one.
        if (!LoadImageFromFile(probe.get(), *probe->Picture(), name, 3) || probe->IsPlaceholder() ||
            probe->Picture()->Empty())
            return false;
        TMemoryStream bytes;
        bytes.LoadFromFile(name);
        c.ThumbStream = bytes.Bytes();
        return !c.ThumbStream.empty();
    } catch (...) {
        c.ThumbStream.clear();
        return false;
    }
}

// A null stream means the item's own ThumbStream. An empty stream writes nothing, so it cannot
// wipe an existing file.
void SaveThumbStream(TCatalogItem& c, const std::vector<uint8_t>* stream) {
    const std::vector<uint8_t>& s = stream ? *stream : c.ThumbStream;
    if (!s.empty()) WriteThumbIfChanged(c, s, GetThumbFileName(c));
}

bool WriteThumbIfChanged(TCatalogItem& c, const std::vector<uint8_t>& stream, const std::string& fileName) {
    // An empty file name selects the small thumbnail. When SaveThumbStream passes an empty name
    // because of an unusable GUID, the small name is empty as well and the next line stops.
    const std::string name = fileName.empty() ? GetSmallThumbFileName(c) : fileName;
    if (stream.empty() || name.empty()) return false;
    // Only the length is compared: a stream of 5120 bytes is not written over a file of 5120
    // bytes, whatever it contains. Callers that must replace the contents use SaveThumbToFile
    // directly.
    if (FileExists(name) && static_cast<uint32_t>(GetFileSizeByName(name)) == static_cast<uint32_t>(stream.size()))
        return false;
    if (CreateThumbFolders()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(name).parent_path(), ec);
        if (ec) return false;
    }
    SaveThumbToFile(c, stream, name);
    return true;
}

// Writes without comparing sizes. For a file on a swappable medium it then copies the photo's
// metadata into the thumbnail, which works only while that medium is in; otherwise the bare
// thumbnail stays.
void SaveThumbToFile(TCatalogItem& c, const std::vector<uint8_t>& stream, const std::string& fileName) {
    if (stream.empty()) return;
    TMemoryStream(stream).SaveToFile(fileName);
    if (c.MediumType != mtSwapable) return;
    TItemPtr probe(Construct<TImageItem>());
    AssignToImageItem(c, *probe, false);
    if (!probe->IsMediumAvailable()) return;
    // While the card is out, an item reads its metadata from this file.
    TTif source;
    source.FileName = c.FileName;
    source.LoadFromFile();
    if (!source.HasExif()) return;
    TTif thumb;
    thumb.FileName = fileName;
    thumb.LoadFromFile();
    // The copy can bring the photo's embedded thumbnails along, so they are removed after it and
    // before saving.
    source.CopyMetadataTo(thumb);
    // The file is itself the thumbnail; the photo's embedded one would only double it.
    thumb.ExifIFD.Thumbnail.clear();
    for (int i = 0; i < thumb.IFDs.Count(); ++i) thumb.IFDs[i].Thumbnail.clear();
    thumb.SaveMetadata();
}

// Removes the "Thumbs" file only, not the small one. Errors land in ec, so a file that is already
// gone does not throw.
void DeleteThumbFile(const TCatalogItem& c) {
    const std::string name = GetThumbFileName(c);
    std::error_code ec;
    if (!name.empty()) std::filesystem::remove(name, ec);
}

// ---- the manager

TCatalogManager::TCatalogManager(const std::string& catalogFile) : dm_(std::make_unique<TZQDM>(catalogFile)) {}

TCatalogManager::~TCatalogManager() = default;

// The medium is read from the new name and used to look up the old one too, so this form suits
// renames within one medium.
void TCatalogManager::RenameCatalogFile(const std::string& oldName, const std::string& newName) {
    TItemPtr probe(Construct<TImageItem>());
    probe->SetFileName(newName);
    probe->RefreshFileInfo(true);
    RenameCatalogFile(oldName, probe->MediumType(), newName, probe->MediumSerial(), probe->MediumName());
}

// For a picture already cataloged this refreshes the row from the item. The XMP values are keyed
// by the row's GUID, so they are stored only after the row has been saved.
void TCatalogManager::CatalogImageItem(TImageItem& item, TXMP& packet) {
    TOwned<TCatalogItem> cOwner;
    TCatalogItem& c = *cOwner;
    if (!CatalogImageItem(item, c, false)) return;
    AssignImageItem(c, item, true);
    if (SaveCatalogItem(c, false)) StoreCatalogItemXmp(&packet, c.GUID());
}

// A file already known as a version is refused, so it does not become a main item as well.
// Otherwise c ends up holding the existing row or a new one; only a new one needs edit rights.
bool TCatalogManager::CatalogImageItem(TImageItem& i, TCatalogItem& c, bool skipDateRefresh) {
    if (dm_->FindVersionByFile(i.FileName(), i.MediumType(), c, i.MediumSerial(), i.MediumName())) return false;
    if (!FindCatalogItemByFile(i.FileName(), i.MediumType(), false, c, i.MediumSerial(), i.MediumName())) {
        if (!UserCanEdit()) return false;
        c.Reset();
        // The GUID must be set before AssignImageItem, which writes the thumbnail under it.
        c.SetGUID(NewGuidString());
        AssignImageItem(c, i, true);
        SaveCatalogItem(c, false);
        if (dm_->IsAutoCatalogFolder(i.FileName())) {
            dm_->AddToUncataloged(c);
            dm_->SetAutoCataloged(c, 1);
        }
    }
    // The file's date is only put into c; storing it is left to the caller.
    if (!skipDateRefresh && i.IsMediumAvailable() && FileExists(i.FileName()))
        c.DateTimeStamp = GetFileDateTime(i.FileName());
    return true;
}

void TCatalogManager::MoveEntry(TCatalogItem& entry, const std::string& oldName, const std::string& newName) {
    // Checked before anything is renamed. An image name equal to the old file name, ignoring case,
    // follows the rename: "beach.jpg" becomes "sea.jpg" with its file, while a name such as
    // "Holiday" stays.
    const bool namedAfterFile = SameText(entry.ImageName, ExtractFileName(oldName));
    entry.FileName = newName;
    // The entry goes through an image item so that RefreshFileInfo can renew its file details
    // under the new name. The GUID is not touched, so the thumbnail keeps its file name.
    TItemPtr image(Construct<TImageItem>());
    AssignToImageItem(entry, *image, false);
    image->SetFileName(newName);
    image->RefreshFileInfo(true);
    AssignImageItem(entry, *image, true);
    if (namedAfterFile) entry.ImageName = ExtractFileName(newName);
    // The callers store the moved entry only after this, so the clearing does not meet the entry
    // itself. An unchanged name is skipped, since the removal would then hit the entry's own row.
    // The loop ends at the first removal that reports false, and after eight passes at the latest.
    if (newName != oldName) {
        // Other entries of the new name (items or version rows) would shadow the moved one.
        for (int i = 0; i < 8; ++i)
            if (!RemoveCatalogEntryByFile(newName, entry.MediumType, true, entry.MediumSerial, entry.MediumName)) break;
    }
}

bool TCatalogManager::RenameCatalogFile(const std::string& oldName, TMediumType mediumType, const std::string& newName,
                                        int32_t mediumSerial, const std::string& mediumName) {
    // One file can have both a main row and a version row, so both are looked up and moved;
    // finding either makes the result true.
    bool found = false;
    TOwned<TCatalogItem> entryOwner;
    TCatalogItem& entry = *entryOwner;
    if (dm_->LoadCatalogItemByFile(oldName, mediumType, entry, mediumSerial, mediumName)) {
        MoveEntry(entry, oldName, newName);
        SaveCatalogItem(entry, false);
        found = true;
    }
    TOwned<TCatalogItem> versionOwner;
    TCatalogItem& version = *versionOwner;
    if (dm_->FindVersionByFile(oldName, mediumType, version, mediumSerial, mediumName)) {
        MoveEntry(version, oldName, newName);
        dm_->StoreVersion(version);
        found = true;
    }
    return found;
}

// When the main image is itself a version, the new version is hung under that version's main item,
// so versions do not nest. Only if no such main is found is the image looked up or cataloged as a
// main item.
bool TCatalogManager::AddVersionOfImage(TImageItem& mainImage, TImageItem& versionImage,
                                        TCatalogVersionPlaceHolderTypes kinds) {
    TOwned<TCatalogItem> mainItemOwner;
    TCatalogItem& mainItem = *mainItemOwner;
    if (!dm_->FindMainOfVersion(mainImage.FileName(), mainImage.MediumType(), mainItem, mainImage.MediumSerial(),
                                mainImage.MediumName()) &&
        !CatalogImageItem(mainImage, mainItem, false))
        return false;
    return AddVersionItem(mainItem, versionImage, nullptr, kinds);
}

bool TCatalogManager::AddVersionByFileNames(const std::string& mainName, const std::string& versionName,
                                            TCatalogVersionPlaceHolderTypes kinds) {
    if (!FileExists(mainName) || !FileExists(versionName)) return false;
    TItemPtr mainImage(Construct<TImageItem>()), versionImage(Construct<TImageItem>());
    mainImage->SetFileName(mainName);
    versionImage->SetFileName(versionName);
    // The medium fields have to be filled first, because the catalog lookups match on them as well
    // as on the name.
    mainImage->RefreshFileInfo(false);
    versionImage->RefreshFileInfo(false);
    return AddVersionOfImage(*mainImage, *versionImage, kinds);
}

bool TCatalogManager::AddVersionItem(TCatalogItem& mainItem, TImageItem& versionImage, TCatalogItems* list,
                                     TCatalogVersionPlaceHolderTypes kinds) {
    if (SameCatalogFile(mainItem, versionImage)) return false;
    TOwned<TCatalogItem> versionOwner;
    TCatalogItem& version = *versionOwner;
    version.SetGUID(versionImage.GUID());
    // No thumbnail is written yet, as the GUID here is still the picture's own. InsertVersionRow
    // replaces it with the row's GUID, and SaveThumbStream below then writes under that.
    AssignImageItem(version, versionImage, false);
    version.PlaceHolders = kinds;
    if (!InsertVersionRow(&mainItem, &version)) return false;
    SaveThumbStream(version, &versionImage.ThumbData().Bytes());
    if (list) list->AddCopy(version);
    return true;
}

// Null arguments, a file given as its own version and a database exception all return false. On
// success the caller's version carries the GUID of the new row.
bool TCatalogManager::InsertVersionRow(TCatalogItem* mainItem, TCatalogItem* version) {
    if (!mainItem || !version || SameCatalogFile(*mainItem, *version)) return false;
    TOwned<TCatalogItem> rowOwner;
    TCatalogItem& row = *rowOwner;
    try {
        if (!dm_->AddImageVersion(*mainItem, *version, row)) return false;
    } catch (const Exception&) {
        return false;
    }
    // The thumbnail goes under the row's GUID, the name the catalog knows the version by.
    row.ThumbStream = version->ThumbStream;
    std::vector<uint8_t> thumb = version->ThumbStream;
    version->SetGUID(row.GUID());
    SaveThumbStream(*version, &thumb);
    dm_->AddToMainVersions(*mainItem);
    return true;
}

// Swaps the file identities of two rows while their GUIDs and descriptions stay. With main row 1
// naming A.jpg and version row 2 naming B.jpg, row 1 names B.jpg afterwards and row 2 names A.jpg.
bool TCatalogManager::PromoteVersion(TCatalogItem* mainItem, TCatalogItem* version) {
    if (!mainItem || !version || SameCatalogFile(*mainItem, *version)) return false;
    // These copies restore the caller's items if the database work throws after the swaps; the
    // transaction covers only the rows.
    TOwned<TCatalogItem> mainBefore, versionBefore;
    mainBefore->AssignFrom(mainItem);
    versionBefore->AssignFrom(version);
    try {
        TSqlTransaction t(dm_->Conn());
        // The version's file may also have a catalog row of its own. It has to go before the main
        // item takes over that name, or two rows would claim the file.
        dm_->DeleteCatalogItemByFile(version->FileName, version->MediumType, false, version->MediumSerial,
                                     version->MediumName);
        std::swap(mainItem->FileName, version->FileName);
        std::swap(mainItem->MediumType, version->MediumType);
        std::swap(mainItem->MediumName, version->MediumName);
        std::swap(mainItem->MediumSerial, version->MediumSerial);
        std::swap(mainItem->ImageName, version->ImageName);
        std::swap(mainItem->FileSize, version->FileSize);
        std::swap(mainItem->FileStamp, version->FileStamp);
        dm_->StoreCatalogItem(*mainItem, 0);
        dm_->StoreVersion(*version);
        t.Commit();
    } catch (const Exception&) {
        mainItem->AssignFrom(&*mainBefore);
        version->AssignFrom(&*versionBefore);
        return false;
    }
    // Each thumbnail follows its file, once the rows say so.
    std::vector<uint8_t> mainThumb = ReadThumb(*mainItem), versionThumb = ReadThumb(*version);
    // Both streams were read before either file is written, because each write replaces what the
    // other one came from. SaveThumbToFile is used since SaveThumbStream would skip a thumbnail
    // that happens to have the same size.
    if (!versionThumb.empty()) SaveThumbToFile(*mainItem, versionThumb, GetThumbFileName(*mainItem));
    if (!mainThumb.empty()) SaveThumbToFile(*version, mainThumb, GetThumbFileName(*version));
    return true;
}

bool TCatalogManager::SaveCatalogItem(TCatalogItem& c, bool withDefinitions) {
    try {
        dm_->StoreCatalogItem(c, 0);
        if (withDefinitions) dm_->SaveItemDefinitions(c);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TCatalogManager::StoreCatalogItemXmp(const TXMP* packet, const std::string& itemGuid) {
    return UserCanEdit() && dm_->StoreXmpValues(packet, itemGuid);
}

bool TCatalogManager::RemoveCatalogEntry(TImageItem& i, bool deleteRelated) {
    return RemoveCatalogEntryByFile(i.FileName(), i.MediumType(), deleteRelated, i.MediumSerial(), i.MediumName());
}

// Without versions the row is simply deleted. With versions the entry must live on for them, so
// the first version is promoted and the unwanted file is removed from the version's row.
bool TCatalogManager::RemoveCatalogEntryByFile(const std::string& fileName, TMediumType mediumType, bool deleteRelated,
                                               int32_t mediumSerial, const std::string& mediumName) {
    TOwned<TCatalogItem> entryOwner;
    TCatalogItem& entry = *entryOwner;
    if (!dm_->FindFileEntry(fileName, mediumType, phtNone, false, entry, mediumSerial, mediumName)) return false;
    TOwned<TCatalogItems> versionsOwner;
    TCatalogItems& versions = *versionsOwner;
    dm_->LoadVersionsOfMain(entry, versions);
    if (versions.empty()) {
        bool result = dm_->DeleteCatalogItemByFile(fileName, mediumType, deleteRelated, mediumSerial, mediumName);
        // The thumbnail file goes only when no version row still names the file.
        if (!dm_->FindVersionByFile(fileName, mediumType, entry, mediumSerial, mediumName)) DeleteThumbFile(entry);
        return result;
    }
    // The first version takes the entry's place; the removed file's identity then sits in that version's row.
    TOwned<TCatalogItem> versionOwner;
    TCatalogItem& version = *versionOwner;
    version.AssignFrom(&versions.front());
    // If A.jpg is removed and its first version is B.jpg, the entry's row now names B.jpg and
    // `version` names A.jpg. The two deletions below therefore act on `version`, not on `entry`.
    if (!PromoteVersion(&entry, &version)) return false;
    dm_->DeleteVersionRowsOfItem(version);
    DeleteThumbFile(version);
    TOwned<TCatalogItem> leftOwner;
    TCatalogItem& left = *leftOwner;
    // Success means that the file can no longer be found, rather than that the deletions ran.
    return !dm_->FindFileEntry(fileName, mediumType, phtNone, false, left, mediumSerial, mediumName);
}

bool TCatalogManager::FindCatalogItemByFile(const std::string& fileName, TMediumType mediumType, bool withDefinitions,
                                            TCatalogItem& item, int32_t mediumSerial, const std::string& mediumName) {
    if (!dm_->LoadCatalogItemByFile(fileName, mediumType, item, mediumSerial, mediumName)) return false;
    if (withDefinitions) dm_->LoadItemDefinitions(item);
    return true;
}

}  // namespace vx
