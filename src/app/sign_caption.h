#pragma once
// The main window's signature caption: its built-in settings and its stored form, the model text of a
// caption model holding it (setting "Caption").
#include <string>

namespace vx {

class TImageCaption;

// Arial 7 bold in the automatic colour, no box, lower left at 10, 20 of a 640 x 480 reference, relative sizes.
void MakeBuiltInSignCaption(TImageCaption& caption);
// The model text of a fresh caption model holding a copy of the caption.
std::string SignCaptionModelText(const TImageCaption& caption);
// Takes the first caption of the stored model text; false, leaving the caption as it was, when the text is
// empty, cannot be read or holds no caption.
bool ReadSignCaption(const std::string& modelText, TImageCaption& caption);

}  // namespace vx
