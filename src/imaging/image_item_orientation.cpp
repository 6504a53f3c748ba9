// The EXIF orientation of an item's picture and the thumbnail embedded in its file.
#include <cmath>

#include "imaging/detail/unload_after.h"
#include "imaging/effect_processor.h"
#include "imaging/geometry_transforms.h"
#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "metadata/tif.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/stream.h"

namespace vx {

namespace {

// The metadata of the item's source read whole: a rewrite from a quick read would drop what it skipped.
TTif& ReloadWhole(TImageItem& item) {
    // Dropping first matters: EnsureExifLoaded returns early when a document for the same file is
    // already held, unsaved edits included. The reference stays valid until the next DropMetadata.
    item.DropMetadata();
    item.EnsureExifLoaded();
    item.Metadata()->LoadFromFile(true, false);
    return *item.Metadata();
}

// The mirrored EXIF values 2, 4, 5 and 7, like anything out of range, count as 1, so the tables
// below meet four values only.
int OrientationOf(const TTifTag& tag) {
    const int v = static_cast<int>(tag.NumericValue());
    return v == 1 || v == 3 || v == 6 || v == 8 ? v : 1;
}

// The position in the order 1, 3, 6, 8 that the lookup tables in UpdateExifOrientation share.
int IndexOfOrientation(int v) {
    return v == 3 ? 1 : v == 6 ? 2 : v == 8 ? 3 : 0;
}

void Turn(TDibGraphic& picture, int angle) {
    if (angle % 360 == 0) return;
    TRotateTransform rotate;
    rotate.Angle = angle;
    rotate.BackgroundColor = clWhite;
    rotate.Apply(picture);
}

}  // namespace

// Turns the picture by the tag's display text; with writeBack it also saves the file and resets
// the tag to 1. The forward flag reverses quarter turns: "Clockwise 90°" gives 90 without it and
// 270 with it, while a half turn is 180 either way.
void TImageItem::AutoRotateByExif(bool writeBack, int quality, bool noLoad, bool forward) {
    if (!HasExif()) return;
    // Checked before any pixel moves: a file saved turned, but with its old tag, would be shown
    // turned twice.
    if (writeBack && (!IsWritableImageFormat(fileName_) || !CanCarryExif() || IsFileReadOnly())) return;
    const std::string orientation = GetExifValue("Orientation", 63);
    int angle = 0;
    if (orientation == "Rotated 180°")
        angle = 180;
    else if (orientation == "CounterClockwise 90°")
        angle = forward ? 90 : -90;
    else if (orientation == "Clockwise 90°")
        angle = forward ? 270 : 90;
    else
        return;

    TEffectProcessor processor(nullptr, false);
    if (writeBack && IsJpegExtension()) {
        processor.Rotate(this, true, angle, clWhite);
        UpdateExifOrientation(false, false, 0);  // or viewers turn the file a second time
        return;
    }
    // A write-back loads the pixels as stored: turning them on load as well would turn them twice.
    const bool loadedHere = !IsPictureLoaded() && !noLoad;
    if (loadedHere) LoadImage(false, false, !writeBack);
    detail::TUnloadAfter unloadAfter(this, loadedHere);
    processor.Rotate(this, writeBack && noLoad, angle, clWhite);
    if (writeBack) {
        // The save comes before the tag update: if it raises, the file keeps its old pixels
        // together with the tag that fits them. A quality of -1 asks for the item's default.
        SaveImageToFile(this, *Picture(), fileName_, fileName_, true, true,
                        quality == -1 ? DefaultJpegQualityFor(*this) : quality, 3, true, tcLZW);
        UpdateExifOrientation(false, false, 0);
    }
}

// Sets the orientation tag to the value for the angle or, when relative, to the current value
// turned further by it. With rotateThumbnail the embedded thumbnail and thumb_ follow. A file
// without the tag is left alone.
void TImageItem::UpdateExifOrientation(bool relative, bool rotateThumbnail, double angle) {
    if (!CanCarryExif()) return;
    TTif& doc = ReloadWhole(*this);
    TTifTag* tag = doc.FindTag(274);
    if (!tag) return;
    const int old = OrientationOf(*tag);
    while (angle >= 360) angle -= 360;
    int updated = old;
    // An absolute 45 falls to turn 0 and so to the value 1, a relative 45 keeps the old value, and
    // 90.5 keeps it in both modes.
    if (angle == std::floor(angle)) {
        const int a = static_cast<int>(angle);
        const int turn = a == 90 || a == -270 ? 1 : a == 180 || a == -180 ? 2 : a == 270 || a == -90 ? 3 : 0;
        if (!relative) {
            static const int absolute[] = {1, 8, 3, 6};
            updated = absolute[turn];
        } else if (turn != 0) {
            // Rows: the current value 1, 3, 6, 8; columns: a turn of 90, 180, 270.
            static const int table[4][3] = {{8, 3, 6}, {6, 1, 8}, {1, 8, 3}, {3, 6, 1}};
            // A current 6 turned by 90 reads row 2, column 0 and becomes 1.
            updated = table[IndexOfOrientation(old)][turn - 1];
        }
    }
    tag->SetValue(static_cast<int64_t>(updated));
    // After a refusal RewriteMetadata has dropped the document, so doc and tag must not be used
    // any more.
    if (!RewriteMetadata()) return;  // refused: nothing else changes either
    if (!rotateThumbnail) return;

    // The turn from one value to another (rows old, columns new; 1, 3, 6, 8).
    static const int between[4][4] = {{0, 180, -90, 90}, {180, 0, 90, -90}, {90, -90, 0, 180}, {-90, 90, 180, 0}};
    // This turn plus the display turn below equals the display turn of the old value. From 6 to 3
    // the stored thumbnail turns by -90 and then by 180 for display, together the 90 that a 6
    // needs, so thumb_ stays the same way up.
    const int turn = between[IndexOfOrientation(old)][IndexOfOrientation(updated)];
    if (turn == 0) return;
    TDibGraphic thumbnail;
    if (!ReadEmbeddedThumbnail(thumbnail) || thumbnail.Empty()) return;
    Turn(thumbnail, turn);
    WriteEmbeddedThumbnail(thumbnail);
    static const int display[4] = {0, 180, 90, -90};
    Turn(thumbnail, display[IndexOfOrientation(updated)]);
    TJpegGraphic jpeg;
    jpeg.Assign(thumbnail);
    thumb_.Clear();
    jpeg.SaveToStream(thumb_);
    thumb_.SetPosition(0);
    RefreshFileInfo(false);
}

// Looks in one of three places: the .THM companion, the loaded picture of a NEF, or the document's
// thumbnail bytes. A companion that cannot be decoded ends the search with false.
bool TImageItem::ReadEmbeddedThumbnail(TDibGraphic& target) {
    if (fileName_.empty()) return false;
    const std::string thm = FindCompanionFile(fileName_, ".THM");
    if (!thm.empty()) {
        try {
            TJpegGraphic jpeg;
            jpeg.LoadFromFile(thm);
            target.Assign(jpeg);
        } catch (const std::exception&) {
            return false;
        }
        return target.Width() > 0;
    }
    if (IsNefExtension()) {
        const bool loadedHere = !IsPictureLoaded();
        if (loadedHere) LoadImageAutoRotate(true, false);
        // A placeholder is not copied, so the empty picture the callers pass keeps its zero width
        // and the result is false.
        if (!IsPlaceholder()) target.Assign(*Picture());
        if (loadedHere) UnloadImage();
        return target.Width() > 0;
    }
    EnsureExifLoaded();
    // A quick read skips thumbnails.
    if (metadata_->LoadQuick()) metadata_->LoadFromFile(true, false);
    const std::vector<uint8_t>* stream = metadata_->GetThumbnailStream();
    if (!stream) return false;
    try {
        TJpegGraphic jpeg;
        TReadOnlyMemoryStream in(stream->data(), static_cast<int64_t>(stream->size()));
        jpeg.LoadFromStream(in);
        target.Assign(jpeg);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TImageItem::UpdateExifThumbnail(bool fromPicture) {
    if (!CanCarryExif() || !HasExif()) return;
    TDibGraphic thumbnail;
    if (fromPicture) {
        // The new thumbnail is made from the picture as loaded, so the tag has to say 1 before it
        // goes in.
        UpdateExifOrientation(false, false, 0);
        const bool loadedHere = !IsPictureLoaded();
        if (loadedHere) LoadImageAutoRotate(false, true);
        detail::TUnloadAfter unloadAfter(this, loadedHere);
        if (IsPlaceholder() || Picture()->Empty()) return;
        // The resize works on a copy, or it would shrink the item's own picture.
        std::unique_ptr<TImageItem, void (*)(TImageItem*)> copy(Construct<TImageItem>(),
                                                                [](TImageItem* i) { FreeObject(i); });
        copy->Picture()->Assign(*Picture());
        auto settings = OwnedObject<TResizeSettings>();
        settings->Width = 160;
        settings->Height = 160;
        settings->Proportional = true;
        TEffectProcessor processor(nullptr, false);
        processor.Resize(copy.get(), settings.get());
        thumbnail.Assign(*copy->Picture());
    } else if (!ReadEmbeddedThumbnail(thumbnail)) {
        return;
    }
    if (!thumbnail.Empty()) WriteEmbeddedThumbnail(thumbnail);
}

void TImageItem::WriteEmbeddedThumbnail(const TDibGraphic& picture) {
    if (!CanCarryExif()) return;
    TJpegGraphic jpeg;
    jpeg.Assign(picture);
    TMemoryStream encoded;
    jpeg.SaveToStream(encoded);
    const std::string thm = FindCompanionFile(fileName_, ".THM");
    if (!thm.empty()) {
        // The companion's metadata is read whole first, then picture and metadata replace it at once.
        auto documentOwned = OwnedObject<TTif>();
        TTif& document = *documentOwned;
        document.FileName = thm;
        document.LoadFromFile(true, false);
        if (!document.LoadComplete()) return;
        document.SaveEncodedWithMetadata(encoded, thm, true);
        DropMetadata();
        return;
    }
    TTif& doc = ReloadWhole(*this);
    doc.IPTCIFD.Tags.Remove(198);
    TTifIFD* holder = nullptr;
    // An existing thumbnail is replaced where it sits, the EXIF directory being asked first, so
    // that no second one is added beside it.
    if (!doc.ExifIFD.Thumbnail.empty()) {
        holder = &doc.ExifIFD;
    } else {
        for (int i = 0; i < doc.IFDs.Count() && !holder; ++i)
            if (!doc.IFDs[i].Thumbnail.empty()) holder = &doc.IFDs[i];
    }
    // With no thumbnail yet, a filled EXIF directory takes it, then the second IFD, where EXIF
    // files usually keep theirs, then a sole IFD.
    if (!holder) {
        if (!doc.ExifIFD.Empty())
            holder = &doc.ExifIFD;
        else if (doc.IFDs.Count() > 1)
            holder = &doc.IFDs[1];
        else if (doc.IFDs.Count() == 1)
            holder = &doc.IFDs[0];
    }
    if (!holder) {
        DropMetadata();  // the removal above was never written
        return;
    }
    holder->Thumbnail = encoded.Bytes();
    for (int number : {kTagThumbnailOffset, kTagThumbnailLength})
        if (!holder->FindTag(number)) {
            TTifTag* tag = holder->Tags.Add();
            tag->TagNumber = number;
            tag->SetLong(0);
        }
    RewriteMetadata();
}

}  // namespace vx
