// The effects that rename, re-date and save the item's file.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "framework/file_functions.h"
#include "framework/shell_file_operations.h"
#include "framework/variant_functions.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// Values taken from files (EXIF, IPTC, names) become plain pieces of a name: no separator, and never a
// folder step of their own.
std::string PlainPiece(const std::string& value) {
    if (value == "." || value == "..") return "_";
    std::string out = value;
    for (char& c : out)
        if (c == '/' || c == '\\') c = '_';
    return out;
}

// The mask's name, with the item's extension when the mask gives none.
std::string NameFromMask(TImageItem& item, const std::string& mask, const TOptions* options, int digits, int offset) {
    std::string name = item.BuildCaptionText(mask, options, digits, offset, &PlainPiece);
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (ExtractFileExt(name).empty()) name += ExtractFileExt(item.FileName());
    return name;
}

std::string FolderOf(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string LeafOf(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !ec;
}

// The file a name would overwrite: itself, or one in its folder equal to it ignoring case (names that
// differ only in case would be one file where the user's pictures came from). "" when there is none.
std::string ExistingTarget(const std::string& path, const std::string& except) {
    if (Exists(path)) return path;
    const std::string folder = FolderOf(path);
    const std::string wanted = AnsiUpperCase(LeafOf(path));
    std::error_code ec;
    std::vector<std::string> matches;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (AnsiUpperCase(name) == wanted && folder + name != except) matches.push_back(folder + name);
    }
    std::sort(matches.begin(), matches.end());
    return matches.empty() ? std::string() : matches.front();
}

}  // namespace

void TEffectProcessor::RenameFile(TImageItem* item, const TRenameSettings& settings) {
    // Without a file there is no folder to rename in.
    if (!item || item->FileName().empty()) return;
    const std::string oldName = item->FileName();
    const std::string leaf =
        NameFromMask(*item, settings.Mask, GetOptions(), settings.NumberLength, settings.NumberOffset());
    // A plain name of the item's folder only.
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos ||
        leaf.find('\0') != std::string::npos)
        return;
    std::string target = FolderOf(oldName) + leaf;
    if (target == oldName) return;
    if (settings.Unique) target = MakeUniqueFileName(target, -1, "(", ")");
    if (const std::string existing = ExistingTarget(target, oldName); !existing.empty()) {
        const std::string question =
            Format("The specified file name %s already exists. Overwrite?", {std::string_view(existing)});
        if (AskVariantMessage(Variant(question), {mbYes, mbNo}, mtConfirmation) != mrYes) return;
        // The user has just answered: the other file goes to the trash without a second question.
        DeleteFilesShell({existing}, false, true);
        if (Exists(existing)) return;
    }
    if (Exists(target) || !MoveImageWithCompanions(*item, target)) return;
    if (AnsiUpperCase(item->ImageName()) == AnsiUpperCase(LeafOf(oldName))) item->SetImageName(LeafOf(target));
    if (Catalog) Catalog->RenameCatalogFile(oldName, target);
    item->SetFileName(target);
    item->RefreshFileInfo(true);
}

void TEffectProcessor::Redate(TImageItem* item, const TRedateSettings& settings) {
    if (!item) return;
    TDateTime date = 0;
    if (item->HasExif()) {
        item->SetPhotoDate(-1.0);
        date = item->PhotoDate();
        if (date < 0) date = 0;
    }
    if (settings.ChangeExifDate) {
        bool write = true;
        if (settings.ExifChangeStyle == csSingle) {
            date = settings.ExifDateTime;
        } else if (date != 0) {
            date += settings.ExifShiftDays + settings.ExifShiftHours / 24.0 + settings.ExifShiftMinutes / 1440.0 +
                    settings.ExifShiftSeconds / 86400.0;
        } else {
            // A shift of no date would be a date in 1899.
            write = false;
        }
        if (write) item->WriteExifPhotoDate(date);
    }
    if (settings.ChangeFileDate) {
        TDateTime fileDate;
        if (settings.FileDateAsExif && date != 0)
            fileDate = date;
        else
            fileDate = DateOf(settings.FileDate) +
                       (settings.FileTimeAlso ? TimeOf(settings.FileTime) : TimeOf(item->FileStamp()));
        if (FileExists(item->FileName()) && SetFileDateTime(item->FileName(), fileDate)) item->SetFileStamp(fileDate);
        item->SetPhotoDate(-1.0);
        item->PhotoDate();
    }
}

void TEffectProcessor::SaveAs(TImageItem* item, TSaveSettings& save, const TRenameSettings& rename) {
    // The copy goes below the item's folder: an item without a file has none.
    if (!item || FolderOf(item->FileName()).empty()) return;
    std::string name =
        item->BuildCaptionText(rename.Mask, GetOptions(), rename.NumberLength, rename.NumberOffset(), &PlainPiece);
    if (UpperCase(ExtractFileExt(name)) != UpperCase(save.OutputFormat)) name = ChangeFileExt(name, save.OutputFormat);
    if (!name.empty() && name.back() == '.') name.pop_back();
    if (ExtractFileExt(name).empty()) name += ExtractFileExt(item->FileName());
    // Sub-folders come from the mask alone, and stay below the item's folder.
    for (char& c : name)
        if (c == '\\') c = '/';
    if (!name.empty() && name[0] == '/') name.erase(0, 1);
    size_t start = 0;
    while (true) {
        const size_t end = name.find('/', start);
        const std::string piece = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (piece.empty() || piece == "." || piece == "..") return;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const std::string source = item->FileName();
    std::string target = FolderOf(source) + name;
    {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ec);
        if (ec) return;
    }
    const bool own = target == source;
    if (own && !save.AllowOverwrite && FileExists(source)) return;
    if (rename.Unique && !own) target = MakeUniqueFileName(target, -1, "(", ")");
    // Nothing is deleted first: another file is replaced by the save itself, and only when allowed.
    if (!own) {
        const std::string existing = ExistingTarget(target, "");
        if (!existing.empty() && !save.AllowOverwrite) return;
        if (!existing.empty() && existing != source) target = existing;
    }
    if (save.SecondFileName.empty()) save.SecondFileName = source;
    item->SetFileName(target);
    try {
        SaveImage(item, save, true);
    } catch (...) {
        item->SetFileName(save.SecondFileName);
        throw;
    }
    item->SetRemark(target);
    item->SetFileName(save.SecondFileName);
}

}  // namespace vx
