#pragma once
// The upload manifest: which local files went to a remote folder, under which relative name, with which
// size and time stamp. Kept as a model file named kFTPModelFileName inside the remote upload folder; this
// program only reads a previous one from the server.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/xom_model.h"
#include "platform/persist/zlib_stream.h"

namespace vx {

inline constexpr const char* kFTPModelFileName = "qvb_ftpmodel.qvbftp";
// A previous manifest comes from a server: what is received and what it inflates to are capped.
inline constexpr int64_t kMaxReceivedManifestSize = int64_t{2} << 20;
inline constexpr int64_t kMaxInflatedManifestSize = int64_t{4} << 20;

class TFTPFileItem : public TXOMObject {
public:
    VX_CLASS_INFO()
    const std::string& LocalFileName() const { return localFileName_; }
    void SetLocalFileName(const std::string& v) { localFileName_ = v; }
    const std::string& FTPFileName() const { return ftpFileName_; }
    void SetFTPFileName(const std::string& v) { ftpFileName_ = v; }
    const std::string& ImageItemGUID() const { return imageItemGUID_; }
    void SetImageItemGUID(const std::string& v) { imageItemGUID_ = v; }
    const std::string& ImageItemCollectionGUID() const { return collectionGUID_; }
    void SetImageItemCollectionGUID(const std::string& v) { collectionGUID_ = v; }
    const std::string& ImageItemGalleryGUID() const { return galleryGUID_; }
    void SetImageItemGalleryGUID(const std::string& v) { galleryGUID_ = v; }
    const std::string& ImageItemFileName() const { return imageItemFileName_; }
    void SetImageItemFileName(const std::string& v) { imageItemFileName_ = v; }
    const std::string& ImageItemDimensions() const { return imageDimensions_; }
    void SetImageItemDimensions(const std::string& v) { imageDimensions_ = v; }
    const std::string& ThumbItemDimensions() const { return thumbDimensions_; }
    void SetThumbItemDimensions(const std::string& v) { thumbDimensions_ = v; }
    TDateTime ImageItemFileStamp() const { return fileStamp_; }
    void SetImageItemFileStamp(TDateTime v) { fileStamp_ = v; }
    uint32_t ImageItemFileSize() const { return fileSize_; }
    void SetImageItemFileSize(uint32_t v) { fileSize_ = v; }
    // Upload order: the name's length plus 1000 per separator; the manifest's own file 99999999.
    int SortLength() const;

private:
    std::string localFileName_, ftpFileName_, imageItemGUID_, collectionGUID_, galleryGUID_, imageItemFileName_;
    std::string imageDimensions_ = "0x0", thumbDimensions_ = "0x0";
    TDateTime fileStamp_ = 0;
    uint32_t fileSize_ = 0;
};

class TFTPFileItems : public TXOMClassOf<TFTPFileItem> {
public:
    VX_CLASS_INFO()
    TFTPFileItems(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TFTPFileItem>(TFTPFileItem::StaticClass(), std::move(name), flags, owner) {}
    const std::string& FTPRoot() const { return ftpRoot_; }
    void SetFTPRoot(const std::string& v) { ftpRoot_ = v; }
    const std::string& LocalRoot() const { return localRoot_; }
    void SetLocalRoot(const std::string& v) { localRoot_ = v; }
    const std::string& TemplateTag() const { return templateTag_; }
    void SetTemplateTag(const std::string& v) { templateTag_ = v; }
    const std::string& VersionInfo() const { return versionInfo_; }
    void SetVersionInfo(const std::string& v) { versionInfo_ = v; }
    const std::string& Additional() const { return additional_; }
    void SetAdditional(const std::string& v) { additional_ = v; }

private:
    std::string ftpRoot_, localRoot_, templateTag_, versionInfo_, additional_;
};

class TFTPFileModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit TFTPFileModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
    TFTPFileItems* FTPItems = nullptr;
    // The cap on what a compressed stream inflates to.
    int64_t MaxInflatedSize = kMaxInflatedModelSize;

    void AfterConstruction() override;
    // The save runs (a failure leaves Modified set), then the manifest always lists its own file, which is
    // sent last; the saved file itself lacks that record.
    void SaveModelToFile(const std::string& fileName, bool compressed) override;
    void LoadModelFromStream(TStream& stream, bool compressed) override;
};

class TImageItem;

// Adds a record for a local file, unless one with this exact local name exists and force is off. The
// relative name is formed against FTPItems' LocalRoot. Gallery, collection and item may be null; size and
// stamp then come from the file itself.
TFTPFileItem* AddUploadFile(TFTPFileModel* model, const std::string& localFileName, TXOMObject* gallery,
                            TXOMObject* collection, TImageItem* imageItem, bool force,
                            const std::string& imageDimensions, const std::string& thumbDimensions);
// Ascending by SortLength, then by LocalFileName.
void SortForUpload(TFTPFileModel* model);
// Whether the item must go when previous holds the records of the last upload (null: no last upload).
bool NeedsUpload(const TFTPFileItems* previous, const TFTPFileItem* item);
// Remote names as peers wrote them: compared without regard to case.
TFTPFileItem* FindByFtpFileName(const TFTPFileItems* items, const std::string& name);
// Local files: compared exactly (two names differing in case are two files).
TFTPFileItem* FindByLocalFileName(const TFTPFileItems* items, const std::string& name);
// The current sizes of all local files; never below 0.
int64_t GetTotalFileSize(const TFTPFileItems* items);

// Reads a manifest received from a server into the model: compressed first, then as it is. Past the caps,
// or on any read error, the model is left empty and false returned (every file then uploads).
bool LoadPreviousManifest(TFTPFileModel& model, const std::vector<uint8_t>& received);

}  // namespace vx
