// The item's own thumbnail: from the file's embedded preview when it is big enough, else from a preview
// load of the picture, fitted into a square and stored as JPEG.
#include <cmath>

#include "imaging/detail/unload_after.h"
#include "imaging/effect_processor.h"
#include "imaging/image_collections.h"
#include "imaging/image_item.h"
#include "imaging/options.h"
#include "imaging/settings_objects.h"
#include "metadata/tif.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/sysutils.h"

namespace vx {

// Falls back to 120 when the item has no owning model or that model has no options.
// CreateWebThumbnail relies on it when its caller leaves Width below 1.
int GetModelThumbSize(const TImageItem& item) {
    const TImageModel* model = GetOwningImageModel(item);
    return model && model->Options ? model->Options->ThumbSize : 120;
}

// Encodes source as a JPEG into target by way of a temporary item, because the effect processor
// works on items and this item's own picture must stay as it is. Returns with target untouched
// when both settings or both source sides are zero; CreateItemThumbnail recognises that by an
// empty stream. Only Width sets the square, so a Width of 0 with a Height skips the fitting.
void TImageItem::CreateScaledCopy(const TDibGraphic& source, const TResizeSettings& settings, TStream& target,
                                  bool squareCrop, bool autoRotate) {
    if ((settings.Width == 0 && settings.Height == 0) || (source.Width() == 0 && source.Height() == 0)) return;
    auto copy = OwnedObject<TImageItem>();
    copy->SetFileName(fileName_);
    auto jpeg = std::make_unique<TJpegGraphic>();
    // A true colour source is taken over directly; any other format is first drawn onto a true
    // colour picture at 96 dpi.
    if (source.ImageFormat() == ifTrueColor) {
        jpeg->Assign(source);
    } else {
        jpeg->NewImage(source.Width(), source.Height(), ifTrueColor, nullptr, 96, 96);
        jpeg->Canvas().Draw(0, 0, source);
    }
    copy->SetPicture(std::move(jpeg));
    TEffectProcessor processor(nullptr, false);
    if (squareCrop) processor.CropToRatio(copy.get(), true, 1.0, 1.0);
    // Fitted into a Width square without a canvas, never enlarged; the colour is never drawn.
    if (settings.Width > 0)
        processor.CanvasSize(copy.get(), settings.Width, settings.Width, 0xFF0000, wdCenter, true, false);
    // The cast holds only while the processor steps above leave a TJpegGraphic in the copy.
    // Quality has to be set before SaveToStream, where the encoding happens.
    auto* result = static_cast<TJpegGraphic*>(copy->Picture());
    if (const TImageModel* model = GetOwningImageModel(*this); model && model->Options)
        result->Quality = model->Options->ThumbQuality;
    if (autoRotate && !IsNefExtension()) copy->AutoRotateByExif(false, -1, true, true);
    // Encoding goes to memory first, so target is emptied only once a complete JPEG exists. It is
    // left rewound for the next reader.
    TMemoryStream encoded;
    copy->Picture()->SaveToStream(encoded);
    target.SetSize(0);
    target.SetPosition(0);
    target.WriteBuffer(encoded.Memory(), encoded.Size());
    target.SetPosition(0);
}

// Two routes fill built. With useEmbedded, the loaded picture, a .thm companion or the embedded
// preview is scaled; if that yields nothing, the second route scales the item's full picture.
// Exceptions of the first route lead on to the second, while those of the second reach the caller.
void TImageItem::CreateItemThumbnail(TStream& target, const TResizeSettings& settings, bool rotateCopy,
                                     bool useEmbedded, bool updateExifThumb) {
    // Built aside and put in place only when complete: a failure keeps the old thumbnail.
    TMemoryStream built;
    if (useEmbedded) {
        try {
            if (IsPictureLoaded()) {
                CreateScaledCopy(*Picture(), settings, built, false, rotateCopy);
            } else {
                std::unique_ptr<TDibGraphic> found;
                const std::string source = GetMetadataSourceName();
                if (EndsText(".thm", source) && FileExists(source)) {
                    found = std::make_unique<TJpegGraphic>();
                    found->LoadFromFile(source);
                } else {
                    TDibGraphic embedded;
                    if (ReadEmbeddedThumbnail(embedded) && !embedded.Empty()) {
                        found = std::make_unique<TJpegGraphic>();
                        found->Assign(embedded);
                    }
                }
                // Compares the longer sides: a 160x120 preview serves a setting of 120, but for
                // 200 the picture itself is loaded into a separate item. If that load ends in a
                // placeholder, found keeps the small preview, which is then used after all.
                if (found && std::max(found->Width(), found->Height()) < std::max(settings.Width, settings.Height)) {
                    auto larger = OwnedObject<TImageItem>();
                    larger->SetFileName(fileName_);
                    larger->LoadImage(false, true, !rotateCopy);
                    if (!larger->IsPlaceholder()) {
                        found = std::make_unique<TDibGraphic>();
                        found->Assign(*larger->Picture());
                    }
                }
                if (found && !found->Empty()) CreateScaledCopy(*found, settings, built, false, rotateCopy);
            }
        } catch (const std::exception&) {
            built.Clear();  // counts as not found
        }
    }
    if (built.Size() == 0) {
        // Only a picture loaded here is unloaded again; one that was already in memory stays for
        // whoever loaded it.
        const bool loadedHere = !IsPictureLoaded();
        if (loadedHere) LoadImageAutoRotate(true, true);
        detail::TUnloadAfter unloadAfter(this, loadedHere);
        if (IsPlaceholder()) return;  // no photo to show: the old thumbnail stays
        CreateScaledCopy(*Picture(), settings, built, false, false);
        // Reached only on this second route: a thumbnail built from the embedded preview leaves
        // the EXIF one alone.
        if (updateExifThumb) UpdateExifThumbnail(true);
    }
    if (built.Size() == 0) return;
    target.SetSize(0);
    target.SetPosition(0);
    target.WriteBuffer(built.Memory(), built.Size());
    target.SetPosition(0);
}

// Sets Width alone, which is enough for the square fit. thumbOptions is a bit set, unpacked here
// into the three switches of CreateItemThumbnail.
void TImageItem::CreateThumbnailOwn(int thumbWidth, int thumbOptions) {
    auto settings = OwnedObject<TResizeSettings>();
    settings->Width = thumbWidth;
    CreateItemThumbnail(thumb_, *settings, (thumbOptions & kThumbRotateCopy) != 0,
                        (thumbOptions & kThumbUseEmbedded) != 0, (thumbOptions & kThumbUpdateExif) != 0);
}

// The name changes before the rebuild, so files read for the thumbnail are looked up under the new
// name. An empty newName keeps the old one. The result is true even when the rebuild left the old
// thumbnail in place.
bool TImageItem::SetFileNameAndThumbnail(const std::string& newName, bool rebuild, int thumbOptions, int size) {
    if (!newName.empty()) fileName_ = newName;
    if (rebuild) {
        auto settings = OwnedObject<TResizeSettings>();
        settings->Width = size;
        settings->Height = size;
        CreateItemThumbnail(thumb_, *settings, (thumbOptions & kThumbRotateCopy) != 0,
                            (thumbOptions & kThumbUseEmbedded) != 0, (thumbOptions & kThumbUpdateExif) != 0);
    }
    return true;
}

}  // namespace vx
