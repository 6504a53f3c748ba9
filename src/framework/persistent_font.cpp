/*
 * Keeps a font's attributes as a persistent object and converts them to and from the plain TFont
 * used elsewhere. The height is the stored measure, and the point size is calculated from it at 96
 * units per inch whenever it is read or set.
 */
#include "framework/persistent_font.h"

#include <cstdlib>

#include "framework/colors.h"
#include "platform/rtl/numeric.h"

namespace vx {

const TEnumType& FontPitchType() {
    static const TEnumType type{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
    return type;
}

const TEnumType& FontStyleType() {
    static const TEnumType type{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return type;
}

const TClassInfo& TPersistentFont::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TPersistentFont>("TFont", &TPersistent::StaticClass())
            .Int<uint8_t>("Charset", &TPersistentFont::Charset, &TPersistentFont::SetCharset)
            .Int("Color", &TPersistentFont::Color, &TPersistentFont::SetColor)
            .Int("Height", &TPersistentFont::Height, &TPersistentFont::SetHeight)
            .Str("Name", &TPersistentFont::Name, &TPersistentFont::SetName)
            .Enum<TFontPitch>("Pitch", FontPitchType(), &TPersistentFont::Pitch, &TPersistentFont::SetPitch)
            .Default(fpDefault)
            .Int("Size", &TPersistentFont::Size, &TPersistentFont::SetSize)
            .Stored(false)
            .Set<uint8_t>("Style", FontStyleType(), &TPersistentFont::Style, &TPersistentFont::SetStyle)
            .Register();
    return info;
}

int TPersistentFont::Size() const {
    // A negative height gives a positive size: -16 becomes 12 points. MulDiv rounds to nearest, so
    // 10 points is kept as -13 and still reads back as 10.
    return -MulDiv(height_, 72, 96);
}

void TPersistentFont::SetSize(int points) {
    height_ = -MulDiv(points, 96, 72);
}

TFont TPersistentFont::ToFont() const {
    TFont font;
    font.Name = name_;
    // A positive height would give a negative size, hence the absolute value.
    font.Size = std::abs(Size());
    font.Color = SystemColorToRgb(color_);
    font.Style = style_;
    return font;
}

void TPersistentFont::SetFrom(const TFont& font) {
    // Charset and pitch keep their old values here.
    name_ = font.Name;
    SetSize(font.Size);
    color_ = font.Color;
    SetStyle(font.Style);
}

void TPersistentFont::Assign(const TPersistent* source) {
    if (const auto* src = dynamic_cast<const TPersistentFont*>(source)) {
        charset_ = src->charset_;
        color_ = src->color_;
        height_ = src->height_;
        name_ = src->name_;
        pitch_ = src->pitch_;
        style_ = src->style_;
        return;
    }
    // Sources of other classes are left to the base class.
    TPersistent::Assign(source);
}

}  // namespace vx
