// The item's web export pieces: overlays, web file names and the framed web thumbnail.
#include <cmath>
#include <filesystem>

#include "framework/file_functions.h"
#include "imaging/batch_effects.h"
#include "imaging/blend_graphic.h"
#include "imaging/captions.h"
#include "imaging/colour_profile_settings.h"
#include "imaging/directions.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/frame_design.h"
#include "imaging/frame_render.h"
#include "imaging/image_collections.h"
#include "imaging/image_item.h"
#include "imaging/options.h"
#include "imaging/settings_objects.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/sysutils.h"

namespace vx {

// Offsets count inwards from the edges the location names, and offsetY comes before offsetX in the
// parameters. With an 800x600 picture, a 100x50 graphic and offsets of 10, olLowerRight gives x =
// 800 - 10 - 100 = 690 and y = 600 - 10 - 50 = 540. A graphic larger than the picture can get a
// negative position. The item must already have its picture.
void PlaceOverlayAt(TImageItem& item, const TGraphic& graphic, uint8_t location, bool blend, int offsetY, int offsetX) {
    TDibGraphic& picture = *item.Picture();
    const int pw = picture.Width(), ph = picture.Height(), gw = graphic.Width(), gh = graphic.Height();
    // Centring ignores the offset on its axis: 800 and 100 wide give 350 whatever offsetX is.
    // olCentered ignores both offsets.
    const int centredX = static_cast<int>(Round(pw / 2.0 - gw / 2.0));
    int x = offsetX, y = offsetY;
    switch (location) {
        case olLowerLeft:
            y = ph - offsetY - gh;
            break;
        case olUpperRight:
            x = pw - offsetX - gw;
            break;
        case olLowerRight:
            x = pw - offsetX - gw;
            y = ph - offsetY - gh;
            break;
        case olCentered:
            x = centredX;
            y = static_cast<int>(Round(ph / 2.0 - gh / 2.0));
            break;
        case olUpperCentered:
            x = centredX;
            break;
        case olLowerCentered:
            x = centredX;
            y = ph - offsetY - gh;
            break;
        default:
            break;  // olUpperLeft and anything else
    }
    if (blend)
        BlendGraphicOnto(picture, graphic, x, y);
    else
        picture.Canvas().Draw(x, y, graphic);
}

// An overlay that cannot be read is skipped without an error, so the picture simply stays without
// it. When no graphic class fits the file name, a plain TDibGraphic tries to load it.
void PlaceOverlayPicture(TImageItem& item, const std::string& overlayFile, uint8_t location, int offsetY, int offsetX) {
    std::unique_ptr<TDibGraphic> overlay = CreateGraphicForFile(overlayFile);
    if (!overlay) overlay = std::make_unique<TDibGraphic>();
    try {
        overlay->LoadFromFile(overlayFile);
    } catch (const std::exception&) {
        return;
    }
    if (!overlay->Empty()) PlaceOverlayAt(item, *overlay, location, false, offsetY, offsetX);
}

// The extension is appended, not replaced: "a.nef" becomes "a.nef.jpg", so it does not collide
// with the export of "a.jpg". The comparison ignores case, so "A.JPG" gets nothing added. Only the
// name part goes through MakeSafeFileName; the folder is kept as given.
std::string TImageItem::MakeWebFileName(const std::string& folder) const {
    std::string name = IncludeTrailingPathDelimiter(folder) + ExtractFileName(fileName_);
    if (!SameText(ExtractFileExt(name), ".jpg")) name += ".jpg";
    return ExtractFilePath(name) + MakeSafeFileName(ExtractFileName(name));
}

// Without numbered, the result may name a file that already exists, and repeated exports of one
// item get the same name.
std::string TImageItem::MakeWebImageFileName(const std::string& folder, bool numbered) const {
    std::string name = MakeWebFileName(folder);
    if (numbered) name = MakeUniqueFileName(name, 0, "(", ")");
    return name;
}

// The picture is scaled to a JPEG in memory, decoded again, painted onto a bitmap with background
// and overlay, then framed and saved. With an empty folder or no settings it returns early,
// leaving dimensions at "0x0" and fileName unchanged. fileName is set only after the save, so an
// exception leaves it as it was.
void TImageItem::CreateWebThumbnail(const std::string& folder, const TFrameDesign* frameDesign, std::string& fileName,
                                    const TGraphic* overlay, TColor backColor, bool autoRotate, bool numberedName,
                                    bool squareCrop, const TGraphic* background, TResizeSettings* settings,
                                    std::string& dimensions) {
    dimensions = "0x0";
    if (folder.empty() || !settings) return;
    const std::string target = MakeWebImageFileName(folder, numberedName);
    const bool loadedHere = !IsPictureLoaded();
    if (loadedHere) LoadImageAutoRotate(false, false);
    // Unloads on every way out, including the exception for a placeholder just below, but only if
    // this call did the loading.
    struct UnloadAfter {
        TImageItem* item;
        bool active;
        ~UnloadAfter() {
            if (active) item->UnloadImage();
        }
    } unloadAfter{this, loadedHere};
    if (IsPlaceholder()) throw EEnvisionError("The picture could not be loaded: " + PlaceholderReason());
    // Written back into the caller's settings. It must come before CreateScaledCopy, which writes
    // nothing when Width and Height are both 0 and would leave no JPEG to decode.
    if (settings->Width < 1) settings->Width = GetModelThumbSize(*this);
    if (IsRawExtension()) autoRotate = false;

    TMemoryStream scaled;
    CreateScaledCopy(*Picture(), *settings, scaled, squareCrop, autoRotate);
    TJpegGraphic thumb;
    scaled.SetPosition(0);
    thumb.LoadFromStream(scaled);
    int w = thumb.Width(), h = thumb.Height(), x = 0, y = 0;
    // The canvas takes the larger of thumbnail and background on each axis, and the thumbnail is
    // centred on it. A 120x80 thumbnail on a 150x150 background gives a 150x150 canvas with x = 15
    // and y = 35.
    if (background) {
        w = std::max(w, background->Width());
        h = std::max(h, background->Height());
        x = static_cast<int>(Round((w - thumb.Width()) / 2.0));
        y = static_cast<int>(Round((h - thumb.Height()) / 2.0));
    }
    TBitmap bitmap;
    bitmap.NewImage(w, h, ifTrueColor);
    TCanvas& canvas = bitmap.Canvas();
    // Painted from back to front: colour, stretched background, thumbnail, overlay. Another order
    // would cover what was drawn before.
    canvas.Brush.Color = backColor;
    canvas.FillRect(Rect(0, 0, w, h));
    if (background) canvas.StretchDraw(Rect(0, 0, w, h), *background);
    canvas.Draw(x, y, thumb);
    // Drawn with its colour key when it has one.
    if (overlay) canvas.Draw(w - 5 - overlay->Width(), h - 5 - overlay->Height(), *overlay);
    TBitmap framed;
    // Points at whichever bitmap is final and saves a copy. Both bitmaps live until the function
    // ends, so the pointer stays valid through the save.
    const TBitmap* result = &bitmap;
    if (frameDesign && frameDesign->Framers() && frameDesign->Framers()->Count() > 0) {
        RenderFrameLayers(*frameDesign->Framers(), bitmap, framed, frameDesign->FramingStyle(),
                          frameDesign->FramingMethod());
        result = &framed;
    }
    // Taken after framing, so the reported size includes the frame.
    dimensions = std::to_string(result->Width()) + "x" + std::to_string(result->Height());
    const TImageModel* model = GetOwningImageModel(*this);
    // A JPEG item is saved at 100, any other at the model's JPGQuality, or at 85 without a model
    // or options.
    const int quality = IsJpegExtension() ? 100 : model && model->Options ? model->Options->JPGQuality : 85;
    // SaveImageToFile wants a non-const bitmap; the cast is allowed because both possible targets
    // are non-const locals.
    TBitmap& saved = const_cast<TBitmap&>(*result);
    SaveImageToFile(nullptr, saved, "", target, false, false, quality, 3, false, tcLZW);
    fileName = target;
}

// All steps run on a copy, in an order that matters: size first, then effects, colours, sharpening
// and rotation, and last the frame, overlay and caption. As the rotation comes before those three,
// they are not turned with the picture. fileName and the final dimensions are set only after the
// save.
void TImageItem::ExportWebImage(const std::string& folder, bool sharpen, const TFrameDesign* frameDesign,
                                TStringList* fileList, const TEffectObjects* effects, const TLMXSettings* lmx,
                                const TImageCaptions* captions, TColor passePartoutColor, bool autoRotate,
                                bool keepMetadata, const TGraphic* overlay, uint8_t overlayLocation, int offsetY,
                                int offsetX, TResizeSettings* settings, std::string& fileName,
                                std::string& dimensions) {
    dimensions = "0x0";
    if (!settings) return;
    const std::string target = MakeWebFileName(IncludeTrailingPathDelimiter(folder));
    std::error_code ec;
    // A folder that cannot be created raises nothing here, as the error code is not looked at.
    std::filesystem::create_directories(folder, ec);

    // Exporting works on a copy: the item's own picture is never resized or framed.
    auto copy = OwnedObject<TImageItem>();
    copy->AssignFrom(this);
    {
        // The block ends the guard's life early: a picture loaded here is released as soon as its
        // pixels are copied, before the memory-hungry steps below.
        const bool loadedHere = !IsPictureLoaded();
        if (loadedHere) LoadImageAutoRotate(false, false);
        struct UnloadAfter {
            TImageItem* item;
            bool active;
            ~UnloadAfter() {
                if (active) item->UnloadImage();
            }
        } unloadAfter{this, loadedHere};
        if (IsPlaceholder()) throw EEnvisionError("The picture could not be loaded: " + PlaceholderReason());
        auto picture = std::make_unique<TDibGraphic>();
        picture->Assign(*Picture());
        copy->SetPicture(std::move(picture));
    }
    TDibGraphic& picture = *copy->Picture();
    // Only a picture smaller on both axes is padded: 400x300 for settings of 800x600 lands at 200,
    // 150 on a passe-partout canvas. One of 800x500 is not narrower, so it goes straight to
    // Resize.
    if (settings->Width > 0 && settings->Height > 0 && picture.Width() < settings->Width &&
        picture.Height() < settings->Height) {
        auto canvas = std::make_unique<TDibGraphic>();
        canvas->NewImage(settings->Width, settings->Height, ifTrueColor, nullptr, picture.DpiX(), picture.DpiY());
        canvas->Canvas().Brush.Color = passePartoutColor;
        canvas->Canvas().FillRect(Rect(0, 0, settings->Width, settings->Height));
        // The pixels are copied out first because SetPicture replaces the object that the
        // reference picture names. That reference must not be used after this point.
        TDibGraphic small;
        small.Assign(picture);
        copy->SetPicture(std::move(canvas));
        PlaceOverlayAt(*copy, small, olCentered, false, 0, 0);
    }
    TEffectProcessor processor(nullptr, false);
    processor.Resize(copy.get(), settings);
    if (effects && effects->Count() > 0) {
        auto batch = OwnedObject<TBatchEffectProcessor>();
        for (int i = 0; i < effects->Count(); ++i) batch->Effects->AddObject()->AssignFrom(effects->GetItem(i));
        batch->OutputFolder = folder;
        copy->MoveToClass(batch->Collection->Items(), true);
        // Declared after batch, so it is destroyed first: the copy leaves the collection while the
        // batch still exists, even when Execute throws.
        struct Leave {
            TImageItem* item;
            ~Leave() { item->SetCollection(nullptr); }  // the copy is ours again, whatever happened
        } leave{copy.get()};
        batch->Execute(fileList, false);
    }
    if (lmx) {
        std::string sourceUsed, targetUsed;
        processor.ConvertColorProfile(copy.get(), *lmx, sourceUsed, targetUsed, false);
    }
    if (sharpen) processor.Sharpen(copy.get(), 30);
    if (autoRotate && !IsRawExtension()) copy->AutoRotateByExif(false, -1, true, true);
    if (frameDesign) processor.Frame(copy.get(), *frameDesign);
    if (overlay) PlaceOverlayAt(*copy, *overlay, overlayLocation, false, offsetY, offsetX);
    if (captions) processor.Caption(copy.get(), *captions);
    SaveImageToFile(copy.get(), *copy->Picture(), fileName_, target, keepMetadata, keepMetadata, -1, 3, false, tcLZW);
    fileName = target;
    dimensions = std::to_string(copy->Picture()->Width()) + "x" + std::to_string(copy->Picture()->Height());
}

}  // namespace vx
