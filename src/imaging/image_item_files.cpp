// An item's file on disk: medium identity, file data, re-pointing, and copying, moving and deleting the
// picture together with its companion files.
#include <sys/stat.h>

#include <filesystem>
#include <limits>

#include "framework/file_functions.h"
#include "framework/public_unit.h"
#include "framework/shell_file_operations.h"
#include "framework/volume_info.h"
#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "metadata/tif.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// Keeps an item's file data and medium identity current, and copies, moves or deletes its picture
// together with the companion files. GetMediumInfo answers the volume questions, through a cache
// when that is enabled, while IsMediumAvailable asks the volume directly. Copy and move take their
// work list from CompanionsOf, which relies on FindCompanionFile for the spelling found on disk.
// In all three operations the picture goes first and alone decides the result; a companion that
// fails does not turn it into false.
bool Exists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// The same file: equal paths, or the same device and inode.
bool SameFile(const std::string& a, const std::string& b) {
    // Equal paths count as the same even when no file is there. Otherwise both have to exist, so a
    // target not yet created differs from its source, while a hard link or symbolic link to the
    // source is recognised.
    if (a == b) return true;
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

// The companion of a picture with extension E: the exact stem with E as written or in lower case.
std::string FindCompanionFile(const std::string& picture, const std::string& extension) {
    if (picture.empty()) return "";
    // The spelling as given wins when both exist. Mixed case such as ".Thm" is not tried, so a
    // case-sensitive file system does not find it.
    const std::string upper = ChangeFileExt(picture, extension);
    if (Exists(upper)) return upper;
    const std::string lower = ChangeFileExt(picture, LowerCase(extension));
    if (Exists(lower)) return lower;
    return "";
}

namespace {

// The target's companion spelled as the source's was found, and the stale one in the other spelling.
struct CompanionPair {
    std::string source, target, otherSpelling;
};

std::vector<CompanionPair> CompanionsOf(const std::string& source, const std::string& target) {
    std::vector<CompanionPair> pairs;
    for (const std::string& e : CompanionExtensions()) {
        const std::string found = FindCompanionFile(source, e);
        if (found.empty()) continue;
        const std::string foundExt = ExtractFileExt(found);
        // With e as ".THM", source "a.thm" and target "b.jpg", the pair becomes "a.thm" to
        // "b.thm", with "b.THM" as the other spelling.
        const std::string other = foundExt == e ? LowerCase(e) : e;
        pairs.push_back({found, ChangeFileExt(target, foundExt), ChangeFileExt(target, other)});
    }
    return pairs;
}

// Stale companions go only once their replacement is in place.
void RemoveStaleSpelling(const CompanionPair& pair) {
    // On a file system that ignores case both spellings name one file, and without the SameFile
    // test the companion just written would be deleted.
    if (pair.otherSpelling != pair.target && Exists(pair.otherSpelling) && !SameFile(pair.otherSpelling, pair.target))
        DeleteFilesShell({pair.otherSpelling}, false, false);
}

bool PlainCopy(const std::string& source, const std::string& target, bool overwrite) {
    try {
        // Without overwrite an existing target is refused before anything is opened.
        if (!overwrite && Exists(target)) return false;
        TFileStream in(source, FileMode::OpenRead);
        TAtomicFileStream out(target);
        out.CopyFrom(in, 0);
        // Reached only when the whole source has been copied; an exception on the way ends in
        // false without a commit.
        out.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool GetMediumInfo(const std::string& fileName, TMediumType& mediumType, TVolumeInformation& volume) {
    // Held over the cache lookup, the volume query and the cache entry together.
    std::lock_guard<std::recursive_mutex> guard(GraphicsLock());
    if (fileName.empty()) return false;
    uint8_t kind = 0;
    if (UseVolumeCache() && FindCachedVolume(fileName, kind, volume)) {
        mediumType = static_cast<TMediumType>(kind);
        return true;
    }
    if (!GetVolumeInfo(fileName, volume)) return false;
    // With serial 0 the call still succeeds, but mediumType keeps the caller's value and nothing
    // is cached, so callers have to preset the type and the next call asks the volume again.
    if (volume.SerialNumber != 0) {
        mediumType = IsRemovablePath(fileName) ? mtSwapable : mtFixed;
        if (UseVolumeCache()) CacheVolume(fileName, static_cast<uint8_t>(mediumType), volume);
    }
    return true;
}

std::string GetMediumName(const std::string& fileName) {
    TMediumType type = mtFixed;
    TVolumeInformation volume;
    // Failure and an unnamed volume both give an empty text.
    return GetMediumInfo(fileName, type, volume) ? Trim(volume.VolumeName) : std::string();
}

int32_t GetMediumSerial(const std::string& fileName) {
    TMediumType type = mtFixed;
    TVolumeInformation volume;
    // The cast turns a serial of 0xFFFFFFFF into -1. IsMediumAvailable casts the same way, so
    // stored and current serials still match.
    return GetMediumInfo(fileName, type, volume) ? static_cast<int32_t>(volume.SerialNumber) : 0;
}

bool TImageItem::IsMediumAvailable() const {
    // A fixed medium or an empty name passes without a look at the disk, so true does not mean
    // that the file exists.
    if (fileName_.empty() || mediumType_ == mtFixed) return true;
    TVolumeInformation volume;
    // Bypasses the cache of GetMediumInfo, which could still describe a disc that has since been
    // changed.
    if (!GetVolumeInfo(fileName_, volume)) return false;
    if (volume.SerialNumber == 0 && volume.FileSystemName.empty()) return false;
    if (!AnsiSameText(Trim(volume.VolumeName), mediumName_)) return false;
    // A stored serial of 0 means that none is known, and the volume name, compared without regard
    // to case, decides alone.
    return mediumSerial_ == 0 || static_cast<int32_t>(volume.SerialNumber) == mediumSerial_;
}

void TImageItem::RefreshFileInfo(bool skipFileData) {
    TVolumeInformation volume;
    // Worked out beforehand because GetMediumInfo leaves the type alone when it fails or finds
    // serial 0.
    TMediumType type = !fileName_.empty() && IsRemovablePath(fileName_) ? mtSwapable : mtFixed;
    const bool known = GetMediumInfo(fileName_, type, volume);
    mediumType_ = type;
    // Name and serial are kept for a swapable medium only; a fixed one ends with an empty name and
    // serial 0.
    mediumName_.clear();
    mediumSerial_ = 0;
    if (type == mtSwapable && known) {
        mediumName_ = Trim(volume.VolumeName);
        mediumSerial_ = static_cast<int32_t>(volume.SerialNumber);
    }
    // By now the medium fields are already renewed, while size, stamp and photo date keep their
    // old values if the file is missing.
    if (skipFileData || !Exists(fileName_)) return;
    const int64_t size = GetFileSizeByName(fileName_);
    // Sizes beyond 32 bits are capped instead of wrapping: a 5 GB file is stored as 4294967295.
    fileSize_ = static_cast<uint32_t>(std::min<int64_t>(size, std::numeric_limits<uint32_t>::max()));
    fileStamp_ = GetFileDateTime(fileName_);
    if (IsPictureLoaded()) imageSize_ = std::to_string(Picture()->Width()) + "x" + std::to_string(Picture()->Height());
    EnsureExifLoaded();
    photoDate_ = 0;
    PhotoDate();
    // The size from the metadata replaces that of the loaded picture, which may be a preview or a
    // half-size load. An empty text leaves the earlier value.
    if (metadata_ && metadata_->HasExif()) {
        const std::string text = metadata_->GetImageSizeText();
        if (!text.empty()) imageSize_ = text;
    }
}

namespace {
bool HasExtension(const std::string& fileName, std::initializer_list<const char*> extensions) {
    // The comparison is exact, so list entries have to be in upper case with the leading dot.
    const std::string ext = ExtensionOf(fileName);
    for (const char* e : extensions)
        if (ext == e) return true;
    return false;
}
}  // namespace

bool TImageItem::IsRawExtension() const {
    // The class test catches a raw picture that was loaded under an extension outside the list.
    return HasExtension(fileName_,
                        {".CRW", ".CR2", ".RAF", ".NEF", ".ORF", ".SRF", ".DNG", ".PEF", ".MRW", ".X3F", ".DCR"}) ||
           Picture()->ClassName() == "TRawGraphic";
}

bool TImageItem::IsJpegExtension() const {
    return HasExtension(fileName_, {".JPG", ".JPEG", ".JPE", ".THM"});
}

bool TImageItem::IsTiffExtension() const {
    return HasExtension(fileName_, {".TIF", ".TIFF"});
}

bool TImageItem::IsNefExtension() const {
    return HasExtension(fileName_, {".NEF"});
}

bool TImageItem::RelinkImageFile(const std::string& newName, bool rebuildThumbnail, int thumbWidth, int thumbOptions) {
    const std::string name = newName.empty() ? fileName_ : newName;
    // Availability is judged by the old file name and medium, as nothing has been changed yet. A
    // refusal here leaves the item untouched.
    if (!IsMediumAvailable() || !Exists(name) || !IsSupportedImageFile(name)) return false;
    // Has to precede the thumbnail, which is built from the item's current file. RefreshFileInfo
    // comes last, since a thumbnail option can update the file's EXIF and with it size and stamp.
    fileName_ = name;
    if (rebuildThumbnail) CreateThumbnailOwn(thumbWidth, thumbOptions);
    RefreshFileInfo(false);
    return true;
}

bool CopyImageWithCompanions(TImageItem& item, const std::string& target, bool silent, bool useShell) {
    if (!item.IsMediumAvailable()) return false;
    const std::string& source = item.FileName();
    // A copy onto itself would replace the companions with themselves, or lose them.
    if (source.empty() || target.empty() || SameFile(source, target)) return false;
    // The silent switch reaches only the shell copy; the plain copy shows nothing and overwrites.
    const bool copied = useShell ? CopyFilesShell({source}, target, silent) : PlainCopy(source, target, true);
    if (!copied) return false;
    for (const CompanionPair& pair : CompanionsOf(source, target)) {
        if (SameFile(pair.source, pair.target)) continue;
        const bool done = useShell ? ShellFileOperation({pair.source}, pair.target, foCopy,
                                                        fofSilent | fofNoConfirmation | fofNoConfirmMkdir)
                                   : PlainCopy(pair.source, pair.target, true);
        // After a failed companion copy the target's other spelling stays, so an older companion
        // is not lost without a replacement.
        if (done) RemoveStaleSpelling(pair);
    }
    return true;
}

bool MoveImageWithCompanions(TImageItem& item, const std::string& target) {
    if (!item.IsMediumAvailable()) return false;
    const std::string& source = item.FileName();
    if (source.empty() || target.empty()) return false;
    // A move onto itself counts as done, whereas the copy above refuses it. The item's own
    // FileName is not changed by a move; that is left to the caller.
    if (SameFile(source, target)) return true;
    const std::vector<CompanionPair> pairs = CompanionsOf(source, target);
    if (!RenameFileShell(source, target)) return false;
    for (const CompanionPair& pair : pairs) {
        if (SameFile(pair.source, pair.target)) continue;
        if (ShellFileOperation({pair.source}, pair.target, foMove, fofSilent | fofNoConfirmation))
            RemoveStaleSpelling(pair);
    }
    return true;
}

bool DeleteImageWithCompanions(TImageItem& item, bool confirm, bool toRecycleBin) {
    if (!item.IsMediumAvailable()) return false;
    const std::string source = item.FileName();
    item.SetRemark("InDel");
    // The user's confirmation is asked for the picture only; its companions follow without a
    // further question.
    const bool deleted = DeleteFilesShell({source}, confirm, toRecycleBin);
    if (deleted) {
        // Tries both spellings, where FindCompanionFile would stop at the first. If they name one
        // file, Exists fails for the second once the first is deleted.
        for (const std::string& e : CompanionExtensions())
            for (const std::string& name : {ChangeFileExt(source, e), ChangeFileExt(source, LowerCase(e))})
                if (Exists(name)) DeleteFilesShell({name}, false, toRecycleBin);
    }
    item.SetRemark("");
    return deleted;
}

void TImageItem::CopyImageFile(const std::string& targetName) {
    // Uses the shell with its display on, and drops the result, so a caller that needs to know the
    // outcome has to call CopyImageWithCompanions.
    if (!targetName.empty() && Exists(fileName_)) CopyImageWithCompanions(*this, targetName, false, true);
}

void TImageItem::DeleteImageFile(bool toRecycleBin) {
    // The medium is tested first, so that a file of the same name on another disc is not deleted;
    // no confirmation is asked.
    if (IsMediumAvailable() && Exists(fileName_)) DeleteImageWithCompanions(*this, false, toRecycleBin);
}

}  // namespace vx
