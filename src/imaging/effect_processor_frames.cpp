// The hand-offs to the frame renderer and the watermarks.
#include "imaging/captions.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/frame_render.h"
#include "imaging/image_item.h"
#include "imaging/watermarks.h"

namespace vx {

void TEffectProcessor::Frame(TImageItem* item, const TFrameDesign& design, TOptions* options) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efFrame));
    TFrameProgressEvent progress;
    if (OnProgress) {
        // The renderer is no transform; a stand-in reports its percents under the processor's event.
        auto relay = std::make_shared<TImageTransform>();
        progress = [this, relay](TObject*, int percent) { OnProgress(*relay, percent); };
    }
    TBitmap target;
    ApplyFrameDesign(design, picture, target, item, options ? options : GetOptions(), progress);
    picture.Assign(target);
    EffectApplied(item);
}

void TEffectProcessor::Caption(TImageItem* item, const TImageCaptions& captions, TOptions* options) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efCaption));
    if (captions.Count() > 0) {
        std::unique_ptr<TOptions, void (*)(TOptions*)> defaults(nullptr, [](TOptions* o) { FreeObject(o); });
        if (!options) defaults.reset(Construct<TOptions>());
        const TOptions* macros = options ? options : defaults.get();
        std::unique_ptr<TImageCaption, void (*)(TImageCaption*)> working(Construct<TImageCaption>(),
                                                                         [](TImageCaption* c) { FreeObject(c); });
        for (int i = 0; i < captions.Count(); ++i) {
            working->AssignFrom(captions.GetItem(i));
            std::string text;
            const std::vector<std::string>& lines = working->CaptionText();
            for (size_t n = 0; n < lines.size(); ++n) text += (n ? "\n" : "") + lines[n];
            // The full expansion takes the personal macros from the same options; a second pass would
            // read the values it put in (a file name holding "%PersonalName" or "<_delete>") as template.
            working->SetCaptionTextString(item->BuildCaptionText(text, macros, 0, 1));
            working->Draw(&picture);
        }
    }
    EffectApplied(item);
}

void TEffectProcessor::Watermark(TImageItem* item, const TImageWatermarks& watermarks) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, EffectNames(efWatermark));
    if (watermarks.Count() > 0) {
        auto* working = Construct<TImageWatermark>();
        try {
            for (int i = 0; i < watermarks.Count(); ++i) {
                working->AssignFrom(watermarks.GetItem(i));
                DrawWatermark(*working, &picture);
            }
        } catch (...) {
            FreeObject(working);
            throw;
        }
        FreeObject(working);
    }
    EffectApplied(item);
}

}  // namespace vx
