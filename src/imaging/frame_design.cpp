/*
 * Implements the data model of a frame design: the published property tables, the creation and
 * release of owned sub-objects, copying, streaming, and the packing of edited pictures.
 * Sub-objects are created in AfterConstruction, and the object setters copy into them without a
 * null check, so construction has to be complete before properties are assigned. Mask and texture
 * exist in two forms, an editable picture and encoded bytes; PackFramePictures moves a layer's own
 * pictures into the bytes. The descriptions and the automatic colour query read the same fields
 * that the renderer uses.
 */
#include "imaging/frame_design.h"

#include "framework/translation.h"
#include "imaging/settings_enums.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/rtl/sysutils.h"

namespace vx {

// The names are listed in the order of the TFrameStyle values, so a value inserted in the enum
// needs its name at the same place here. The function-local static is built on first use, which
// lets other static tables call this without depending on the initialisation order between source
// files.
const TEnumType& FrameStyleType() {
    static const TEnumType t{"TFrameStyle",
                             {"fsRectangle", "fsRoundedRectangle", "fsSquare", "fsRoundedSquare", "fsCircle",
                              "fsEllipse", "fsCustomMask"}};
    return t;
}
const TEnumType& FillStyleType() {
    static const TEnumType t{"TFillStyle", {"ffsSolid", "ffsTexture", "ffsEffect", "ffsGradient"}};
    return t;
}
const TEnumType& FrameTextureStyleType() {
    static const TEnumType t{"TFrameTextureStyle", {"ftsTile", "ftsStretch"}};
    return t;
}
const TEnumType& FrameUnitType() {
    static const TEnumType t{"TFrameUnit", {"fuPixels", "fuPercent"}};
    return t;
}
const TEnumType& ShadowPositionType() {
    static const TEnumType t{"TShadowPosition", {"spOuter", "spInner"}};
    return t;
}
const TEnumType& GradientDirectionType() {
    static const TEnumType t{"TGradientDirection", {"gdHorizontal", "gdVertical", "gdAuto", "gdCircular"}};
    return t;
}
const TEnumType& FramingStyleType() {
    static const TEnumType t{"TFramingStyle", {"frFit", "frAdditive"}};
    return t;
}
const TEnumType& FramingMethodType() {
    static const TEnumType t{"TFramingMethod", {"fmNormal", "fmRatio"}};
    return t;
}

// --- TBaseFramer

const TClassInfo& TBaseFramer::StaticClass() {
    using F = TBaseFramer;
    // The table is built and registered once, on the first call. The strings are the published
    // property names, so they are kept apart from any renaming of the C++ members. The encoded
    // mask and texture bytes are not listed; DefineProperties and AssignFrom deal with them.
    static const TClassInfo& info =
        TClassBuilder<F>("TBaseFramer", &TXOMObject::StaticClass())
            .Int("FrameColor", &F::FrameColor, &F::SetFrameColor)
            .Enum<TFrameStyle>("FrameStyle", FrameStyleType(), &F::FrameStyle, &F::SetFrameStyle)
            .Enum<TFillStyle>("FrameFillStyle", FillStyleType(), &F::FrameFillStyle, &F::SetFrameFillStyle)
            .Obj<TPicture>("FrameTexture", &F::FrameTexture, &F::SetFrameTexture, true)
            .Enum<TFrameTextureStyle>("TextureStyle", FrameTextureStyleType(), &F::TextureStyle, &F::SetTextureStyle)
            .Float("FrameSize", &F::FrameSize, &F::SetFrameSize)
            .Float("FrameSizeLeft", &F::FrameSizeLeft, &F::SetFrameSizeLeft)
            .Float("FrameSizeTop", &F::FrameSizeTop, &F::SetFrameSizeTop)
            .Float("FrameSizeRight", &F::FrameSizeRight, &F::SetFrameSizeRight)
            .Float("FrameSizeBottom", &F::FrameSizeBottom, &F::SetFrameSizeBottom)
            .Enum<TFrameUnit>("FrameUnit", FrameUnitType(), &F::FrameUnit, &F::SetFrameUnit)
            .Bool("TransparantFrame", &F::TransparantFrame, &F::SetTransparantFrame)
            .Bool("DropShadow", &F::DropShadow, &F::SetDropShadow)
            .Int("ShadowColor", &F::ShadowColor, &F::SetShadowColor)
            .Int("ShadowBackColor", &F::ShadowBackColor, &F::SetShadowBackColor)
            .Int("ShadowSize", &F::ShadowSize, &F::SetShadowSize)
            .Enum<TFrameUnit>("ShadowUnit", FrameUnitType(), &F::ShadowUnit, &F::SetShadowUnit)
            .Enum<TWindDirection>("ShadowDirection", WindDirectionType(), &F::ShadowDirection, &F::SetShadowDirection)
            .Enum<TShadowPosition>("ShadowPosition", ShadowPositionType(), &F::ShadowPosition, &F::SetShadowPosition)
            .Obj<TPicture>("CustomMask", &F::CustomMask, &F::SetCustomMask, true)
            .Bool("MaskInvert", &F::MaskInvert, &F::SetMaskInvert)
            .Obj<TEffectObject>("Effect", &F::Effect, &F::SetEffect, true)
            .Str("CustomMaskExt", &F::CustomMaskExt, &F::SetCustomMaskExt)
            .Str("FrameTextureExt", &F::FrameTextureExt, &F::SetFrameTextureExt)
            .Int("GradientColor", &F::GradientColor, &F::SetGradientColor)
            .Enum<TGradientDirection>("GradientDirection", GradientDirectionType(), &F::GradientDirection,
                                      &F::SetGradientDirection)
            .Int("GradientPosition", &F::GradientPosition, &F::SetGradientPosition)
            .Register();
    return info;
}

void TBaseFramer::AfterConstruction() {
    TXOMObject::AfterConstruction();
    // The null checks keep an object that already exists from being replaced and leaked.
    if (!texture_) texture_ = Construct<TPicture>();
    if (!mask_) mask_ = Construct<TPicture>();
    if (!effect_) effect_ = Construct<TEffectObject>();
    // A new layer starts with the grey effect and a value of 3, whether or not its fill style is
    // ffsEffect.
    effect_->SetEffect(efGray);
    effect_->EffectValue = 3.0;
}

TBaseFramer::~TBaseFramer() {
    FreeObject(effect_);
    FreeObject(texture_);
    FreeObject(mask_);
}

void TBaseFramer::DefineProperties(TFiler& filer) {
    TXOMObject::DefineProperties(filer);
    auto stream = [&filer](const char* name, TMemoryStream& data) {
        // Reader and writer work on the layer's own stream, not on a copy, so reading replaces the
        // bytes in place.
        filer.DefineBinaryProperty(
            name,
            [&data](TStream& in) {
                data.Clear();
                data.CopyFrom(in, 0);
                // The rewind lets a later reader start at the first byte rather than at the end of
                // what was just copied in.
                data.SetPosition(0);
            },
            [&data](TStream& out) { out.WriteBytes(data.Bytes()); }, true);  // also when empty
    };
    stream("CustomMaskStream", maskData_);
    stream("FrameTextureStream", textureData_);
}

void TBaseFramer::AssignFrom(const TPersistent* source) {
    TXOMObject::AssignFrom(source);
    // Any layer's streams come along, an accent layer's too: without them a copied design lost its
    // accents' masks and textures.
    if (const auto* src = dynamic_cast<const TBaseFramer*>(source); src && src != this) {
        // Clearing comes before the copy, which is why the condition above excludes a layer
        // assigned to itself: its bytes would be gone before they were read. A null source or one
        // that is not a framer fails the cast and leaves the streams as they are.
        maskData_.Clear();
        maskData_.WriteBytes(src->maskData_.Bytes());
        maskData_.SetPosition(0);
        textureData_.Clear();
        textureData_.WriteBytes(src->textureData_.Bytes());
        textureData_.SetPosition(0);
    }
}

namespace {
std::string UnitWord(TFrameUnit unit) {
    // Any unit other than fuPixels is described as a percentage.
    return unit == fuPixels ? _("pix") : _("perc");
}
}  // namespace

std::string TBaseFramer::DescribeFrameLayer() const {
    // Indexed by TFrameStyle, so the order must follow the enum. The range test below gives an
    // empty word for a value beyond fsCustomMask instead of reading past the array.
    static const char* const kShapes[] = {"rect", "rnd rect", "square", "rnd sqr", "circle", "ellipse", "masked"};
    // A side of exactly -1 stands for the common size. With FrameSize 5 and only the left side set
    // to 2, the untranslated text is "rect L:2.00 T:5.00 R:5.00 B:5.00 perc".
    auto side = [this](double v) { return v == -1.0 ? frameSize_ : v; };
    std::string text = frameStyle_ <= fsCustomMask ? _(kShapes[frameStyle_]) : std::string();
    text += " " + Format("L:%0.2f T:%0.2f R:%0.2f B:%0.2f",
                         {side(sizeLeft_), side(sizeTop_), side(sizeRight_), side(sizeBottom_)});
    text += " " + UnitWord(frameUnit_);
    if (dropShadow_) text += " " + _("shadow") + " " + std::to_string(shadowSize_) + " " + UnitWord(shadowUnit_);
    return text;
}

// Looks at the four colours even when the shadow or gradient is switched off. The renderer asks
// this before it works out a dominant colour, so a new colour field that accepts clAutoColor has
// to be added here too.
bool TBaseFramer::UsesAutoColor() const {
    return frameColor_ == clAutoColor || shadowColor_ == clAutoColor || shadowBackColor_ == clAutoColor ||
           gradientColor_ == clAutoColor;
}

// --- TFramer

const TClassInfo& TFramer::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TFramer>("TFramer", &TBaseFramer::StaticClass())
            .Bool("UseAccentFramer", &TFramer::UseAccentFramer, &TFramer::SetUseAccentFramer)
            .Obj<TBaseFramer>("AccentFramer", &TFramer::AccentFramer, &TFramer::SetAccentFramer, true)
            .Register();
    return info;
}

void TFramer::AfterConstruction() {
    TBaseFramer::AfterConstruction();
    // The accent is a TBaseFramer, not a TFramer, so it has no accent of its own and the nesting
    // ends after one level.
    if (!accent_) accent_ = Construct<TBaseFramer>();
}

TFramer::~TFramer() {
    // Runs before the base destructor, which then releases this layer's own effect and pictures.
    FreeObject(accent_);
}

std::string TFramer::DescribeFrameLayer() const {
    return (useAccent_ ? _("(a) ") : std::string()) + TBaseFramer::DescribeFrameLayer();
}

bool TFramer::UsesAutoColor() const {
    return TBaseFramer::UsesAutoColor() || (accent_ && accent_->UsesAutoColor());
}

const TClassInfo& TFramers::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TFramers>("TFramers", &TXOMClass::StaticClass()).Register();
    return info;
}

// --- TFrameDesign

const TClassInfo& TFrameDesign::StaticClass() {
    using D = TFrameDesign;
    static const TClassInfo& info =
        TClassBuilder<D>("TFrameDesign", &TXOMObject::StaticClass())
            .Str("FrameName", &D::FrameName, &D::SetFrameName)
            .Enum<TFramingStyle>("FramingStyle", FramingStyleType(), &D::FramingStyle, &D::SetFramingStyle)
            .Enum<TFramingMethod>("FramingMethod", FramingMethodType(), &D::FramingMethod, &D::SetFramingMethod)
            .Obj<TFramers>("Framers", &D::Framers, &D::SetFramers, true)
            .Str("Category", &D::Category, &D::SetCategory)
            .Obj<TImageCaptions>("Captions", &D::Captions, &D::SetCaptions, true)
            .Obj<TImageWatermarks>("Watermarks", &D::Watermarks, &D::SetWatermarks, true)
            .Register();
    return info;
}

void TFrameDesign::AfterConstruction() {
    TXOMObject::AfterConstruction();
    frameName_ = _("(new frame)");
    // The lists get no owner, so the design has to release them itself in FreeLists.
    if (!framers_) framers_ = Construct<TFramers>("", 0, nullptr);
    if (!captions_) captions_ = Construct<TImageCaptions>("", 0, nullptr);
    if (!watermarks_) watermarks_ = Construct<TImageWatermarks>("", 0, nullptr);
}

void TFrameDesign::FreeLists() {
    FreeObject(watermarks_);
    FreeObject(captions_);
    FreeObject(framers_);
    // The pointers are reset because FreeLists runs twice in a normal teardown, from
    // BeforeDestruction and again from the destructor; the second run must not see the released
    // lists.
    watermarks_ = nullptr;
    captions_ = nullptr;
    framers_ = nullptr;
}

void TFrameDesign::BeforeDestruction() {
    FreeLists();
    TXOMObject::BeforeDestruction();
}

TFrameDesign::~TFrameDesign() {
    FreeLists();
}

namespace {
bool PackPicture(TPicture& picture, TMemoryStream& stream, std::string& ext) {
    // With no edited picture the stream and extension stay untouched, so bytes packed or loaded
    // earlier survive.
    if (picture.Width() <= 0 || !picture.Graphic()) return false;
    TGifGraphic gif;
    gif.Assign(*picture.Graphic());
    // Encoding goes to a temporary stream first. If it throws, the layer still has its former
    // bytes and its picture.
    TMemoryStream bytes;
    gif.SaveToStream(bytes);
    stream.Clear();
    stream.WriteBytes(bytes.Bytes());
    stream.SetPosition(0);
    ext = ".gif";
    // Clearing the picture marks it as packed: a second call finds no width and returns false. GIF
    // holds at most 256 colours in a colour table, so a true-colour picture does not come back
    // exactly.
    picture.Clear();
    return true;
}
}  // namespace

bool TFrameDesign::PackFramePictures() {
    bool packed = false;
    for (int i = 0; i < framers_->Count(); ++i) {
        TFramer* layer = framers_->GetItem(i);
        // The getters return const references, so the extensions are copied, changed by
        // PackPicture if it packs, and written back below.
        std::string maskExt = layer->CustomMaskExt(), textureExt = layer->FrameTextureExt();
        // The |= evaluates the call each time. A short-circuiting || would skip the remaining
        // pictures once one had been packed.
        packed |= PackPicture(*layer->CustomMask(), layer->MaskStream(), maskExt);
        packed |= PackPicture(*layer->FrameTexture(), layer->TextureStream(), textureExt);
        layer->SetCustomMaskExt(maskExt);
        layer->SetFrameTextureExt(textureExt);
    }
    return packed;
}

TFramer* AddFrameLayer(TFrameDesign& design) {
    TFramer* layer = design.Framers()->AddObject();
    layer->SetName(_("(new frame layer)"));
    return layer;
}

}  // namespace vx
