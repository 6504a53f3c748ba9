// The item's side of the macro language, and the metadata accessors the captions and effects use.
#include <sys/stat.h>
#include <unistd.h>

#include "framework/common_strings.h"
#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "imaging/iptc_tags.h"
#include "imaging/options.h"
#include "imaging/web_template_values.h"
#include "metadata/macro_parser.h"
#include "metadata/tif.h"
#include "metadata/xmp_packet.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// Feeds an item's values to the macro parser and reads or rewrites the metadata that captions
// show. BuildCaptionText wraps the item in ItemMacros for the plain macros, and wraps a temporary
// item on the same file for the metadata macros, then hands both to the parser. Methods that
// change EXIF load the document through ReloadWhole, edit its tags and finish with
// RewriteMetadata, in that order. GetXmpSidecarName picks the XMP file for both ReadXmpSidecar and
// the XMP macro.
template <class T>
struct Freed {
    void operator()(T* p) const { FreeObject(p); }
};

// Compares addresses, so an equal copy of the item does not match. The result counts from 0 and is
// -1 without a collection or when the item is not in it.
int IndexIn(const TImageItems* items, const TImageItem& item) {
    if (!items) return -1;
    for (int i = 0; i < items->Count(); ++i)
        if (items->GetItem(i) == &item) return i;
    return -1;
}

// Null options are replaced by a freshly constructed TOptions that lives until the return. The
// seven values go in by position, so their order has to follow TMacroPersonal.
TMacroPersonal PersonalOf(const TOptions* options) {
    std::unique_ptr<TOptions, Freed<TOptions>> defaults;
    if (!options) {
        defaults.reset(Construct<TOptions>());
        options = defaults.get();
    }
    return TMacroPersonal{options->PersonalName,  options->PersonalEMail,   options->PersonalWebSite,
                          options->PersonalPhone, options->PersonalAddress, options->PersonalCompany,
                          options->PersonalNotes};
}

// The item as the macro language sees it.
class ItemMacros : public IMacroImage, public IMacroMetadata {
public:
    explicit ItemMacros(TImageItem& item) : item_(item) {}
    std::string MacroImageName() override { return item_.ImageName(); }
    std::vector<std::string> MacroDescription() override { return item_.ImageDescription().Strings(); }
    int MacroIndex() override { return IndexIn(item_.Items(), item_); }
    // Measures the picture in memory, not the stored size: a loaded 640 by 480 picture gives
    // "640x480", an unloaded one gives "".
    std::string MacroLoadedDimension() override {
        const TDibGraphic* p = item_.Picture();
        return p->Empty() ? "" : std::to_string(p->Width()) + "x" + std::to_string(p->Height());
    }
    std::string MacroStoredImageSize() override { return item_.ImageSize(); }
    std::string MacroFileName() override { return item_.FileName(); }
    uint32_t MacroFileSize() override { return item_.FileSize(); }
    std::string MacroFileSizeText() override { return item_.GetFileSizeText(); }
    TDateTime MacroFileStamp() override { return item_.FileStamp(); }
    TDateTime MacroPhotoDate() override { return item_.PhotoDate(); }
    bool MacroHasExif() override { return item_.HasExif(); }
    std::string MacroExifSummary() override { return item_.GetExifSummary(); }
    bool MacroHasIptc() override { return item_.HasIptcInContainer(); }
    bool MacroHasXmp() override { return item_.ReadXmpSidecar(); }
    std::string MacroUDF(int number) override {
        switch (number) {
            case 1:
                return item_.UDF1();
            case 2:
                return item_.UDF2();
            case 3:
                return item_.UDF3();
            case 4:
                return item_.UDF4();
            // Every number outside 1 to 4, 0 included, reads the fifth field.
            default:
                return item_.UDF5();
        }
    }
    std::string MacroWavCompanion() override {
        return item_.IsMediumAvailable() ? FindCompanionFile(item_.FileName(), ".WAV") : "";
    }
    std::string MacroExifValue(const std::string& name, int groupMask) override {
        return item_.GetExifValue(name, groupMask);
    }
    std::string MacroIptcValue(const std::string& name) override { return item_.GetIptcValue(name); }
    std::string MacroXmpValue(const std::string& name) override {
        // The document is built at the first XMP macro and kept as long as this object. A failed
        // load is kept too, so later macros find what that document holds and do not read the file
        // again.
        if (!xmp_) {
            // Loaded with the catalogue's help, then used as read.
            xmp_.reset(Construct<TXMP>(true));
            xmp_->SetUseCatalogue(false);
            xmp_->Silent = true;
            if (item_.IsMediumAvailable()) {
                try {
                    xmp_->LoadFromFile(item_.GetXmpSidecarName());
                } catch (const std::exception&) {
                }
            }
        }
        // A document without a data model and an unknown name both yield an empty text.
        const TMacroParam* param = xmp_->DataModel() ? xmp_->DataModel()->FindByCommand(name, true) : nullptr;
        return param ? param->GetDisplayText() : "";
    }

private:
    TImageItem& item_;
    std::unique_ptr<TXMP, TFreeObject> xmp_;
};

// True only for a path that exists and cannot be written. The mode test also catches a file
// without any write bit where access() would still agree, as it does for root. A path that stat
// cannot reach gives false, so a sidecar yet to be created counts as usable.
bool ReadOnlyOrMissingFolder(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) return ::access(name.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
    return false;
}

// The metadata of the item's source, read whole, ready for a rewrite.
TTif& ReloadWhole(TImageItem& item) {
    // Dropping first discards a partly read document and any unsaved edits. The returned reference
    // ends with the next DropMetadata, which a refused RewriteMetadata also brings about.
    item.DropMetadata();
    item.EnsureExifLoaded();
    item.Metadata()->LoadFromFile(true, false);
    return *item.Metadata();
}

}  // namespace

std::string TImageItem::GetIptcValue(const std::string& tagName) {
    // An empty name returns before the file is touched; otherwise each call reads the tags afresh.
    if (tagName.empty()) return "";
    TIPTCTags tags;
    ReadIptcTags(tags, GetMetadataSourceName(), false);
    const TIPTCTag* tag = FindIptcTagByName(tags, tagName);
    return tag ? tag->IPTCTagValue : "";
}

std::string TImageItem::GetExifSummary() {
    // Has to come first, because metadata_ is null until something needs it.
    EnsureExifLoaded();
    return metadata_->BuildExifSummary(" ", false);
}

std::string TImageItem::GetFileSizeText() const {
    return FormatByteSize(0, true, fileSize_);
}

bool TImageItem::HasWavCompanion() const {
    return IsMediumAvailable() && !FindCompanionFile(fileName_, ".WAV").empty();
}

bool TImageItem::WriteExifPhotoDate(TDateTime date) {
    if (!CanCarryExif()) return false;
    TTif& doc = ReloadWhole(*this);
    // Tag 306 is DateTime and has to exist already. Tag 36867, DateTimeOriginal, is overwritten
    // where present but not added.
    TTifTag* dateTime = doc.FindTag(306);
    if (!dateTime) return false;
    // EXIF puts colons in the date as well, and "nn" stands for minutes: 6 May 2004, 07:08:09
    // becomes "2004:05:06 07:08:09".
    const std::string text = FormatDateTime("yyyy:mm:dd hh:nn:ss", date);
    dateTime->SetValue(text);
    if (TTifTag* original = doc.FindTag(36867)) original->SetValue(text);
    if (!RewriteMetadata()) return false;
    // Set only after the write has succeeded, so the item does not show a date its file lacks.
    photoDate_ = date;
    return true;
}

bool TImageItem::RemoveExifFromFile() {
    if (!HasExif() || !CanCarryExif()) return false;
    TTif& doc = ReloadWhole(*this);
    // When no EXIF was removed the method stops before the IPTC step and writes nothing. The
    // outcome of RemoveIptc does not affect the result.
    if (!doc.RemoveExif()) return false;
    doc.RemoveIptc();
    return RewriteMetadata();
}

std::string TImageItem::GetXmpSidecarName() const {
    if (CanCarryExif()) return GetMetadataSourceName();
    // Prefers a sidecar that exists in either spelling, else forms the lower case name for a new
    // one: "a.crw" gives "a.xmp". An empty base stays empty.
    auto sidecar = [](const std::string& base) {
        if (base.empty()) return std::string();
        const std::string found = FindCompanionFile(base, ".XMP");
        return found.empty() ? ChangeFileExt(base, ".xmp") : found;
    };
    std::string name = sidecar(IsMediumAvailable() ? fileName_ : GetThumbCacheFileName());
    // With the medium present, the second try repeats the first and the name moves on to the
    // thumbnail cache. With it absent, the first try was the cache name, so the place beside the
    // picture gets its turn before the cache is taken again.
    if (ReadOnlyOrMissingFolder(name)) {
        name = sidecar(fileName_);
        if (ReadOnlyOrMissingFolder(name)) name = sidecar(GetThumbCacheFileName());
    }
    return name;
}

bool TImageItem::ReadXmpSidecar() const {
    if (!IsMediumAvailable()) return false;
    std::unique_ptr<TXMP, TFreeObject> xmp(Construct<TXMP>(true));
    xmp->Silent = true;
    try {
        // Both parts are needed: a file that loads but holds no packet counts as having no XMP, as
        // does one that raises.
        return xmp->LoadFromFile(GetXmpSidecarName()) && xmp->HasPacket();
    } catch (const std::exception&) {
        return false;
    }
}

std::string TImageItem::BuildCaptionText(const std::string& templateText, const TOptions* context, int digits,
                                         int offset,
                                         const std::function<std::string(const std::string&)>& valueFilter) {
    TImageItems* items = Items();
    const int index = items ? IndexIn(items, *this) : 0;
    // An item missing from its collection has index -1 and is counted as 0 before the offset is
    // added.
    const int number = std::max(index, 0) + offset;
    // The width follows the collection's count: with 120 items, index 4 and offset 1 the number 5
    // is padded to 3 places. Without a collection the width is 1.
    if (digits <= 0) digits = static_cast<int>(std::to_string(items ? items->Count() : std::max(index, 0)).size());
    const std::string counter = PadString(std::to_string(number), U'0', digits, false);

    TMacroParser parser;
    parser.ValueFilter = valueFilter;
    ItemMacros self(*this);
    const TMacroPersonal personal = PersonalOf(context);
    // The prefixed families read through an item of their own, as a fresh look at the file.
    std::unique_ptr<TImageItem, Freed<TImageItem>> source(Construct<TImageItem>());
    // The medium identity goes along so that the temporary item judges availability as this one
    // does, and the GUID because the thumbnail cache name depends on it.
    source->SetFileName(fileName_);
    source->SetMediumType(mediumType_);
    source->SetMediumName(mediumName_);
    source->SetMediumSerial(mediumSerial_);
    source->SetGUID(GUID());
    // Holds a reference to the temporary item, so source has to be declared before it and thus
    // destroyed after it.
    ItemMacros metadata(*source);
    // Without a file name there is nothing to read, and the parser gets a null metadata source.
    IMacroMetadata* from = fileName_.empty() ? nullptr : &metadata;
    return parser.ExpandTemplate(templateText, self, &personal, counter, from);
}

void ExpandDateMacros(TWebTemplateValues& values, TDateTime when) {
    TStringList names, texts;
    BuildDateMacroTable(names, texts, when);
    // The two lists run in parallel: the text at an index belongs to the name at the same index.
    for (int i = 0; i < names.Count(); ++i) values.AddTemplateValue(names[i], texts[i]);
}

std::string ExpandMacroText(const TOptions* options, const std::string& text) {
    TMacroParser parser;
    TStringList names, values;
    const TMacroPersonal personal = PersonalOf(options);
    // Only the personal macros enter the table, since no item is at hand. ApplyMacroValues then
    // delivers the text through its third argument, between the names and their values.
    parser.ExpandPersonalMacros(names, values, &personal);
    std::string result;
    parser.ApplyMacroValues(parser.Protect(text), names, result, values);
    return StripTrailingLineBreaks(result);
}

}  // namespace vx
