#pragma once
// TEffectProcessor: every picture operation of the image library, one method per kind, each working on an
// image item's picture. Methods follow one protocol: the undo step (when history is kept), the transform
// with the processor's progress event, then OnEffectApplied. A transform that fails leaves the picture as
// it was and fires nothing.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imaging/directions.h"
#include "imaging/image_transform.h"
#include "imaging/level_values.h"
#include "imaging/options.h"
#include "imaging/settings_objects.h"

namespace vx {

class TImageItem;
class TImageItems;
class TTiffGraphic;
class TFrameDesign;
class TImageWatermarks;
class TImageCaptions;
class TImageDetail;
class TXMP;

// What the processor needs of an image model: its options.
class TOptionsSource {
public:
    virtual ~TOptionsSource() = default;
    virtual TOptions* ModelOptions() = 0;
};

// The catalog the file and metadata effects report to; nothing in this program sets one.
class TEffectCatalog {
public:
    virtual ~TEffectCatalog() = default;
    // The file of an entry moved to a new name.
    virtual void RenameCatalogFile(const std::string& oldName, const std::string& newName) = 0;
    // The item's entry, found or made, takes the item's values and is saved with the packet's values.
    virtual void CatalogImageItem(TImageItem& item, TXMP& packet) = 0;
    // A written file becomes a version of the source's entry.
    virtual void AddVersion(const TImageItem& /*source*/, const std::string& /*versionFile*/) {}
    // The source's file now lives under another name, on the source's medium.
    virtual void CatalogMovedFile(const TImageItem& /*source*/, const std::string& /*newName*/) {}
};

class TEffectProcessor {
public:
    using TItemEvent = std::function<void(TImageItem* item)>;

    explicit TEffectProcessor(TOptionsSource* model = nullptr, bool keepHistory = false);
    virtual ~TEffectProcessor();
    TEffectProcessor(const TEffectProcessor&) = delete;
    TEffectProcessor& operator=(const TEffectProcessor&) = delete;

    std::string HistoryPrefix;
    std::string TempFolder;
    int HistoryIndex = -1;
    // Handed unchanged to every transform: the sender a handler sees is the transform.
    TImageTransform::TProgressEvent OnProgress;
    TOptionsSource* Model = nullptr;
    // After the item's file was rewritten.
    TItemEvent OnChange;
    bool KeepHistory = false;
    TItemEvent OnEffectApplied;
    TEffectCatalog* Catalog = nullptr;

    // The model's options when there is a model, else the processor's own.
    TOptions* GetOptions();
    // The undo steps, one item per stored picture.
    TImageItems* History() const { return history_; }

    // Discards the steps after the current one, then stores the picture as the new step.
    void BeginEffect(const TDibGraphic& picture, const std::string& name);
    // Only with KeepHistory: the picture as a TIFF file of the temporary folder; null otherwise.
    TImageItem* StoreHistoryStep(const TDibGraphic& picture, const std::string& name);
    // Frees the steps from index `from` on, files included.
    void TruncateHistory(int from);

    // Sizes -1 and -2 are resolved and written back into the settings first.
    void Resize(TImageItem* item, TResizeSettings* settings);
    void Sharpen(TImageItem* item, uint8_t amount);
    // Quarter turns of a JPEG file may turn the file itself, without loss (clockwise for positive angles).
    void Rotate(TImageItem* item, bool lossless, double angle, TColor backgroundColor);
    // Horizontal first, then vertical; the step is named for the horizontal flip when it is asked for.
    void Flip(TImageItem* item, bool horizontal, bool vertical);
    void Crop(TImageItem* item, const TRect& rect);
    // The picture framed by the design's layers, then its captions (their macros expanded for the item with
    // the options, the processor's own when none are given) and watermarks.
    void Frame(TImageItem* item, const TFrameDesign& design, TOptions* options = nullptr);
    // Each caption of the list drawn onto the picture, its text expanded for the item with the options
    // (defaults when none are given).
    void Caption(TImageItem* item, const TImageCaptions& captions, TOptions* options = nullptr);
    // Each watermark of the list drawn onto the picture in turn, through a working copy.
    void Watermark(TImageItem* item, const TImageWatermarks& watermarks);
    // Colour and tone effects. Brightness, Lighten and Saturate of 0 do nothing at all.
    void Brightness(TImageItem* item, int amount);
    void Contrast(TImageItem* item, int amount);
    void Gamma(TImageItem* item, double gamma);
    void FillFlash(TImageItem* item, int opacity);
    void DarkenBackground(TImageItem* item, int opacity);
    void Negative(TImageItem* item);
    // Grey, then soft light over itself at opacity amount * 20 + 128.
    void GrayScale(TImageItem* item, int amount);
    void Emboss(TImageItem* item);
    // GrayScale(0) as an effect of its own, then the anti-alias of black-and-white pictures.
    void AntiAlias(TImageItem* item);
    // An overlay of the inverted colour (the dominant one when color is -1).
    void AutoColorCorrection(TImageItem* item, int opacity, int mode, TColor color);
    void DynamicSharpen(TImageItem* item, int amount);
    // The polarizer's gradient, from the settings "PolarizerFrom" and "PolarizerTo" of "Effects".
    void PolarizerGradient(TImageItem* item, int position);

    // Lighten runs the automatic contrast first, then lightens (darkens below 1) by the strength.
    void Lighten(TImageItem* item, int amount);
    void Saturate(TImageItem* item, int amount);
    void AutoContrast(TImageItem* item);
    // Levels by Strength per cent, the colours of the list (when given) taking their own.
    void AutoLevels(TImageItem* item, int strength, const TAutoLevelColorValues* colors);
    void Sepia(TImageItem* item, const TAutoLevelColorValues* levels);
    void ColorCorrection(TImageItem* item, const TAutoLevelColorValues* levels);
    // The blur preset with its bias.
    void Smooth(TImageItem* item, int bias);
    // The radius counts for a picture of 640 pixels and grows with the longer side.
    void GaussianBlur(TImageItem* item, bool horizontal, bool vertical, double radius);
    void AddNoise(TImageItem* item, uint8_t amount);
    // Black and white, then despeckled.
    void Denoise(TImageItem* item, uint8_t level);
    void EnrichShadow(TImageItem* item, int amount);
    void HighKey(TImageItem* item, int amount);
    void Glamour(TImageItem* item, int amount);
    void FilmGrain(TImageItem* item, int amount);
    // Grey, then white where red is above the threshold; no event.
    void MaskBrightAreas(TImageItem* item, uint8_t threshold);
    // The polarizer gradient mixed in outside the bright areas; no event of its own.
    void Polarize(TImageItem* item, int position);
    // Lighten, levels and automatic colour correction as one undo step.
    void AutoFix(TImageItem* item);
    // Converts between the settings' profiles (with AutoInputProfile from the picture's own profile or
    // its EXIF colour space) under LmxLock; the names used are handed back.
    void ConvertColorProfile(TImageItem* item, const TLMXSettings& settings, std::string& sourceUsed,
                             std::string& targetUsed, bool swap);

    // The picture converted by the settings' colour profile when UseICM is set, the item's name given the
    // output extension; no step or event of its own.
    void ConvertFile(TImageItem* item, TSaveSettings& settings);
    // Saves the picture by the settings (converting first when the extension changes or colours are
    // converted), rebuilds the thumbnail when asked, and discards the history; OnChange after a save.
    void SaveImage(TImageItem* item, TSaveSettings& settings, bool refreshThumbnail);

    // File effects; no step and no event. Names from masks take every inserted value as a plain name piece.
    // Moves the file (with its companions) to the name the mask gives in its folder, asking before another
    // file of that name goes to the trash.
    void RenameFile(TImageItem* item, const TRenameSettings& settings);
    // Shifts or sets the EXIF date and sets the file's date.
    void Redate(TImageItem* item, const TRedateSettings& settings);
    // Saves a copy under the name the mask gives below the item's folder; nothing is deleted, and another
    // file is replaced only with AllowOverwrite.
    void SaveAs(TImageItem* item, TSaveSettings& save, const TRenameSettings& rename);

    // The detail's names, description and user fields (only the non-empty ones when asked) go to the item,
    // its XMP lines into the item's packet, which is saved, or handed back as lines when xmpLines is given.
    // An XMP file of the item that is there but cannot be read raises EEnvisionError; item and file stay.
    void SetMetaProperties(TImageItem* item, const TImageDetail* details, bool onlyNonEmpty,
                           std::vector<std::string>* xmpLines);
    // The values of an XMP sidecar merged into the item's packet, values without content skipped. Either
    // file there but unreadable raises EEnvisionError and nothing is written.
    void ImportXMP(TImageItem* item, const std::string& fileName);

    // Noise of AddNoise and FilmGrain from this seed when set (repeatable runs).
    std::optional<uint32_t> NoiseSeed;

    // Geometry. A ratio side not above 0 raises EEnvisionError.
    static void CropRectForRatio(const TGraphic& picture, bool orientationAware, double a, double b, TRect& rect);
    void CropToRatio(TImageItem* item, bool orientationAware, double a, double b);
    // The picture on a W x H canvas of the colour at the anchor, fitted first when it does not fit (or when
    // forced). A side below 1 or a canvas beyond a picture's limit raises EEnvisionError.
    void CanvasSize(TImageItem* item, int width, int height, TColor color, TWindDirection anchor, bool keepCanvas,
                    bool forceResize);

    // Loads the item's picture from another file, keeping the item's own name; nothing when it is missing.
    void Reload(TImageItem* item, const std::string& fileName, bool halfSize);

    // The per-channel medians of the picture; no step, no event. Black for an empty picture.
    TColor DominantColor(const TGraphic& picture);

protected:
    // Runs a transform on the item's picture under the protocol.
    void RunTransform(TImageItem* item, TImageTransform& transform, const std::string& name);
    void EffectApplied(TImageItem* item);

private:
    void RotateLossless(TImageItem* item, int angle);
    std::string HistoryFileName(int index) const;

    std::unique_ptr<TOptions, void (*)(TOptions*)> options_;
    TImageItems* history_ = nullptr;
    std::unique_ptr<TTiffGraphic> historyPicture_;
};

// The unit: the default resize settings and the colour-profile lock, made at the first start and freed at
// the last end, under the program-wide start-up lock.
void InitEffectProcessor();
void DoneEffectProcessor();
TResizeSettings* DefaultResizeSettings();
std::mutex& LmxLock();

// The text shown before a resize that converts to 16 or 256 colours.
extern const char* const kResizeQuantizeNotice;

}  // namespace vx
