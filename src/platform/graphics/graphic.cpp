// The abstract picture: file helpers, assignment fallback, drawing through a container.
#include "platform/graphics/graphic.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/dib_graphic.h"

namespace vx {

// Supplies the default behaviour of a picture on top of the stream and assignment methods that
// derived classes override. The file methods open a stream and pass it to the stream methods,
// while drawing copies the picture into a pixel container through Assign and stretches that copy.
void TGraphic::LoadFromFile(const std::string& path) {
    TFileStream stream(path, FileMode::OpenRead);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& path) {
    TAtomicFileStream stream(path);
    SaveToStream(stream);
    // An exception from SaveToStream leaves before this call, so a partly written picture is not
    // committed.
    stream.Commit();
}

void TGraphic::Assign(const TGraphic& source) {
    if (&source == this) return;
    if (!source.AssignTo(*this))
        throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + ClassName());
}

bool TGraphic::AssignTo(TGraphic&) const { return false; }

void TGraphic::Draw(TCanvas& canvas, const TRect& rect) const {
    TDibGraphic copy;
    copy.Assign(*this);
    canvas.StretchDraw(rect, copy);
}

void TGraphic::Progress(TProgressStage stage, int percent, bool redraw, const TRect& rect,
                        const std::string& message) {
    if (OnProgress) OnProgress(*this, stage, percent, redraw, rect, message);
}

void TGraphic::Changed() {
    if (OnChange) OnChange(*this);
}

}  // namespace vx
