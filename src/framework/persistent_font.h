#pragma once
// A font as the data classes publish it: streamed as the platform streams its font (Charset, Color,
// Height, Name, Pitch, Style), the point size derived from the pixel height at 96 dpi and not stored.
// The canvas takes it as its font record through ToFont.
#include <cstdint>
#include <string>

#include "platform/graphics/canvas.h"
#include "platform/persist/class_builder.h"

namespace vx {

enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

// The platform's window-text system colour, the default font colour.
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr int kDefaultCharset = 1;

class TPersistentFont : public TPersistent {
public:
    VX_CLASS_INFO()

    int Charset() const { return charset_; }
    void SetCharset(int value) { charset_ = value & 0xFF; }
    TColor Color() const { return color_; }
    void SetColor(TColor value) { color_ = value; }
    // Negative: the em in pixels; positive: the cell height (as the platform keeps it).
    int Height() const { return height_; }
    void SetHeight(int value) { height_ = value; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& value) { name_ = value; }
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch value) { pitch_ = value; }
    // TFontStyle bits.
    unsigned Style() const { return style_; }
    void SetStyle(unsigned value) { style_ = value & (fsBold | fsItalic | fsUnderline | fsStrikeOut); }
    // Points: -MulDiv(Height, 72, 96); setting it stores Height = -MulDiv(Size, 96, 72).
    int Size() const;
    void SetSize(int points);

    // The canvas's record; a system colour is resolved. A size given as a cell height counts by its value.
    TFont ToFont() const;
    void SetFrom(const TFont& font);

    void Assign(const TPersistent* source) override;
    friend bool operator==(const TPersistentFont& a, const TPersistentFont& b) {
        return a.charset_ == b.charset_ && a.color_ == b.color_ && a.height_ == b.height_ && a.name_ == b.name_ &&
               a.pitch_ == b.pitch_ && a.style_ == b.style_;
    }

private:
    int charset_ = kDefaultCharset;
    TColor color_ = clWindowText;
    int height_ = -11;  // 8 points
    std::string name_ = "Arial";
    TFontPitch pitch_ = fpDefault;
    unsigned style_ = 0;
};

const TEnumType& FontPitchType();
const TEnumType& FontStyleType();

}  // namespace vx
