// TImageItem: identity, stored properties, copying and loading the picture.
#include "imaging/image_item.h"

#include <filesystem>

#include "framework/settings_store.h"
#include "imaging/format_bridges.h"
#include "imaging/image_library.h"
#include "imaging/raw_graphic.h"
#include "metadata/tif.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TEnumType& MediumTypeType() {
    static const TEnumType t{"TMediumType", {"mtFixed", "mtSwapable"}};
    return t;
}

// Builds the property table once, on the first call, and hands out the same record afterwards.
// Most entries go through the item's getters and setters, so any rule in those also applies when a
// property is read or written by name.
const TClassInfo& TImageItem::StaticClass() {
    static const TClassInfo& info = [] {
        using I = TImageItem;
        TClassBuilder<I> b("TImageItem", &TXOMObject::StaticClass());
        b.Str("ImageName", &I::ImageName, &I::SetImageName);
        b.Strings(
            "ImageDescription", [](const I& i) { return i.description_.Strings(); },
            [](I& i, const std::vector<std::string>& lines) {
                // Cleared first because AddStrings appends; without this, assigning a description
                // twice would leave both texts in the item.
                i.description_.Clear();
                i.description_.AddStrings(lines);
            });
        b.Str("FileName", &I::FileName, &I::SetFileName);
        b.DateTime("FileStamp", &I::FileStamp, &I::SetFileStamp);
        b.Int<uint32_t>("FileSize", &I::FileSize, &I::SetFileSize);
        b.Str("ImageSize", &I::ImageSize, &I::SetImageSize);
        b.Obj<TSchedule>(
            "Schedule", [](const I& i) { return i.schedule_; }, nullptr, true);
        b.Str("Remark", &I::Remark, &I::SetRemark);
        b.Bool("HotItem", &I::HotItem, &I::SetHotItem);
        b.Bool("Expired", &I::Expired, &I::SetExpired);
        // PhotoDate() is not const and may read the picture file, hence the cast. Code that walks
        // the properties without wanting that file access has to suppress metadata reads first, as
        // SuppressedCopy does.
        b.DateTime(
            "PhotoDate", [](const I& i) { return const_cast<I&>(i).PhotoDate(); }, &I::SetPhotoDate);
        b.DateTime("CleanExifPhotoDate", &I::CleanExifPhotoDate, nullptr);
        // UDF1 to UDF5 map to udf_[0] to udf_[4]. The lambdas capture n by value because they are
        // called long after the loop has ended.
        for (int n = 1; n <= 5; ++n)
            b.Str(
                "UDF" + std::to_string(n), [n](const I& i) { return i.udf_[n - 1]; },
                [n](I& i, const std::string& v) { i.udf_[n - 1] = v; });
        b.Str("UserGUID", &I::UserGUID, &I::SetUserGUID);
        b.Enum<TMediumType>("MediumType", MediumTypeType(), &I::MediumType, &I::SetMediumType);
        b.Str("MediumName", &I::MediumName, &I::SetMediumName);
        b.Int<int32_t>("MediumSerial", &I::MediumSerial, &I::SetMediumSerial);
        b.Bool("EmbedsWav", &I::EmbedsWav, &I::SetEmbedsWav);
        return std::cref(b.Register());
    }();
    return info;
}

// The schedule exists before the base step runs, while the field defaults are set after it and so
// override whatever that step may have stored in them.
void TImageItem::AfterConstruction() {
    if (!schedule_) schedule_ = Construct<TSchedule>();
    TXOMObject::AfterConstruction();
    photoDate_ = -1.0;
    mediumType_ = mtFixed;
}

// Nothing may be thrown out of a destructor, as that would end the program, so a failure while
// freeing the schedule is caught here and one while freeing the metadata inside DropMetadata.
TImageItem::~TImageItem() {
    DropMetadata();
    try {
        FreeObject(schedule_);
    } catch (...) {
        delete schedule_;
    }
}

// The names must match those registered in StaticClass, so renaming a property means changing both
// places.
void TImageItem::DescribeProps() {
    TXOMObject::DescribeProps();
    DefineProp("ImageDescription", ptcStringList);
    DefineProp("FileStamp", ptcDateTime);
    DefineProp("Schedule", ptcLinked1);
    DefineProp("HotItem", ptcBoolean);
    DefineProp("Expired", ptcBoolean);
    DefineProp("PhotoDate", ptcDateTime);
    DefineProp("CleanExifPhotoDate", ptcDateTime);
    DefineProp("EmbedsWav", ptcBoolean);
}

void TImageItem::DefineProperties(TFiler& filer) {
    TXOMObject::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "ThumbData",
        [this](TStream& in) {
            // Old bytes are dropped before the new ones arrive, and the position goes back to 0 so
            // that the next reader starts at the beginning of the thumbnail.
            thumb_.Clear();
            thumb_.CopyFrom(in, 0);
            thumb_.SetPosition(0);
        },
        [this](TStream& out) { out.WriteBytes(thumb_.Bytes()); }, thumb_.Size() > 0);
    // Always written empty; whatever an old file holds there is skipped.
    filer.DefineBinaryProperty(
        "MiniThumbData", [](TStream& in) { in.Seek(0, SeekOrigin::End); }, [](TStream&) {}, false);
}

namespace {
// Copies run with PhotoDate's file reads off, restoring the previous state also when they raise.
class SuppressedCopy {
public:
    // Member order matters: guard_ is declared before was_, so the lock is held before the old
    // state is read, and it is released only after the destructor body has restored that state.
    // The mutex is recursive, so copies may nest; an inner one saves and restores "suppressed",
    // and the outermost brings back the original state.
    SuppressedCopy() : guard_(GraphicsLock()), was_(MetadataReadsSuppressed()) { SetMetadataReadsSuppressed(true); }
    ~SuppressedCopy() { SetMetadataReadsSuppressed(was_); }

private:
    std::lock_guard<std::recursive_mutex> guard_;
    bool was_;
};
}  // namespace

void TImageItem::AssignFrom(const TPersistent* source) {
    {
        SuppressedCopy copying;
        TXOMObject::AssignFrom(source);
    }
    // The thumbnail is not a registered property, so it is copied separately. The self check
    // matters: clearing thumb_ first would destroy the very bytes about to be copied.
    if (const auto* src = dynamic_cast<const TImageItem*>(source); src && src != this) {
        thumb_.Clear();
        thumb_.WriteBytes(src->thumb_.Bytes());
        thumb_.SetPosition(0);
    }
}

// Adds no thumbnail copy of its own, unlike AssignFrom.
void TImageItem::AssignProps(const TPersistent* source, bool mode) {
    SuppressedCopy copying;
    TXOMObject::AssignProps(source, mode);
}

// With no stored name, "/photos/a.jpg" yields "a.jpg". The registered property reads through here
// as well, so it reports the fallback and not an empty string.
std::string TImageItem::ImageName() const {
    return imageName_.empty() ? ExtractFileName(fileName_) : imageName_;
}

// Null when the item is in no list or in a list of another class; callers must check.
TImageItems* TImageItem::Items() const {
    return dynamic_cast<TImageItems*>(GetXOMClass());
}

// Keeps at most one hot item per list: switching one on switches the others off. It writes their
// field directly, so no further list walk starts. Switching off touches this item only, and an
// item without a list just stores the flag.
void TImageItem::SetHotItem(bool value) {
    if (value) {
        if (TImageItems* items = Items())
            for (int i = 0; i < items->Count(); ++i)
                if (TImageItem* other = items->GetItem(i); other != this) other->hotItem_ = false;
    }
    hotItem_ = value;
}

// A null argument becomes an empty graphic, so Picture() still has an object to return. The
// placeholder state is reset too, which is why MarkPlaceholder must come after this call. Fetch
// Picture() again afterwards instead of keeping an earlier pointer.
void TImageItem::SetPicture(std::unique_ptr<TDibGraphic> picture) {
    if (!picture) picture = std::make_unique<TDibGraphic>();
    picture_->Graphic = std::move(picture);
    picture_->Placeholder = false;
    picture_->PlaceholderReason.clear();
}

void TImageItem::MarkPlaceholder(const std::string& reason) {
    picture_->Placeholder = true;
    picture_->PlaceholderReason = reason;
}

void TImageItem::DropMetadata() {
    if (!metadata_) return;
    TTif* doc = metadata_;
    // Detached before it is freed, so code reached during the freeing finds no metadata on the
    // item, and a repeated call returns at once.
    metadata_ = nullptr;
    try {
        FreeObject(doc);
    } catch (...) {
        delete doc;
    }
}

// ---- picture class and loading

void CreateGraphicForFile(TImageItem& item, const std::string& fileName) {
    std::unique_ptr<TDibGraphic> graphic;
    const std::string ext = ExtensionOf(fileName);
    // That camera writes its raw files with a TIFF extension.
    if (ext == ".TIF" && IsGraphicFormatRegistered("CR2")) {
        // A temporary item reads the camera model, leaving the metadata of the item passed in
        // untouched. If the read raises, the error is swallowed and the choice falls back to the
        // file name.
        TImageItem* probe = Construct<TImageItem>();
        try {
            probe->SetFileName(fileName);
            if (probe->GetExifValue("Model", 63) == "Canon EOS-1DS") graphic = CreateGraphicForExtension("CR2");
        } catch (...) {
        }
        FreeObject(probe);
    }
    // This is the registry's one-argument overload, not a recursion. A file type it does not know
    // ends up with a plain TDibGraphic, so SetPicture gets a real object in each case.
    if (!graphic) graphic = CreateGraphicForFile(fileName);
    if (!graphic) graphic = std::make_unique<TDibGraphic>();
    item.SetPicture(std::move(graphic));
}

namespace {

void SetPlaceholder(TImageItem* item, TDibGraphic& picture, const std::string& text) {
    TBitmap bitmap;
    DrawMissingImage(bitmap, 100, 100, text);
    picture.Assign(bitmap);
    ReleaseBitmapMemory(bitmap);
    // The picture may be a separate object, or there may be no item; the item is marked only when
    // the drawing went into its own picture.
    if (item && item->Picture() == &picture) item->MarkPlaceholder(text);
}

}  // namespace

// False means the file is missing or an error reached the outer handler. True does not promise a
// decoded picture: with maxAttempts 3, three failed loads that leave the size at 0 give the
// "invalid size" placeholder and still return true. Callers that need a real picture check
// IsPlaceholder().
bool LoadImageFromFile(TImageItem* item, TDibGraphic& picture, const std::string& fileName, int maxAttempts) {
    try {
        std::error_code ec;
        // The error_code form reports a failed check as false instead of throwing, so folders and
        // unreachable paths get "not exist" too.
        if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) {
            SetPlaceholder(item, picture, "not exist");
            return false;
        }
        for (int failed = 0; failed < maxAttempts;) {
            try {
                picture.LoadFromFile(fileName);
                break;
            } catch (const std::exception&) {
                ++failed;
            }
        }
        if (picture.Width() == 0 || picture.Height() == 0) SetPlaceholder(item, picture, "invalid size");
        return true;
    } catch (const std::exception& e) {
        SetPlaceholder(item, picture, e.what());
        return false;
    }
}

// Loads only while the picture is empty. An item already loaded as a preview is not loaded again
// in full by a later call; UnloadImage has to come first. The size text is updated on both paths.
void TImageItem::LoadImage(bool previewOnly, bool halfSize, bool autoRotate) {
    if (Picture()->Empty()) {
        // A picture that converts at half size keeps doing so for the next file.
        const auto* before = dynamic_cast<const TRawGraphic*>(Picture());
        // Copied into a local because CreateGraphicForFile replaces the picture that "before"
        // points to.
        const bool converterHalfSize = before && before->ConverterHalfSize;
        CreateGraphicForFile(*this, fileName_);
        // The options are set between creating the graphic and loading it, so that they are in
        // place when the file is read. halfSize affects raw pictures only.
        if (auto* raw = dynamic_cast<TRawGraphic*>(Picture())) {
            raw->ConverterHalfSize = converterHalfSize;
            if (previewOnly) raw->Preview = true;
            if (halfSize) raw->HalfSizePreview = true;
        } else if (auto* psd = dynamic_cast<TEnPsdGraphic*>(Picture()); psd && previewOnly) {
            psd->Preview = true;
        } else if (auto* psp = dynamic_cast<TEnPspGraphic*>(Picture()); psp && previewOnly) {
            psp->Preview = true;
        }
        LoadImageFromFile(this, *Picture(), fileName_, 3);
        // The placeholder is drawn into the same object, which stays a TJpegGraphic after a failed
        // load, so the class test alone would not be enough.
        if (dynamic_cast<TJpegGraphic*>(Picture()) && !IsPlaceholder() && ReadResolutionSetting() == 1)
            ReadResolutionFromExif();
        RefreshFileInfo(false);
        // A placeholder has no orientation to follow.
        if (autoRotate && !IsPlaceholder()) {
            // With neither setting stored, raw files are rotated and others are not. A raw file
            // whose own setting is off still follows the general one.
            if (IsRawExtension() && ReadRegistryInteger("Raw", "AutoRotateOnOpen", 1) == 1)
                AutoRotateByExif(false, -1, false, true);
            else if (ReadRegistryInteger("", "AutoRotateOnOpen", 0) == 1)
                AutoRotateByExif(false, -1, false, true);
        }
    }
    if (!Picture()->Empty()) imageSize_ = Format("%dx%d", {Picture()->Width(), Picture()->Height()});
}

void TImageItem::LoadImageAutoRotate(bool previewOnly, bool halfSize) {
    LoadImage(previewOnly, halfSize, true);
}

void TImageItem::UnloadImage() {
    // A RAW picture's half-size conversion stays for the next load, as its picture object would.
    if (const auto* raw = dynamic_cast<const TRawGraphic*>(Picture()); raw && raw->ConverterHalfSize) {
        // The flag travels in an empty raw graphic, where the next LoadImage looks for it before
        // creating the new picture.
        auto empty = std::make_unique<TRawGraphic>();
        empty->ConverterHalfSize = true;
        SetPicture(std::move(empty));
        return;
    }
    // An empty graphic is what makes the next LoadImage read the file again.
    SetPicture(std::make_unique<TDibGraphic>());
}

}  // namespace vx

namespace vx {

const TClassInfo& TImageItems::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TImageItems>("TImageItems", &TXOMClass::StaticClass())
                                        .Method("_Sort", &TImageItems::SortCommand, nullptr)
                                        .Register();
    return info;
}

void TImageItems::DescribeProps() {
    TXOMClassOf<TImageItem>::DescribeProps();
    DefineProp("_Sort", ptcMethod)->Caption = "&Sort by Name";
}

void TImageItems::SortByImageName() {
    // The key is the registered property name, so it has to follow any renaming in TImageItem's
    // table.
    Sort({"ImageName"}, 0);
}

// The cast is needed because the getter is const while sorting reorders the list. The event is
// bound to this list and must not be called once the list is gone.
TEvent<void()> TImageItems::SortCommand() const {
    return TEvent<void()>::Bind<&TImageItems::SortByImageName>(const_cast<TImageItems*>(this));
}

}  // namespace vx
