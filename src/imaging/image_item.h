#pragma once
// TImageItem: one picture file of the image library. Its stored description (names, file data, medium
// identity, user fields, thumbnail stream), its loaded picture and its metadata document; loading and saving
// the picture, the file operations that move a picture with its companion files, and the unit-wide format
// registration and extension lists (image_library.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/schedule.h"
#include "framework/xom.h"
#include "platform/codecs/tiff_graphic.h"
#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/string_list.h"

namespace vx {

class TTif;
class TImageItems;
class TResizeSettings;
class TFrameDesign;
class TEffectObjects;
class TLMXSettings;
class TImageCaptions;

// The thumbnail switches of CreateThumbnailOwn and RelinkImageFile, in the order of the item's operations.
inline constexpr int kThumbRotateCopy = 1, kThumbUseEmbedded = 2, kThumbUpdateExif = 4;
class TOptions;

enum TMediumType : uint8_t { mtFixed, mtSwapable };
const TEnumType& MediumTypeType();

// The item's picture with what it knows about itself. Items that lend a picture share this record, so the
// placeholder mark travels with the pixels.
struct TItemPicture {
    std::unique_ptr<TDibGraphic> Graphic = std::make_unique<TDibGraphic>();
    // Set when the pixels are the drawn placeholder of a failed load rather than the photo.
    bool Placeholder = false;
    std::string PlaceholderReason;
};

class TImageItem : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TImageItem() override;
    void AfterConstruction() override;
    void DescribeProps() override;
    void DefineProperties(TFiler& filer) override;
    void AssignFrom(const TPersistent* source) override;
    void AssignProps(const TPersistent* source, bool mode) override;

    // ---- stored properties, in the order of the model file
    // An empty stored name reads as the file name without its folder.
    std::string ImageName() const;
    void SetImageName(const std::string& value) { imageName_ = value; }
    TStringList& ImageDescription() { return description_; }
    const TStringList& ImageDescription() const { return description_; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& value) { fileName_ = value; }
    TDateTime FileStamp() const { return fileStamp_; }
    void SetFileStamp(TDateTime value) { fileStamp_ = value; }
    uint32_t FileSize() const { return fileSize_; }
    void SetFileSize(uint32_t value) { fileSize_ = value; }
    const std::string& ImageSize() const { return imageSize_; }
    void SetImageSize(const std::string& value) { imageSize_ = value; }
    TSchedule* Schedule() const { return schedule_; }
    const std::string& Remark() const { return remark_; }
    void SetRemark(const std::string& value) { remark_ = value; }
    bool HotItem() const { return hotItem_; }
    // Setting True first clears HotItem on every other item of the same collection.
    void SetHotItem(bool value);
    bool Expired() const { return expired_; }
    void SetExpired(bool value) { expired_ = value; }
    // May read the file's metadata (image_item_metadata.cpp); -1 after construction means not yet known.
    TDateTime PhotoDate();
    void SetPhotoDate(TDateTime value) { photoDate_ = value; }
    TDateTime CleanExifPhotoDate() const { return photoDate_; }
    const std::string& UDF1() const { return udf_[0]; }
    const std::string& UDF2() const { return udf_[1]; }
    const std::string& UDF3() const { return udf_[2]; }
    const std::string& UDF4() const { return udf_[3]; }
    const std::string& UDF5() const { return udf_[4]; }
    void SetUDF(int index, const std::string& value) { udf_[index - 1] = value; }
    const std::string& UserGUID() const { return userGUID_; }
    void SetUserGUID(const std::string& value) { userGUID_ = value; }
    TMediumType MediumType() const { return mediumType_; }
    void SetMediumType(TMediumType value) { mediumType_ = value; }
    const std::string& MediumName() const { return mediumName_; }
    void SetMediumName(const std::string& value) { mediumName_ = value; }
    int32_t MediumSerial() const { return mediumSerial_; }
    void SetMediumSerial(int32_t value) { mediumSerial_ = value; }
    bool EmbedsWav() const { return embedsWav_; }
    void SetEmbedsWav(bool value) { embedsWav_ = value; }

    // The thumbnail (a JPEG stream) behind the binary property "ThumbData".
    TMemoryStream& ThumbData() { return thumb_; }
    const TMemoryStream& ThumbData() const { return thumb_; }

    // ---- the picture
    TDibGraphic* Picture() const { return picture_->Graphic.get(); }
    // Replaces the picture; a new picture is no placeholder.
    void SetPicture(std::unique_ptr<TDibGraphic> picture);
    bool IsPictureLoaded() const { return !Picture()->Empty(); }
    // Whether the picture is the drawn placeholder of a failed load, and why it is.
    bool IsPlaceholder() const { return picture_->Placeholder; }
    const std::string& PlaceholderReason() const { return picture_->PlaceholderReason; }
    void MarkPlaceholder(const std::string& reason);
    // Lends this item's picture to another (SaveCopyAs); EndSharing gives the borrower a new empty one.
    void SharePictureWith(TImageItem& borrower) const { borrower.picture_ = picture_; }
    void EndSharing() { picture_ = std::make_shared<TItemPicture>(); }

    // The metadata document, or null before its first need.
    TTif* Metadata() const { return metadata_; }
    // Frees the document (it is read again on the next need).
    void DropMetadata();

    // ---- loading and saving
    virtual void LoadImage(bool previewOnly, bool halfSize, bool autoRotate);
    // A thumbnail JPEG of source fitted into a settings.Width square (never enlarged; with squareCrop a
    // centred square first) written into target. Nothing when the settings or the source have no size.
    virtual void CreateScaledCopy(const TDibGraphic& source, const TResizeSettings& settings, TStream& target,
                                  bool squareCrop, bool autoRotate);
    virtual void LoadImageAutoRotate(bool previewOnly, bool halfSize);
    virtual void UnloadImage();
    virtual bool SaveImageAs(const std::string& sourceName, const std::string& colorSpaceName, int quality,
                             bool keepExif, bool keepIptc, bool notifyShell, TTiffCompression tiffCompression = tcLZW);
    virtual bool SaveToOwnFile(int quality, const std::string& colorSpaceName, bool keepExif, bool keepIptc,
                               bool notifyShell, TTiffCompression tiffCompression = tcLZW);
    virtual bool SaveCopyAs(const std::string& targetName, bool forceLoad, const std::string& colorSpaceName,
                            int quality, bool keepExif, bool keepIptc, TTiffCompression tiffCompression = tcLZW);
    virtual bool RelinkImageFile(const std::string& newName, bool rebuildThumbnail, int thumbWidth, int thumbOptions);
    // FileName := newName ("" keeps it; no existence test); with rebuild the own thumbnail at size. True.
    virtual bool SetFileNameAndThumbnail(const std::string& newName, bool rebuild, int thumbOptions, int size);
    virtual void CopyImageFile(const std::string& targetName);
    // A framed thumbnail for a web page: the scaled copy centred on the background (or backColor), the
    // overlay 5 pixels inside the lower right corner, the design's frame layers; saved as a JPEG in folder.
    // Nothing without a folder (dimensions stay "0x0").
    virtual void CreateWebThumbnail(const std::string& folder, const TFrameDesign* frameDesign, std::string& fileName,
                                    const TGraphic* overlay, TColor backColor, bool autoRotate, bool numberedName,
                                    bool squareCrop, const TGraphic* background, TResizeSettings* settings,
                                    std::string& dimensions);
    // folder + the file name with ".jpg" (unless it has it), made safe for the web; numbered: unique there.
    std::string MakeWebFileName(const std::string& folder) const;
    std::string MakeWebImageFileName(const std::string& folder, bool numbered) const;
    // The export copy for a web page, made from a copy of the picture: resized (on a passe-partout canvas
    // when smaller than asked), the batch effects, the colour profile, sharpened, turned upright, framed,
    // with overlay and captions; saved as JPEG in folder. Any of the optional steps may be null or off.
    virtual void ExportWebImage(const std::string& folder, bool sharpen, const TFrameDesign* frameDesign,
                                TStringList* fileList, const TEffectObjects* effects, const TLMXSettings* lmx,
                                const TImageCaptions* captions, TColor passePartoutColor, bool autoRotate,
                                bool keepMetadata, const TGraphic* overlay, uint8_t overlayLocation, int offsetY,
                                int offsetX, TResizeSettings* settings, std::string& fileName, std::string& dimensions);
    // Rebuilds ThumbData from the file, fitted into thumbWidth (resize settings otherwise at their defaults);
    // thumbOptions are kThumbRotateCopy, kThumbUseEmbedded and kThumbUpdateExif.
    virtual void CreateThumbnailOwn(int thumbWidth, int thumbOptions);
    // The thumbnail into target: from the embedded preview when it is big enough, else a preview load. A
    // failure keeps what target held.
    virtual void CreateItemThumbnail(TStream& target, const TResizeSettings& settings, bool rotateCopy,
                                     bool useEmbedded, bool updateExifThumb);
    virtual void DeleteImageFile(bool toRecycleBin);

    void RefreshFileInfo(bool skipFileData);
    // Whether the file is read-only for the user (False when its medium is absent).
    bool IsFileReadOnly() const;
    bool IsMediumAvailable() const;
    bool IsRawExtension() const;
    bool IsJpegExtension() const;
    bool IsTiffExtension() const;
    bool IsNefExtension() const;

    // ---- metadata accessors (image_item_metadata.cpp)
    std::string GetMetadataSourceName() const;
    // The cached thumbnail file that stands for the item while its medium is absent; "" without a GUID.
    std::string GetThumbCacheFileName() const;
    void EnsureExifLoaded();
    std::string GetExifValue(const std::string& tagName, int groupMask = 63);
    bool HasExif();
    bool HasIptcInContainer();
    bool CanCarryExif() const;
    void ReadResolutionFromExif();
    // The value of an IPTC field by name ("" for an empty name or an absent field).
    std::string GetIptcValue(const std::string& tagName);
    // The one-line EXIF summary, " " between the parts, no labels.
    std::string GetExifSummary();
    std::string GetFileSizeText() const;
    bool HasWavCompanion() const;
    // Writes DateTime (and DateTimeOriginal when present) into the file; False when the file cannot carry
    // them, has no DateTime, or its metadata could not be rewritten whole (nothing is then stored).
    bool WriteExifPhotoDate(TDateTime date);
    // Removes EXIF and IPTC from the file; whether EXIF was removed and written.
    bool RemoveExifFromFile();
    // Where the item's XMP lives: the file itself when it can carry metadata, else a ".xmp" beside it (or
    // beside the thumbnail cache name when that is not writable).
    std::string GetXmpSidecarName() const;
    // Whether an XMP packet with data loads for the item (from GetXmpSidecarName).
    bool ReadXmpSidecar() const;
    // Expands a caption template for the item: the counter is its index plus offset with digits digits
    // (0: as many as the collection's count has). context holds the personal values (null: defaults);
    // valueFilter, when given, is applied to every inserted value.
    std::string BuildCaptionText(const std::string& templateText, const TOptions* context, int digits, int offset,
                                 const std::function<std::string(const std::string&)>& valueFilter = {});
    // Turns the picture as the EXIF Orientation says (forward: as loading does; else undoing it). With
    // writeBack the file is rewritten turned, with Orientation 1; quality -1 means the owner's default.
    void AutoRotateByExif(bool writeBack, int quality, bool noLoad, bool forward);
    // Sets the Orientation after a turn of angle degrees (relative to the current value, or absolute), and
    // with rotateThumbnail turns the embedded thumbnail to match.
    void UpdateExifOrientation(bool relative, bool rotateThumbnail, double angle);
    // The file's own thumbnail (its ".THM", a NEF's preview, or the embedded EXIF thumbnail) into target.
    bool ReadEmbeddedThumbnail(TDibGraphic& target);
    // Rebuilds the embedded thumbnail: from the picture fitted into 160 x 160, or from the current one.
    void UpdateExifThumbnail(bool fromPicture);
    // Writes a thumbnail into the ".THM" companion or into the file's EXIF.
    void WriteEmbeddedThumbnail(const TDibGraphic& picture);
    // Writes the document back into its file. A refused or failed write drops the document, so that it
    // never shows values the file does not hold; raises as the write does.
    bool RewriteMetadata();
    // Sets the EXIF ColorSpace tag after a save (65535 for the Adobe RGB profile, else 1) and embeds the
    // profile file when it is one, then rewrites the file's metadata.
    void WriteExifColorSpace(const std::string& colorSpaceName);

    // The collection the item belongs to, or null.
    TImageItems* Items() const;

private:
    std::string imageName_;
    TStringList description_;
    std::string fileName_;
    TDateTime fileStamp_ = 0;
    uint32_t fileSize_ = 0;
    std::string imageSize_;
    TSchedule* schedule_ = nullptr;
    std::string remark_;
    bool hotItem_ = false;
    bool expired_ = false;
    TDateTime photoDate_ = -1.0;
    std::string udf_[5];
    std::string userGUID_;
    TMediumType mediumType_ = mtFixed;
    std::string mediumName_;
    int32_t mediumSerial_ = 0;
    bool embedsWav_ = false;

    TMemoryStream thumb_;
    std::shared_ptr<TItemPicture> picture_ = std::make_shared<TItemPicture>();
    TTif* metadata_ = nullptr;
};

// Typed access to a class collection of image items.
class TImageItems : public TXOMClassOf<TImageItem> {
public:
    VX_CLASS_INFO()
    TImageItems(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TImageItem>(TImageItem::StaticClass(), std::move(name), flags, owner) {}
    void DescribeProps() override;
    // Sorts the items by ImageName: the command "_Sort" ("&Sort by Name").
    virtual void SortByImageName();
    TEvent<void()> SortCommand() const;
};

// An object-model object freed through its lifecycle when the pointer goes.
struct TFreeObject {
    void operator()(TObject* object) const { FreeObject(object); }
};
template <class T>
std::unique_ptr<T, TFreeObject> OwnedObject() {
    return std::unique_ptr<T, TFreeObject>(Construct<T>());
}

// ---- unit operations on pictures and files

// Replaces the item's picture by a new empty picture of the container class for the file (a plain
// TDibGraphic when no class is registered). A ".tif" whose EXIF Model is "Canon EOS-1DS" takes the "*.cr2"
// class when one is registered.
void CreateGraphicForFile(TImageItem& item, const std::string& fileName);
// Loads the file into the picture with up to maxAttempts attempts; never raises. True when the file existed
// and a picture (possibly the "invalid size" placeholder) was produced. The item, when given, is told when
// the picture is a placeholder.
bool LoadImageFromFile(TImageItem* item, TDibGraphic& picture, const std::string& fileName, int maxAttempts);
// Saves the picture to targetName with the metadata of sourceName. False for an empty target; raises with
// the reason when no attempt succeeded. The target is replaced once, atomically.
bool SaveImageToFile(TImageItem* item, TDibGraphic& picture, const std::string& sourceName,
                     const std::string& targetName, bool keepExif, bool keepIptc, int quality, int maxAttempts,
                     bool notifyShell, TTiffCompression tiffCompression);
// Writes picture and document into targetName in one atomic replacement. flag is kept for callers; only a
// JPEG or TIFF picture can carry metadata. strict: the document must go in whole, or nothing is written.
void WriteExifToFile(TTif& document, TDibGraphic& picture, const std::string& targetName, int flag, bool keepExif,
                     bool keepIptc, bool strict = false);
void DrawMissingImage(TDibGraphic& bitmap, int width, int height, const std::string& text);
void ReleaseBitmapMemory(TDibGraphic& bitmap);

// The companion of a picture with the extension (".THM"): the picture's exact stem with the extension as
// given or in lower case, whichever exists; "" when neither does.
std::string FindCompanionFile(const std::string& picture, const std::string& extension);
bool CopyImageWithCompanions(TImageItem& item, const std::string& target, bool silent, bool useShell);
bool MoveImageWithCompanions(TImageItem& item, const std::string& target);
bool DeleteImageWithCompanions(TImageItem& item, bool confirm, bool toRecycleBin);

struct TVolumeInformation;
bool GetMediumInfo(const std::string& fileName, TMediumType& mediumType, TVolumeInformation& volume);
std::string GetMediumName(const std::string& fileName);
int32_t GetMediumSerial(const std::string& fileName);

class TWebTemplateValues;
// Adds the 17 date macro pairs ("%ddd" ... "%am") of the date-time to a template value list.
void ExpandDateMacros(TWebTemplateValues& values, TDateTime when);

// The personal-information macros of the options (null: defaults) expanded in the text.
std::string ExpandMacroText(const TOptions* options, const std::string& text);
// Draws (or with blend screen-blends) the graphic onto the item's picture at the location and offsets.
void PlaceOverlayAt(TImageItem& item, const TGraphic& graphic, uint8_t location, bool blend, int offsetY, int offsetX);
// Loads the overlay file into a picture and places it without blending; nothing when it does not load.
void PlaceOverlayPicture(TImageItem& item, const std::string& overlayFile, uint8_t location, int offsetY, int offsetX);
// The owning image model's thumbnail size, else 120.
int GetModelThumbSize(const TImageItem& item);

// The question a save over a read-only file asks: key "saveReadOnly" and the question; returns the modal
// result (mrNo refuses). main installs AskOnce; without a hook the answer is No.
using TAskOnceHook = std::function<int(const std::string& key, const std::string& question)>;
void SetSaveReadOnlyQuestion(TAskOnceHook hook);

// The JPEG quality the item's owner gives for "default" (the image model's options); 0 or less: 90.
using TOwnerJpegQuality = std::function<int(const TImageItem& item)>;
void SetOwnerJpegQuality(TOwnerJpegQuality hook);
int DefaultJpegQualityFor(const TImageItem& item);

}  // namespace vx
