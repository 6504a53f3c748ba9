// Colour-profile conversion and the effects that save the picture.
#include "imaging/busy_cursor.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "imaging/image_library_unit.h"
#include "imaging/lmx_transform.h"
#include "metadata/tif.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// The ICC profile embedded in the item's metadata source, or nothing.
std::vector<uint8_t> EmbeddedProfile(TImageItem& item) {
    const std::string source = item.GetMetadataSourceName();
    // An item without a source name or file counts as having no profile. The caller then falls
    // back to the EXIF colour space.
    if (source.empty() || !FileExists(source)) return {};
    // The deleter frees the document on each way out, including an exception from LoadFromFile.
    std::unique_ptr<TTif, void (*)(TTif*)> document(Construct<TTif>(), [](TTif* t) { FreeObject(t); });
    document->FileName = source;
    document->LoadFromFile(true, false);
    return document->GetIccProfile();
}

}  // namespace

// Settles the source and target profiles, runs the transform on the picture and reports the names
// in use. The order matters: detection may replace the source, the swap acts on what was detected,
// and only then does the transform get the names.
void TEffectProcessor::ConvertColorProfile(TImageItem* item, const TLMXSettings& settings, std::string& sourceUsed,
                                           std::string& targetUsed, bool swap) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efLMXColors));
    TLMXTransform transform;
    transform.OnProgress = OnProgress;
    std::string source = settings.SourceLMXFile;
    std::string target = settings.TargetLMXFile;
    // Held until the method returns, so it covers the detection as well as Apply. Another
    // conversion taking this lock waits for both.
    std::lock_guard guard(LmxLock());
    if (settings.AutoInputProfile) {
        // Handed over in memory: a file of a fixed name would be shared with any other conversion running.
        std::vector<uint8_t> embedded = EmbeddedProfile(*item);
        // An embedded profile wins over the EXIF colour space. If neither gives an answer, the
        // source from the settings stays.
        if (!embedded.empty()) {
            transform.SourceProfileData = std::move(embedded);
            source = LastEmbeddedProfileName();
        } else {
            // Compared in upper case, so "sRGB" and "AdobeRGB" match however they are written.
            const std::string space = UpperCase(item->GetExifValue("ColorSpace"));
            if (space == "SBW" || space == "SRGB")
                source = SrgbProfileName();
            else if (space == "ADOBERGB")
                source = AdobeRgbProfileName();
        }
    }
    // Runs after detection, so a detected sRGB source becomes the target and the configured target
    // becomes the source.
    if (swap) {
        std::swap(source, target);
        // The embedded profile is a source only.
        transform.SourceProfileData.clear();
    }
    transform.SourceProfile = source;
    transform.TargetProfile = target;
    transform.Intent = settings.Intent;
    transform.WBCompensation = settings.WBCompensation;
    transform.NoTransForm = settings.NoTransForm;
    transform.Precalculation = settings.Precalculation;
    transform.InputFormat = settings.InputFormat;
    transform.OutputFormat = settings.OutputFormat;
    transform.Apply(picture);
    // Read back from the transform after Apply, so the caller sees the names it ended with. If
    // anything throws earlier, both strings keep their old content.
    sourceUsed = transform.SourceProfile;
    targetUsed = transform.TargetProfile;
    EffectApplied(item);
}

void TEffectProcessor::ConvertFile(TImageItem* item, TSaveSettings& settings) {
    if (!item) return;
    // A name that already has the format's extension, in whatever case, keeps it.
    const std::string& own = item->FileName();
    // Worked out before the item is renamed below, because own is a reference to what FileName
    // returned. With the format ".jpg", "a.bmp" becomes "a.jpg" and "a.JPG" stays.
    const std::string converted = UpperCase(ExtractFileExt(own)) == UpperCase(settings.OutputFormat)
                                      ? own
                                      : ChangeFileExt(own, settings.OutputFormat);
    // The item carries this name only during the colour conversion. Both ways out give it the
    // converted name.
    item->SetFileName(settings.SecondFileName);
    if (settings.UseICM && !item->Picture()->Empty()) {
        // The conversion is a step of saving, so history is switched off for it. The former
        // setting returns on success and on failure alike.
        const bool keep = KeepHistory;
        KeepHistory = false;
        std::string source, target;
        try {
            ConvertColorProfile(item, *settings.ICMSettings, source, target, false);
        } catch (...) {
            KeepHistory = keep;
            item->SetFileName(converted);
            throw;
        }
        KeepHistory = keep;
    }
    item->SetFileName(converted);
}

void TEffectProcessor::SaveImage(TImageItem* item, TSaveSettings& settings, bool refreshThumbnail) {
    if (!item) return;
    TBusyCursor busy;
    // Must come before the extensions are compared; an empty second name would look like a change
    // of format.
    if (settings.SecondFileName.empty()) settings.SecondFileName = settings.FileName();
    if (UpperCase(ExtractFileExt(settings.FileName())) != UpperCase(ExtractFileExt(settings.SecondFileName)) ||
        settings.UseICM)
        ConvertFile(item, settings);
    const std::string colorSpace = settings.UseICM ? settings.ICMSettings->TargetLMXFile : std::string();
    // A failed save leaves here, so the thumbnail and the history stay as they are and OnChange is
    // not called.
    if (!item->SaveImageAs(settings.SecondFileName, colorSpace, settings.JPGSaveQuality, settings.JPGKeepExif,
                           settings.JPGKeepIPTC, true, settings.TifCompression))
        return;
    if (refreshThumbnail) {
        TResizeSettings* thumb = DefaultResizeSettings();
        const int width = GetOptions()->ThumbSize;
        if (thumb) {
            // The defaults come first, so that the width set next is not overwritten by them.
            thumb->SetDefaults();
            thumb->Width = width;
        }
        item->CreateThumbnailOwn(width, 0);
        item->RefreshFileInfo(false);
    }
    // Reached only after a successful save, with or without a new thumbnail. The listener is
    // called last, when the history is already cut.
    TruncateHistory(0);
    if (OnChange) OnChange(item);
}

}  // namespace vx
