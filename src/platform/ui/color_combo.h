#pragma once
// A colour box: the sixteen standard colours with their swatches, optionally "None" (clNone), and a
// "Custom..." entry that holds any other colour. Choosing "Custom..." asks OnChooseCustom for a colour
// (the program shows a colour dialog there); declining keeps the previous choice.
#include <QComboBox>
#include <functional>
#include <optional>
#include <utility>

#include "platform/graphics/graphic.h"

namespace vx {

struct TNamedColor {
    TColor Color;
    const char* Name;
};

// Black, Maroon, Green, Olive, Navy, Purple, Teal, Gray, Silver, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White.
const TNamedColor (&StandardColors())[16];

class TColorCombo : public QComboBox {
public:
    explicit TColorCombo(QWidget* parent = nullptr, bool includeNone = false);

    TColor Selected() const;
    // A colour outside the list becomes the custom entry's colour; clNone without "None" selects nothing.
    void SetSelected(TColor color);
    bool IncludesNone() const { return includeNone_; }

    // Asked with the current colour; an empty answer keeps the previous choice.
    std::function<std::optional<TColor>(TColor current)> OnChooseCustom;
    // The user chose a colour (not called for SetSelected).
    std::function<void(TColor)> OnChange;

private:
    void Chosen(int index);
    void SetCustom(TColor color);
    int IndexOf(TColor color) const;  // among the fixed entries, -1 when none
    bool includeNone_;
    int previous_ = -1;
};

}  // namespace vx
