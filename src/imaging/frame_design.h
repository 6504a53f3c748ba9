/*
 * Declares the settings that describe a frame and the objects that hold them. A TFrameDesign owns
 * a list of TFramer layers plus caption and watermark lists; a TFramer adds one optional accent to
 * the settings of TBaseFramer. Plain values are stored as given, without range checks, and the
 * renderer limits them when it draws. Object setters copy the contents into the member already
 * owned, so the caller keeps its own object and pointers handed out earlier stay valid.
 */
#pragma once
// Frame designs: ordered frame layers (TFramer, each with an optional accent layer), then captions, then
// picture watermarks. A layer keeps its mask and texture pictures as encoded bytes, streamed as the
// binary properties "CustomMaskStream" and "FrameTextureStream". The renderer is in frame_render.h.
#include <string>

#include "framework/picture.h"
#include "framework/xom.h"
#include "imaging/captions.h"
#include "imaging/directions.h"
#include "imaging/effect_objects.h"
#include "imaging/watermarks.h"

namespace vx {

// The numeric order is shared with the name table in FrameStyleType and with the shape words in
// DescribeFrameLayer; change all three together.
enum TFrameStyle : uint8_t {
    fsRectangle,
    fsRoundedRectangle,
    fsSquare,
    fsRoundedSquare,
    fsCircle,
    fsEllipse,
    fsCustomMask
};
enum TFillStyle : uint8_t { ffsSolid, ffsTexture, ffsEffect, ffsGradient };
enum TFrameTextureStyle : uint8_t { ftsTile, ftsStretch };
// Percentages refer to the shorter side of the picture being framed: 5 percent on 800 x 600 is 30
// pixels.
enum TFrameUnit : uint8_t { fuPixels, fuPercent };
// After the last layer, frFit scales the framed picture back towards the original size, while
// frAdditive leaves it enlarged.
enum TFramingStyle : uint8_t { frFit, frAdditive };
// With fmRatio the renderer reduces the frame on the shorter dimension, so equal sides keep the
// picture's aspect ratio.
enum TFramingMethod : uint8_t { fmNormal, fmRatio };

const TEnumType& FrameStyleType();
const TEnumType& FillStyleType();
const TEnumType& FrameTextureStyleType();
const TEnumType& FrameUnitType();
const TEnumType& ShadowPositionType();
const TEnumType& GradientDirectionType();
const TEnumType& FramingStyleType();
const TEnumType& FramingMethodType();

class TBaseFramer : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TBaseFramer() override;
    void AfterConstruction() override;

// Generates a getter and an unchecked setter for a field passed by value. The object and string
// properties are written out by hand because they copy contents or pass references.
#define VX_FRAMER_FIELD(Type, Name, field) \
    Type Name() const { return field; }      \
    void Set##Name(Type value) { field = value; }
    VX_FRAMER_FIELD(TColor, FrameColor, frameColor_)
    VX_FRAMER_FIELD(TFrameStyle, FrameStyle, frameStyle_)
    VX_FRAMER_FIELD(TFillStyle, FrameFillStyle, fillStyle_)
    VX_FRAMER_FIELD(TFrameTextureStyle, TextureStyle, textureStyle_)
    VX_FRAMER_FIELD(double, FrameSize, frameSize_)
    VX_FRAMER_FIELD(double, FrameSizeLeft, sizeLeft_)
    VX_FRAMER_FIELD(double, FrameSizeTop, sizeTop_)
    VX_FRAMER_FIELD(double, FrameSizeRight, sizeRight_)
    VX_FRAMER_FIELD(double, FrameSizeBottom, sizeBottom_)
    VX_FRAMER_FIELD(TFrameUnit, FrameUnit, frameUnit_)
    VX_FRAMER_FIELD(bool, TransparantFrame, transparantFrame_)
    VX_FRAMER_FIELD(bool, DropShadow, dropShadow_)
    VX_FRAMER_FIELD(TColor, ShadowColor, shadowColor_)
    VX_FRAMER_FIELD(TColor, ShadowBackColor, shadowBackColor_)
    VX_FRAMER_FIELD(int, ShadowSize, shadowSize_)
    VX_FRAMER_FIELD(TFrameUnit, ShadowUnit, shadowUnit_)
    VX_FRAMER_FIELD(TWindDirection, ShadowDirection, shadowDirection_)
    VX_FRAMER_FIELD(TShadowPosition, ShadowPosition, shadowPosition_)
    VX_FRAMER_FIELD(bool, MaskInvert, maskInvert_)
    // The effect of the ffsEffect fill.
    TEffectObject* Effect() const { return effect_; }
    // Copies the settings into the owned effect; effect_ must exist, so this works only after
    // AfterConstruction.
    void SetEffect(TEffectObject* value) { effect_->AssignFrom(value); }
    VX_FRAMER_FIELD(TColor, GradientColor, gradientColor_)
    VX_FRAMER_FIELD(TGradientDirection, GradientDirection, gradientDirection_)
    VX_FRAMER_FIELD(int, GradientPosition, gradientPosition_)
#undef VX_FRAMER_FIELD
    const std::string& CustomMaskExt() const { return maskExt_; }
    void SetCustomMaskExt(const std::string& value) { maskExt_ = value; }
    const std::string& FrameTextureExt() const { return textureExt_; }
    void SetFrameTextureExt(const std::string& value) { textureExt_ = value; }

    // Pictures while a design is edited; drawing uses the streams.
    TPicture* FrameTexture() const { return texture_; }
    // Fills the editable picture only. The renderer reads the encoded stream, so the change does
    // not show in a rendered frame until the picture has been packed.
    void SetFrameTexture(TPicture* value) { texture_->Assign(value); }
    TPicture* CustomMask() const { return mask_; }
    void SetCustomMask(TPicture* value) { mask_->Assign(value); }
    // The encoded mask and texture files.
    TMemoryStream& MaskStream() { return maskData_; }
    // The const form serves the renderer, which receives its layers as const references.
    const TMemoryStream& MaskStream() const { return maskData_; }
    TMemoryStream& TextureStream() { return textureData_; }
    const TMemoryStream& TextureStream() const { return textureData_; }

    void DefineProperties(TFiler& filer) override;
    // The published values, then the streams of any layer.
    void AssignFrom(const TPersistent* source) override;

    // Virtual so that a TFramer can put its accent marker in front of the text.
    virtual std::string DescribeFrameLayer() const;
    virtual bool UsesAutoColor() const;

private:
    TColor frameColor_ = 0x808080;
    TFrameStyle frameStyle_ = fsRectangle;
    TFillStyle fillStyle_ = ffsSolid;
    TPicture* texture_ = nullptr;
    TFrameTextureStyle textureStyle_ = ftsTile;
    double frameSize_ = 0.0;
    // Exactly -1 means that the side uses frameSize_; 0 is a real size and gives a side without a
    // frame.
    double sizeLeft_ = -1.0, sizeTop_ = -1.0, sizeRight_ = -1.0, sizeBottom_ = -1.0;
    TFrameUnit frameUnit_ = fuPercent;
    // When set, the picture keeps its size and position and the frame is drawn over its edges
    // instead of around it.
    bool transparantFrame_ = false;
    bool dropShadow_ = false;
    TColor shadowColor_ = 0x808080;
    TColor shadowBackColor_ = 0xFFFFFF;
    // Measured in shadowUnit_, so the default is 3 percent of the picture's shorter side, 18
    // pixels on 800 x 600.
    int shadowSize_ = 3;
    TFrameUnit shadowUnit_ = fuPercent;
    TWindDirection shadowDirection_ = wdSE;
    TShadowPosition shadowPosition_ = spOuter;
    TPicture* mask_ = nullptr;
    // Applies to a loaded custom mask; the other shapes ignore it.
    bool maskInvert_ = false;
    TEffectObject* effect_ = nullptr;
    // Includes the dot, as in ".gif", because it is joined to a file stem to find the decoder for
    // the bytes.
    std::string maskExt_;
    std::string textureExt_;
    TColor gradientColor_ = 0xFFFFFF;
    TGradientDirection gradientDirection_ = gdAuto;
    int gradientPosition_ = 50;
    // The encoded file bytes, not pixels. Empty means that the layer has no mask picture, and
    // likewise for the texture below.
    TMemoryStream maskData_;
    TMemoryStream textureData_;
};

class TFramer : public TBaseFramer {
public:
    VX_CLASS_INFO()
    ~TFramer() override;
    void AfterConstruction() override;

    bool UseAccentFramer() const { return useAccent_; }
    void SetUseAccentFramer(bool value) { useAccent_ = value; }
    TBaseFramer* AccentFramer() const { return accent_; }
    // Copies the published values and both encoded streams into the owned accent; the argument is
    // not kept.
    void SetAccentFramer(TBaseFramer* value) { accent_->AssignFrom(value); }

    std::string DescribeFrameLayer() const override;
    // Also asks the accent layer, whether or not it is used.
    bool UsesAutoColor() const override;

private:
    // Switching the accent off keeps its settings, since only the renderer and the description
    // look at this flag.
    bool useAccent_ = false;
    TBaseFramer* accent_ = nullptr;
};

// Fixes the item class of the list to TFramer, whose order is the drawing order: each layer frames
// the result of the one before.
class TFramers : public TXOMClassOf<TFramer> {
public:
    VX_CLASS_INFO()
    TFramers(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TFramer>(TFramer::StaticClass(), std::move(name), flags, owner) {}
};

class TFrameDesign : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TFrameDesign() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    const std::string& FrameName() const { return frameName_; }
    void SetFrameName(const std::string& value) { frameName_ = value; }
    TFramingStyle FramingStyle() const { return framingStyle_; }
    void SetFramingStyle(TFramingStyle value) { framingStyle_ = value; }
    TFramingMethod FramingMethod() const { return framingMethod_; }
    void SetFramingMethod(TFramingMethod value) { framingMethod_ = value; }
    TFramers* Framers() const { return framers_; }
    // Copies take the lists' objects.
    void SetFramers(TFramers* value) { framers_->Assign(value); }
    // Copies into the design's own list, which must already have been created by
    // AfterConstruction.
    void SetCaptions(TImageCaptions* value) { captions_->Assign(value); }
    void SetWatermarks(TImageWatermarks* value) { watermarks_->Assign(value); }
    const std::string& Category() const { return category_; }
    void SetCategory(const std::string& value) { category_ = value; }
    TImageCaptions* Captions() const { return captions_; }
    TImageWatermarks* Watermarks() const { return watermarks_; }

    // Encodes every edited mask and texture picture as GIF into its stream; true when one was packed.
    virtual bool PackFramePictures();

private:
    // Releases the three lists and resets their pointers, so it can run more than once.
    void FreeLists();
    std::string frameName_;
    TFramingStyle framingStyle_ = frFit;
    TFramingMethod framingMethod_ = fmNormal;
    TFramers* framers_ = nullptr;
    std::string category_;
    TImageCaptions* captions_ = nullptr;
    TImageWatermarks* watermarks_ = nullptr;
};

// A new layer at the end of the design's list, named "(new frame layer)" (translated), with its defaults.
TFramer* AddFrameLayer(TFrameDesign& design);

}  // namespace vx
