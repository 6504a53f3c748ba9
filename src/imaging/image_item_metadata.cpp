// The item's metadata document: which file stands for it, loading it on need, and the accessors the load
// and save paths use.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "framework/file_functions.h"
#include "framework/public_unit.h"
#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "imaging/image_library_unit.h"
#include "metadata/tif.h"
#include "metadata/xmp_packet.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the only form that may become part of a path.
bool IsBracedGuid(const std::string& g) {
    if (g.size() != 38 || g.front() != '{' || g.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? g[i] != '-' : !std::isxdigit(static_cast<unsigned char>(g[i]))) return false;
    }
    return true;
}

// The leading whole number of a display value ("118", "118.11", "300 dpi"); 0 when there is none.
int LeadingInteger(const std::string& text) {
    const std::string t = Trim(text);
    size_t n = 0;
    while (n < t.size() && n < 9 && std::isdigit(static_cast<unsigned char>(t[n]))) ++n;
    return n == 0 ? 0 : std::stoi(t.substr(0, n));
}

// The capture date an XMP packet gives: exif:DateTimeOriginal, else photoshop:DateCreated; 0 for none.
TDateTime XmpPhotoDate(const std::vector<std::string>& packet) {
    try {
        std::unique_ptr<TXMP, TFreeObject> xmp(Construct<TXMP>(true));
        xmp->Silent = true;
        xmp->LoadFromStrings(packet);
        for (const auto& [ns, name] : {std::pair{"http://ns.adobe.com/exif/1.0/", "exif:DateTimeOriginal"},
                                       std::pair{"http://ns.adobe.com/photoshop/1.0/", "photoshop:DateCreated"}}) {
            const Variant v = xmp->GetValue(ns, name);
            if (v.IsDate()) return v.AsDouble();
            if (v.IsString() && !v.AsString().empty()) return XMPToDateTime(v.AsString());
        }
    } catch (const std::exception&) {
    }
    return 0;
}

}  // namespace

std::string TImageItem::GetThumbCacheFileName() const {
    const std::string& guid = GUID();
    if (!IsBracedGuid(guid)) return "";
    const int level = std::clamp(CatalogThumbStorageLevel(), 0, 38);
    return IncludeTrailingPathDelimiter(CatalogDir()) + "Thumbs/" + guid.substr(0, static_cast<size_t>(level)) + "/" +
           guid + ".thm";
}

std::string TImageItem::GetMetadataSourceName() const {
    if (!IsMediumAvailable()) return GetThumbCacheFileName();
    const std::string thm = FindCompanionFile(fileName_, ".THM");
    return thm.empty() ? fileName_ : thm;
}

void TImageItem::EnsureExifLoaded() {
    const std::string source = GetMetadataSourceName();
    if (metadata_ && metadata_->FileName == source) return;
    if (!metadata_) metadata_ = Construct<TTif>();
    metadata_->FileName = source;
    metadata_->LoadFromFile(true, true);
}

std::string TImageItem::GetExifValue(const std::string& tagName, int groupMask) {
    EnsureExifLoaded();
    std::string value = metadata_->GetTagValueByName(tagName, groupMask);
    // A quick read skips these groups; read the file whole once before calling the tag absent.
    if (value.empty() && metadata_->LoadQuick() && (groupMask & (tgMakerNotes | tgInterop | tgGps))) {
        metadata_->LoadFromFile(true, false);
        value = metadata_->GetTagValueByName(tagName, groupMask);
    }
    return value;
}

bool TImageItem::HasExif() {
    EnsureExifLoaded();
    return metadata_->HasExif();
}

bool TImageItem::HasIptcInContainer() {
    if (!CanCarryExif()) return false;
    EnsureExifLoaded();
    return metadata_->HasIptc();
}

bool TImageItem::CanCarryExif() const {
    if (!IsMediumAvailable()) return false;
    if (IsJpegExtension() || IsTiffExtension()) return true;
    if (!FindCompanionFile(fileName_, ".THM").empty()) return true;
    const std::string ext = ExtensionOf(fileName_);
    return ext == ".NEF" || ext == ".DNG" || ext == ".PSD" || ext == ".ORF" || ext == ".CR2";
}

TDateTime TImageItem::PhotoDate() {
    if (photoDate_ > 0 || MetadataReadsSuppressed()) return photoDate_;
    EnsureExifLoaded();
    TDateTime date = metadata_->GetPhotoDate();
    if (date == 0) {
        // A quick read skips the packet inside TIFF structures; a JPEG's own segment it reads.
        const std::string ext = ExtensionOf(metadata_->FileName);
        const bool jpeg = ext == ".JPG" || ext == ".JPEG" || ext == ".JPE" || ext == ".THM";
        if (metadata_->LoadQuick() && !jpeg) metadata_->LoadFromFile(true, false);
        if (metadata_->HasXmp()) date = XmpPhotoDate(metadata_->XMPData);
    }
    if (date == 0 && IsMediumAvailable()) date = GetFileDateTime(fileName_);
    photoDate_ = date;
    return photoDate_;
}

void TImageItem::ReadResolutionFromExif() {
    TDibGraphic* picture = Picture();
    // Only a picture that brought no resolution of its own.
    auto isDefault = [](int dpi) { return dpi == 0 || dpi == 96; };
    if (!isDefault(picture->DpiX()) || !isDefault(picture->DpiY())) return;
    const std::string unit = Trim(GetExifValue("ResolutionUnit", 63));
    // The dictionary shows the unit as "Inch" or "Centimeter".
    const bool perInch = unit == "2" || SameText(unit, "inch");
    const bool perCm = unit == "3" || SameText(unit, "cm") || SameText(unit, "centimeter");
    if (!perInch && !perCm) return;
    const std::string xText = GetExifValue("XResolution", 63), yText = GetExifValue("YResolution", 63);
    if (xText.empty() || yText.empty()) return;
    int x = LeadingInteger(xText), y = LeadingInteger(yText);
    if (x == 0 || y == 0) return;
    if (perCm) {
        x = static_cast<int>(std::nearbyint(x * 2.54));
        y = static_cast<int>(std::nearbyint(y * 2.54));
    }
    picture->SetDpi(x, y);
}

bool TImageItem::RewriteMetadata() {
    if (!metadata_) return false;
    try {
        if (metadata_->SaveMetadata()) return true;
    } catch (...) {
        DropMetadata();
        throw;
    }
    DropMetadata();
    return false;
}

void TImageItem::WriteExifColorSpace(const std::string& colorSpaceName) {
    // The rewrite needs a document read whole: a quick one would drop what it skipped.
    DropMetadata();
    metadata_ = Construct<TTif>();
    metadata_->FileName = GetMetadataSourceName();
    metadata_->LoadFromFile(true, false);
    if (!metadata_->HasExif()) return;
    TTifTag* tag = metadata_->ExifIFD.FindTag(40961);
    if (!tag) tag = metadata_->FindTag(40961, tgExif);
    if (!tag) {
        tag = metadata_->ExifIFD.Tags.Add();
        tag->TagNumber = 40961;
        tag->DataFormat = tdfUnsignedShort;
    }
    tag->SetValue(static_cast<int64_t>(SameText(colorSpaceName, AdobeRgbProfileName()) ? 65535 : 1));
    // The name comes from settings or model files: only a real ICC profile is embedded.
    std::error_code ec;
    if (std::filesystem::is_regular_file(colorSpaceName, ec)) {
        try {
            const std::vector<uint8_t> profile = ReadFileBytes(colorSpaceName);
            if (profile.size() >= 128 && std::string(profile.begin() + 36, profile.begin() + 40) == "acsp")
                metadata_->SetIccProfile(profile);
        } catch (const std::exception&) {
        }
    }
    RewriteMetadata();
}

}  // namespace vx
