#pragma once
// Text captions: TImageCaption (lines in a font, optionally boxed, outlined, wrapped, aligned and turned)
// drawn three times enlarged on a work bitmap and shrunk back onto the picture; TImageCaptions, their
// class collection; TImageCaptionModel, the model whose text stores the main window's signature caption.
#include <functional>
#include <string>
#include <vector>

#include "framework/persistent_font.h"
#include "framework/xom_model.h"
#include "imaging/caption_text.h"
#include "imaging/positioned_object.h"

namespace vx {

enum TBorderStyle : uint8_t { bsRounded, bsRectangle, bsEllipse, bsNone };
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

const TEnumType& BorderStyleType();
const TEnumType& AlignmentType();

// Sized caption fonts above this many points are refused as damaged input.
constexpr int kMaxCaptionFontPoints = 5000;

class TImageCaption : public TPositionedObject {
public:
    VX_CLASS_INFO()
    ~TImageCaption() override;
    void AfterConstruction() override;

    const std::vector<std::string>& CaptionText() const { return text_; }
    void SetCaptionText(const std::vector<std::string>& lines) { text_ = lines; }
    // Lines split at line breaks.
    void SetCaptionTextString(const std::string& text);
    TPersistentFont* CaptionsFont() const { return font_; }
    void SetCaptionsFont(TPersistentFont* font) { font_->Assign(font); }
    TColor CaptionsColor() const { return color_; }
    void SetCaptionsColor(TColor value) { color_ = value; }
    TBorderStyle CaptionsBorder() const { return border_; }
    void SetCaptionsBorder(TBorderStyle value) { border_ = value; }
    int CaptionsBorderWidth() const { return borderWidth_; }
    void SetCaptionsBorderWidth(int value) { borderWidth_ = value; }
    TColor CaptionsBorderColor() const { return borderColor_; }
    void SetCaptionsBorderColor(TColor value) { borderColor_ = value; }
    int CaptionSpacing() const { return spacing_; }
    void SetCaptionSpacing(int value) { spacing_ = value; }
    bool Outlined() const { return outlined_; }
    void SetOutlined(bool value) { outlined_ = value; }
    TColor OutlineColor() const { return outlineColor_; }
    void SetOutlineColor(TColor value) { outlineColor_ = value; }
    int OutlineWidth() const { return outlineWidth_; }
    void SetOutlineWidth(int value) { outlineWidth_ = value; }
    bool TransparentFont() const { return transparentFont_; }
    void SetTransparentFont(bool value) { transparentFont_ = value; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value) { wordWrap_ = value; }
    TAlignment TextAlignment() const { return alignment_; }
    void SetTextAlignment(TAlignment value) { alignment_ = value; }

    // Draws onto a picture container or bitmap, or onto any other picture through a 24-bit copy that is
    // assigned back. Nothing for a disabled caption, no target, an empty picture or blank text.
    virtual void Draw(TGraphic* target);

    // The scaled border width plus the scaled spacing, on the target canvas.
    int CaptionCornerRadius(const TCanvas& canvas) const;
    // Draws one line into B's rectangle at height Y; the outline width is measured on the target canvas.
    void DrawOutlinedText(TCanvas& b, const TRect& rect, int y, const std::string& text, TAlignment alignment,
                          const TCanvas& target) const;

private:
    bool DrawOn(TDibGraphic& picture);

    std::vector<std::string> text_;
    TPersistentFont* font_ = nullptr;
    TColor color_ = clNone;
    TBorderStyle border_ = bsNone;
    int borderWidth_ = 1;
    TColor borderColor_ = 0xFFFFFF;
    int spacing_ = 10;
    bool outlined_ = false;
    TColor outlineColor_ = 0x000000;
    int outlineWidth_ = 2;
    bool transparentFont_ = false;
    bool wordWrap_ = true;
    TAlignment alignment_ = taCenter;
};

// Sender, percent 0..100.
using TCaptionProgressEvent = std::function<void(TObject* sender, int percent)>;

class TImageCaptions : public TXOMClassOf<TImageCaption> {
public:
    VX_CLASS_INFO()
    TImageCaptions(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TImageCaption>(TImageCaption::StaticClass(), std::move(name), flags, owner) {}
    // Every caption in list order, reporting MulDiv(i, 100, n) before caption i and 100 at the end.
    virtual void DrawAll(TGraphic* target, const TCaptionProgressEvent& onProgress = nullptr);
};

class TImageCaptionModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit TImageCaptionModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
    ~TImageCaptionModel() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TImageCaptions* Captions() const { return captions_; }
    TPersistentFont* Font1() const { return fonts_[0]; }
    TPersistentFont* Font2() const { return fonts_[1]; }
    TPersistentFont* Font3() const { return fonts_[2]; }

private:
    TImageCaptions* captions_ = nullptr;
    TPersistentFont* fonts_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace vx
