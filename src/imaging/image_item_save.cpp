// Saving an item's picture: the picture class by extension, the carried metadata, read-only targets and
// retries. Every save replaces the target once, atomically.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "framework/message_dialogs.h"
#include "framework/shell_file_operations.h"
#include "framework/translation.h"
#include "imaging/detail/unload_after.h"
#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "metadata/tif.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/codecs/png_graphic.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

TAskOnceHook& ReadOnlyQuestion() {
    static TAskOnceHook hook;
    return hook;
}

TOwnerJpegQuality& OwnerQuality() {
    static TOwnerJpegQuality hook;
    return hook;
}

constexpr const char* kProductName = "Lumoria";

// Equal names match even when no file exists. Otherwise hard and symbolic links to one file count
// as the same, and an error, such as a missing target, means different.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool IsJpegOrTiffName(const std::string& name) {
    const std::string ext = ExtensionOf(name);
    return ext == ".JPG" || ext == ".JPEG" || ext == ".JPE" || ext == ".THM" || ext == ".TIF" || ext == ".TIFF";
}

// A file the user may not write, or one without any write permission (what the platform calls read-only).
bool FileIsReadOnly(const std::string& name) {
    // A missing file is not read-only, so a save may create it. Root passes the access test even
    // on a file of mode 0444, which is why the write bits are tested as well.
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return false;
    return ::access(name.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
}

bool ClearReadOnly(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return false;
    // Adds only the owner's write bit, so 0444 becomes 0644. The access test afterwards decides,
    // since the bit alone does not prove that this process may write.
    if (::chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) return false;
    return ::access(name.c_str(), W_OK) == 0;
}

void Inform(const std::string& text) {
    MessageDlg(_(text), mtInformation, {mbOK});
}

// Frees an object-model object through its lifecycle.
struct ItemDeleter {
    void operator()(TImageItem* item) const { FreeObject(item); }
};
using OwnedItem = std::unique_ptr<TImageItem, ItemDeleter>;

// A failed load shows a drawn cross; writing that over a photo would lose it.
void RefusePlaceholder(const TImageItem& item, const std::string& targetName) {
    if (item.IsPlaceholder())
        throw EEnvisionError("Error saving image to file " + targetName + "\n\n" +
                             "The picture could not be loaded: " + item.PlaceholderReason());
}

}  // namespace

void SetSaveReadOnlyQuestion(TAskOnceHook hook) {
    ReadOnlyQuestion() = std::move(hook);
}

void SetOwnerJpegQuality(TOwnerJpegQuality hook) {
    OwnerQuality() = std::move(hook);
}

// The owner's hook decides within 1 to 100; no hook, a 0 or a 150 all give 90.
int DefaultJpegQualityFor(const TImageItem& item) {
    int q = OwnerQuality() ? OwnerQuality()(item) : 0;
    return q >= 1 && q <= 100 ? q : 90;
}

bool TImageItem::IsFileReadOnly() const {
    if (fileName_.empty() || !IsMediumAvailable()) return false;
    return FileIsReadOnly(fileName_);
}

// Removes the unwanted groups from the caller's own document, encodes the picture in memory and
// then has the document write both. The target is not touched until the encoding has succeeded.
void WriteExifToFile(TTif& document, TDibGraphic& picture, const std::string& targetName, int flag, bool keepExif,
                     bool keepIptc, bool strict) {
    (void)flag;
    if (document.HasExif() && !keepExif) document.RemoveExif();
    if (!keepIptc) document.RemoveIptc();
    // Other classes, such as PNG, raise here, and SaveImageToFile then saves the picture without
    // metadata.
    if (!dynamic_cast<TJpegGraphic*>(&picture) && !dynamic_cast<TTiffGraphic*>(&picture))
        throw Exception(Format(_("Can not write Exif to this file type %s"), {ExtractFileExt(targetName)}));
    TMemoryStream encoded;
    picture.SaveToStream(encoded);
    document.SaveEncodedWithMetadata(encoded, targetName, strict);
}

// Writes the picture to targetName with the metadata found for sourceName. What is to be kept is
// in memory before the first attempt, since a rewrite replaces the very file it came from. False
// means an empty target name; other failures raise.
bool SaveImageToFile(TImageItem* item, TDibGraphic& picture, const std::string& sourceName,
                     const std::string& targetName, bool keepExif, bool keepIptc, int quality, int maxAttempts,
                     bool notifyShell, TTiffCompression tiffCompression) {
    if (targetName.empty()) return false;
    if (!IsWritableImageFormat(targetName))
        throw Exception(
            targetName + "\n\n" +
            Format(_("%s can not save this file type. Try saving it to a different file type."), {kProductName}));
    if (item && item->Picture() == &picture) RefusePlaceholder(*item, targetName);
    if (item) item->DropMetadata();
    auto documentOwned = OwnedObject<TTif>();
    TTif& document = *documentOwned;

    // Rewriting the source itself: the file must come back with all it had, or stay as it is.
    const bool ownRewrite = !sourceName.empty() && SameFile(sourceName, targetName) && IsJpegOrTiffName(targetName);
    const std::string ext = ExtensionOf(targetName);
    TDibGraphic* borrowed = nullptr;
    std::unique_ptr<TDibGraphic> graphic;
    // Declared after the graphic so that the pixels go back before it is freed, also when a save raises.
    struct GiveBack {
        // A reference to the pointer, not a copy: the guard sees the value set further down and
        // does nothing while it is null.
        TDibGraphic*& from;
        TDibGraphic& to;
        ~GiveBack() {
            if (from) from->SwapImage(to);
        }
    } giveBack{borrowed, picture};
    if (IsGraphicFormatRegistered(ext)) {
        graphic = CreateGraphicForExtension(ext);
        if (!graphic) throw EEnvisionError("File type not supported: " + ext);
        // The JPEG encoder only reads its pixels: it borrows them instead of copying a whole photo.
        if (dynamic_cast<TJpegGraphic*>(graphic.get())) {
            // From here until GiveBack runs, the caller's picture is without its pixels, so the
            // code below must take them from graphic.
            graphic->SwapImage(picture);
            graphic->SetTransparentColor(picture.TransparentColor());
            graphic->SetTransparent(picture.Transparent());
            borrowed = graphic.get();
        } else {
            graphic->Assign(picture);
        }
        if (auto* png = dynamic_cast<TPngGraphic*>(graphic.get()))
            if (auto* from = dynamic_cast<TPngGraphic*>(&picture)) {
                png->CompressionLevel = from->CompressionLevel;
                png->Interlaced = from->Interlaced;
            }
        if (auto* jpeg = dynamic_cast<TJpegGraphic*>(graphic.get())) {
            if (auto* from = dynamic_cast<TJpegGraphic*>(&picture)) {
                jpeg->Progressive = from->Progressive;
                jpeg->OptimizeCoding = from->OptimizeCoding;
            }
            // A quality of 0 becomes 90 and one of 120 becomes 100.
            jpeg->Quality = quality < 1 ? 90 : std::min(quality, 100);
        }
        if (auto* tiff = dynamic_cast<TTiffGraphic*>(graphic.get())) {
            tiff->Software = kImageLibraryTiffSoftware;
            tiff->Compression = tiffCompression;
        }
        // A separate item reads the source, so this works with a null item and leaves the state of
        // a given one alone.
        if (!sourceName.empty() && (keepExif || keepIptc)) {
            OwnedItem source(Construct<TImageItem>());
            source->SetFileName(sourceName);
            // A rewrite of the source reads what it must keep in every case, to know whether it could.
            const bool counts =
                ownRewrite || (keepExif && source->HasExif()) || (keepIptc && source->HasIptcInContainer());
            if (counts) {
                // This can be a .THM companion instead of the source itself.
                document.FileName = source->GetMetadataSourceName();
                document.LoadFromFile(true, false);
            }
        }
    }

    std::string lastMessage;
    // The count grows only in the catch, so a maxAttempts of 3 allows four tries, one after
    // another without a pause. An unsupported type goes round as well and ends in the same kind of
    // message.
    for (int failed = 0; failed <= maxAttempts;) {
        try {
            if (!graphic) throw EEnvisionError("File type not supported: " + ext);
            std::error_code ec;
            const bool existed = std::filesystem::exists(targetName, ec);
            // The rename would replace a file the user may not write.
            if (existed && ::access(targetName.c_str(), W_OK) != 0)
                throw EFCreateError("Cannot create file \"" + targetName + "\". Permission denied");
            // A document read only in part would write back less than the file had, so a rewrite
            // of the source fails here and leaves it alone. A save to another file accepts the
            // part.
            if (ownRewrite && (keepExif || keepIptc) && !document.FileName.empty() && !document.LoadComplete())
                throw EEnvisionError("The metadata of " + document.FileName + " could not be read whole.");
            if ((keepExif && document.HasExif()) || (keepIptc && document.HasIptc())) {
                if (ownRewrite) {
                    // There is no fallback here: a plain save would replace the source with a
                    // picture stripped of its metadata.
                    WriteExifToFile(document, *graphic, targetName, 1, keepExif, keepIptc, true);
                } else {
                    try {
                        // A failure costs only the metadata, because the source still has it; the
                        // picture is then saved alone.
                        WriteExifToFile(document, *graphic, targetName, 1, keepExif, keepIptc, false);
                    } catch (const std::exception&) {
                        graphic->SaveToFile(targetName);
                    }
                }
            } else {
                graphic->SaveToFile(targetName);
            }
            if (notifyShell && std::filesystem::exists(targetName, ec)) {
                if (existed)
                    NotifyShellUpdated(targetName);
                else
                    NotifyShellCreated(targetName);
            }
            return true;
        } catch (const std::exception& e) {
            lastMessage = e.what();
            ++failed;
        }
    }
    throw EEnvisionError("Error saving image to file " + targetName + "\n\n" + lastMessage);
}

// Saves to fileName_, while sourceName only supplies the metadata. False means the user declined,
// the read-only flag stayed or the folder could not be made; a failed write raises. The thumbnail,
// the file information and the color space follow, in that order, on the written file.
bool TImageItem::SaveImageAs(const std::string& sourceName, const std::string& colorSpaceName, int quality,
                             bool keepExif, bool keepIptc, bool notifyShell, TTiffCompression tiffCompression) {
    // Refused before the read-only question and the folders: a doomed save changes nothing.
    RefusePlaceholder(*this, fileName_);
    if (IsFileReadOnly()) {
        const std::string question =
            _("The specified output file name is read only. Would you still like to save the file?");
        // Without a hook the answer is no, so a read-only file is never overwritten unasked.
        const int answer = ReadOnlyQuestion() ? ReadOnlyQuestion()("saveReadOnly", question) : mrNo;
        if (answer == mrNo) return false;
        if (!ClearReadOnly(fileName_)) {
            Inform("Failed to remove the read only flag. The image can not be saved to the specified file name.");
            return false;
        }
    }
    const std::string folder = ExtractFileDir(fileName_);
    if (!folder.empty() && !DirectoryExists(folder)) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec || !DirectoryExists(folder)) {
            Inform(
                "Failed to access or create the specified folder. The image can not be saved to the specified file "
                "name.");
            return false;
        }
    }
    const bool loadedHere = !IsPictureLoaded();
    // If this load leaves a placeholder, SaveImageToFile refuses it, because it is handed the
    // item's own picture.
    if (loadedHere) LoadImageAutoRotate(false, false);
    detail::TUnloadAfter unloadAfter(this, loadedHere);

    // Resolved here because SaveImageToFile turns a quality below 1 into a plain 90 without asking
    // the owner's hook.
    if (quality < 1) quality = DefaultJpegQualityFor(*this);
    SaveImageToFile(this, *Picture(), sourceName, fileName_, keepExif, keepIptc, quality, 3, notifyShell,
                    tiffCompression);
    // Needs the picture still loaded. It also resets the orientation tag, which the save may have
    // carried over from the source.
    if (keepExif) UpdateExifThumbnail(true);
    RefreshFileInfo(true);
    const std::string colorSpace = Trim(colorSpaceName);
    // Comes after the thumbnail because it reads the file whole again, and so keeps what was just
    // written.
    if (!colorSpace.empty() && CanCarryExif()) WriteExifColorSpace(colorSpace);
    return true;
}

bool TImageItem::SaveToOwnFile(int quality, const std::string& colorSpaceName, bool keepExif, bool keepIptc,
                               bool notifyShell, TTiffCompression tiffCompression) {
    // Source and target are one file, which makes saving a JPEG or TIFF a strict rewrite.
    return SaveImageAs(fileName_, colorSpaceName, quality, keepExif, keepIptc, notifyShell, tiffCompression);
}

// Works through a temporary item that has the new name but shares this item's picture. This item
// keeps its name, and the read-only and folder checks of SaveImageAs apply to the target.
bool TImageItem::SaveCopyAs(const std::string& targetName, bool forceLoad, const std::string& colorSpaceName,
                            int quality, bool keepExif, bool keepIptc, TTiffCompression tiffCompression) {
    if (targetName.empty() || !IsSupportedImageFile(targetName)) return false;
    // The flag also decides the unload at the end: with forceLoad the picture is unloaded even if
    // it was open before the call.
    if (!IsPictureLoaded()) forceLoad = true;
    if (forceLoad) LoadImageAutoRotate(false, false);
    struct Borrowed {
        TImageItem* owner;
        bool unload;
        OwnedItem copy{Construct<TImageItem>()};
        ~Borrowed() {
            // A destructor's body runs before its members are destroyed, so the sharing ends
            // before the copy is freed, and only then does the owner unload.
            copy->EndSharing();  // the shared picture stays with its owner
            if (unload) owner->UnloadImage();
        }
    } borrowed{this, forceLoad};
    SharePictureWith(*borrowed.copy);
    borrowed.copy->SetFileName(targetName);
    // Passing this item's file as the source makes the metadata come from the original, not from
    // the target.
    return borrowed.copy->SaveImageAs(fileName_, colorSpaceName, quality, keepExif, keepIptc, true, tiffCompression);
}

}  // namespace vx
