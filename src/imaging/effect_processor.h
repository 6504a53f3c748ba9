#pragma once
// TEffectProcessor: every picture operation of the image library, one method per kind, each working on an
// image item's picture. Methods follow one protocol: the undo step (when history is kept), the transform
// with the processor's progress event, then OnEffectApplied. A transform that fails leaves the picture as
// it was and fires nothing.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "imaging/image_transform.h"
#include "imaging/options.h"
#include "imaging/settings_objects.h"

namespace vx {

class TImageItem;
class TImageItems;
class TTiffGraphic;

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
