/*
 * Fills a combo box with a custom entry at index 0, an optional None entry and the sixteen fixed
 * colours, each keeping its colour as item data beside a painted swatch. SetSelected handles a
 * choice made by code and Chosen one made by the user, and both leave the accepted index in
 * previous_. A declined custom colour needs that record, because the box already stands on the
 * custom entry when Chosen runs.
 */
#include "platform/ui/color_combo.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace vx {

namespace {

constexpr int kCustomIndex = 0;
constexpr int kColorRole = Qt::UserRole + 1;

QIcon Swatch(TColor color) {
    QPixmap pixmap(16, 12);
    QPainter p(&pixmap);
    // A new pixmap holds undefined pixels, so all of it is painted first; clNone keeps this white
    // under its diagonal line.
    p.fillRect(pixmap.rect(), Qt::white);
    if (color != clNone)
        p.fillRect(pixmap.rect().adjusted(1, 1, -1, -1), QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    p.setPen(Qt::black);
    // An outline is drawn one pixel wider and taller than its rectangle, so 16 x 12 shrinks to 15
    // x 11 to keep the right and bottom edges inside.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    if (color == clNone) p.drawLine(1, pixmap.height() - 2, pixmap.width() - 2, 1);
    return QIcon(pixmap);
}

}  // namespace

const TNamedColor (&StandardColors())[16] {
    // Red is the low byte and blue the high one: 0x0000FF is Red, 0xFF0000 is Blue.
    static const TNamedColor colors[16] = {
        {0x000000, "Black"},  {0x000080, "Maroon"},  {0x008000, "Green"}, {0x008080, "Olive"},
        {0x800000, "Navy"},   {0x800080, "Purple"},  {0x808000, "Teal"},  {0x808080, "Gray"},
        {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},     {0x00FF00, "Lime"},  {0x00FFFF, "Yellow"},
        {0xFF0000, "Blue"},   {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},  {0xFFFFFF, "White"},
    };
    return colors;
}

TColorCombo::TColorCombo(QWidget* parent, bool includeNone) : QComboBox(parent), includeNone_(includeNone) {
    addItem(Swatch(clBlack), QStringLiteral("Custom..."), QVariant::fromValue<int>(clBlack));
    if (includeNone_) addItem(Swatch(clNone), QStringLiteral("None"), QVariant::fromValue<int>(clNone));
    for (const TNamedColor& c : StandardColors())
        addItem(Swatch(c.Color), QString::fromLatin1(c.Name), QVariant::fromValue<int>(c.Color));
    setCurrentIndex(IndexOf(clBlack));
    previous_ = currentIndex();
    connect(this, &QComboBox::activated, this, [this](int index) { Chosen(index); });
}

int TColorCombo::IndexOf(TColor color) const {
    // The custom entry is skipped, so black finds its own entry even while the custom one also
    // holds black.
    for (int i = kCustomIndex + 1; i < count(); ++i)
        if (itemData(i).toInt() == color) return i;
    return -1;
}

TColor TColorCombo::Selected() const {
    const int index = currentIndex();
    if (index < 0) return includeNone_ ? clNone : clBlack;
    return itemData(index).toInt();
}

void TColorCombo::SetCustom(TColor color) {
    setItemData(kCustomIndex, QVariant::fromValue<int>(color));
    setItemIcon(kCustomIndex, Swatch(color));
}

void TColorCombo::SetSelected(TColor color) {
    int index = IndexOf(color);
    if (index < 0 && color == clNone) {
        index = -1;  // no "None" entry: nothing is selected
    } else if (index < 0) {
        SetCustom(color);
        index = kCustomIndex;
    }
    setCurrentIndex(index);
    previous_ = index;
}

void TColorCombo::Chosen(int index) {
    if (index == kCustomIndex) {
        const TColor current = previous_ >= 0 ? itemData(previous_).toInt() : clBlack;
        const std::optional<TColor> chosen = OnChooseCustom ? OnChooseCustom(current) : std::nullopt;
        if (!chosen) {
            // Back to the entry before the click; OnChange is not called.
            setCurrentIndex(previous_);
            return;
        }
        // A standard colour picked in the dialog selects its own entry.
        SetSelected(*chosen);
    } else {
        previous_ = index;
    }
    if (OnChange) OnChange(Selected());
}

}  // namespace vx
