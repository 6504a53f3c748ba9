/*
 * Keeps a list of local files with their remote names, sizes and time stamps, so that a later
 * upload can skip what has not changed. AddUploadFile fills the list, SortForUpload puts it in
 * sending order, and saving the model adds a record of the saved file itself. NeedsUpload compares
 * a new record with one from an earlier manifest, which LoadPreviousManifest reads from received
 * bytes.
 */
#include "imaging/ftp_file_model.h"

#include "framework/file_functions.h"
#include "imaging/image_item.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TClassInfo& TFTPFileItem::StaticClass() {
    using I = TFTPFileItem;
    // SortLength has no setter because it is computed from the remote name; SortForUpload refers
    // to it by this registered string, so the two must stay the same.
    static const TClassInfo& info =
        TClassBuilder<I>("TFTPFileItem", &TXOMObject::StaticClass())
            .Str("LocalFileName", &I::LocalFileName, &I::SetLocalFileName)
            .Str("FTPFileName", &I::FTPFileName, &I::SetFTPFileName)
            .Str("ImageItemGUID", &I::ImageItemGUID, &I::SetImageItemGUID)
            .Str("ImageItemCollectionGUID", &I::ImageItemCollectionGUID, &I::SetImageItemCollectionGUID)
            .Str("ImageItemGalleryGUID", &I::ImageItemGalleryGUID, &I::SetImageItemGalleryGUID)
            .Str("ImageItemFileName", &I::ImageItemFileName, &I::SetImageItemFileName)
            .Str("ImageItemDimensions", &I::ImageItemDimensions, &I::SetImageItemDimensions)
            .Str("ThumbItemDimensions", &I::ThumbItemDimensions, &I::SetThumbItemDimensions)
            .DateTime("ImageItemFileStamp", &I::ImageItemFileStamp, &I::SetImageItemFileStamp)
            .Int<uint32_t>("ImageItemFileSize", &I::ImageItemFileSize, &I::SetImageItemFileSize)
            .Int("SortLength", &I::SortLength, nullptr)
            .Register();
    return info;
}

int TFTPFileItem::SortLength() const {
    // A match anywhere in the remote name counts, so the manifest is recognised inside a subfolder
    // too.
    if (ftpFileName_.find(kFTPModelFileName) != std::string::npos) return 99999999;
    // For example, "img/a.jpg" has 9 characters and one separator, which gives 1009.
    int64_t key = static_cast<int64_t>(Utf8Length(ftpFileName_));
    for (char c : ftpFileName_)
        if (c == '/' || c == '\\') key += 1000;
    // The sum is 64-bit and is cut to one below the manifest's key, so even an extremely long name
    // sorts before the manifest.
    return static_cast<int>(std::min<int64_t>(key, 99999998));
}

const TClassInfo& TFTPFileItems::StaticClass() {
    using C = TFTPFileItems;
    static const TClassInfo& info = TClassBuilder<C>("TFTPFileItems", &TXOMClass::StaticClass())
                                        .Str("FTPRoot", &C::FTPRoot, &C::SetFTPRoot)
                                        .Str("LocalRoot", &C::LocalRoot, &C::SetLocalRoot)
                                        .Str("TemplateTag", &C::TemplateTag, &C::SetTemplateTag)
                                        .Str("VersionInfo", &C::VersionInfo, &C::SetVersionInfo)
                                        .Str("Additional", &C::Additional, &C::SetAdditional)
                                        .Register();
    return info;
}

const TClassInfo& TFTPFileModel::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TFTPFileModel>("TFTPFileModel", &TXOMModel::StaticClass())
            .Obj<TFTPFileItems>(
                "FTPItems", [](const TFTPFileModel& m) { return m.FTPItems; }, nullptr, true)
            .Register();
    return info;
}

void TFTPFileModel::AfterConstruction() {
    TXOMModel::AfterConstruction();
    // FTPItems is null until this runs; AddUploadFile and SortForUpload do nothing while it is.
    CreateClassOnce(FTPItems, "FTPItems", 0, this);
}

void TFTPFileModel::SaveModelToFile(const std::string& fileName, bool compressed) {
    TXOMModel::SaveModelToFile(fileName, compressed);
    // Must follow the save, since without an image item the size and stamp are read from the file
    // on disk. With force off, a second save under the same name adds no second record.
    AddUploadFile(this, fileName, nullptr, nullptr, nullptr, false, "", "");
}

void TFTPFileModel::LoadModelFromStream(TStream& stream, bool compressed) {
    if (!compressed) {
        TXOMModel::LoadModelFromStream(stream, false);
        return;
    }
    // Inflation starts from the beginning of the stream, wherever the caller left it. The base
    // class then gets plain data, hence false in the call below.
    stream.SetPosition(0);
    TMemoryStream plain(InflateStream(stream, MaxInflatedSize));
    TXOMModel::LoadModelFromStream(plain, false);
}

TFTPFileItem* AddUploadFile(TFTPFileModel* model, const std::string& localFileName, TXOMObject* gallery,
                            TXOMObject* collection, TImageItem* imageItem, bool force,
                            const std::string& imageDimensions, const std::string& thumbDimensions) {
    if (!model || !model->FTPItems) return nullptr;
    TFTPFileItems* items = model->FTPItems;
    // A duplicate gives null, not the existing record, so callers must not take null to mean that
    // the file is absent from the list.
    if (!force && FindByLocalFileName(items, localFileName)) return nullptr;
    TFTPFileItem* item = items->AddObject();
    item->SetLocalFileName(localFileName);
    // LocalRoot must be set before files are added: the relative name is stored here, and a later
    // change of root does not touch it.
    item->SetFTPFileName(ExtractRelativePath(items->LocalRoot(), localFileName));
    if (collection) item->SetImageItemCollectionGUID(collection->GUID());
    if (gallery) item->SetImageItemGalleryGUID(gallery->GUID());
    // With an image item, the size and stamp are those the item holds, not those of the local
    // file, so NeedsUpload then reacts to a change of the item.
    if (imageItem) {
        item->SetImageItemGUID(imageItem->GUID());
        item->SetImageItemFileSize(imageItem->FileSize());
        item->SetImageItemFileStamp(imageItem->FileStamp());
        item->SetImageItemFileName(imageItem->FileName());
    } else {
        item->SetImageItemFileSize(static_cast<uint32_t>(GetFileSizeByName(localFileName)));
        item->SetImageItemFileStamp(GetFileDateTime(localFileName));
    }
    item->SetImageItemDimensions(imageDimensions);
    item->SetThumbItemDimensions(thumbDimensions);
    return item;
}

void SortForUpload(TFTPFileModel* model) {
    // Since a separator weighs 1000, files in shallower folders go first as long as names stay
    // below 1000 characters.
    if (model && model->FTPItems) model->FTPItems->Sort({"SortLength", "LocalFileName"}, 0);
}

TFTPFileItem* FindByFtpFileName(const TFTPFileItems* items, const std::string& name) {
    if (!items) return nullptr;
    for (int i = 0; i < items->Count(); ++i)
        if (AnsiSameText(items->GetItem(i)->FTPFileName(), name)) return items->GetItem(i);
    return nullptr;
}

TFTPFileItem* FindByLocalFileName(const TFTPFileItems* items, const std::string& name) {
    if (!items) return nullptr;
    for (int i = 0; i < items->Count(); ++i)
        if (items->GetItem(i)->LocalFileName() == name) return items->GetItem(i);
    return nullptr;
}

bool NeedsUpload(const TFTPFileItems* previous, const TFTPFileItem* item) {
    if (!item) return false;
    const TFTPFileItem* last = FindByFtpFileName(previous, item->FTPFileName());
    // Any difference counts, so a file with an older stamp than last time is sent as well. A null
    // previous list finds no record and gives true.
    return !last || last->ImageItemFileSize() != item->ImageItemFileSize() ||
           last->ImageItemFileStamp() != item->ImageItemFileStamp();
}

int64_t GetTotalFileSize(const TFTPFileItems* items) {
    if (!items) return 0;
    int64_t total = 0;
    for (int i = 0; i < items->Count(); ++i) total += GetFileSizeByName(items->GetItem(i)->LocalFileName());
    return total < 0 ? 0 : total;
}

bool LoadPreviousManifest(TFTPFileModel& model, const std::vector<uint8_t>& received) {
    // Clearing comes before the size check, so refused input also leaves the model empty.
    model.Clear();
    if (received.empty() || static_cast<int64_t>(received.size()) > kMaxReceivedManifestSize) return false;
    // The model's own cap is lowered for both attempts and put back at the end; the catch inside
    // the loop lets a failed read still reach that line.
    const int64_t cap = model.MaxInflatedSize;
    model.MaxInflatedSize = kMaxInflatedManifestSize;
    bool loaded = false;
    for (bool compressed : {true, false}) {
        try {
            // Each attempt gets its own stream, because a failed one may have moved the read
            // position.
            TReadOnlyMemoryStream in(received.data(), static_cast<int64_t>(received.size()));
            model.LoadModelFromStream(in, compressed);
            loaded = true;
            break;
        } catch (const std::exception&) {
            // Drops whatever the failed attempt had already loaded, so that the plain attempt does
            // not add to it.
            model.Clear();
        }
    }
    model.MaxInflatedSize = cap;
    return loaded;
}

}  // namespace vx
