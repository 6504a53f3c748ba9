/*
 * Turns a signature caption into stored text and back through a short-lived caption model, and
 * sets its built-in look. Writing copies the caption into a fresh model and streams that model;
 * reading fills a fresh model and copies its first caption out.
 */
#include "app/sign_caption.h"

#include "framework/persistent_font.h"
#include "imaging/captions.h"
#include "platform/persist/component_io.h"
#include "platform/persist/object.h"

namespace vx {

namespace {

// Frees the model on every exit, also when streaming throws; it is made without an owner that
// would do so.
struct TOwnedModel {
    TImageCaptionModel* Model = Construct<TImageCaptionModel>(nullptr);
    ~TOwnedModel() { FreeObject(Model); }
};

}  // namespace

void MakeBuiltInSignCaption(TImageCaption& c) {
    c.SetCaptionText({});
    TPersistentFont* font = c.CaptionsFont();
    font->SetName("Arial");
    font->SetSize(7);
    font->SetStyle(font->Style() | fsBold);
    font->SetColor(clAutoColor);
    c.SetRelativityWidth(640);
    c.SetRelativityHeight(480);
    c.SetCaptionsBorder(bsNone);
    c.SetCaptionSpacing(0);
    c.SetCaptionsColor(clNone);
    c.SetCaptionsPosition(olLowerLeft);
    c.SetCaptionOffsetX(10);
    c.SetCaptionOffsetY(20);
    c.SetRelativeSizes(true);
}

std::string SignCaptionModelText(const TImageCaption& caption) {
    TOwnedModel m;
    const_cast<TImageCaption&>(caption).CopyToClass(m.Model->Captions(), true);
    return ComponentToText(*m.Model);
}

bool ReadSignCaption(const std::string& modelText, TImageCaption& caption) {
    if (modelText.empty()) return false;
    TOwnedModel m;
    try {
        ComponentFromText(modelText, *m.Model);
    } catch (const Exception&) {
        return false;
    }
    // Text that reads without error may still hold no caption, so item 0 may be asked for only
    // after this check.
    if (m.Model->Captions()->Count() == 0) return false;
    caption.AssignFrom(m.Model->Captions()->GetItem(0));
    return true;
}

}  // namespace vx
