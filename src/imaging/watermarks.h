#pragma once
// Picture watermarks: a stored picture resource placed like a caption, screened or drawn onto a picture.
#include "framework/html_resources.h"
#include "imaging/positioned_object.h"

namespace vx {

class TImageWatermark : public TPositionedObject {
public:
    VX_CLASS_INFO()
    ~TImageWatermark() override;
    void AfterConstruction() override;

    THTMLResource* Resource() const { return resource_; }
    void SetResource(THTMLResource* value) { resource_->AssignFrom(value); }
    int Opacity() const { return opacity_; }
    // Clamped to 0..256 (256 opaque).
    void SetOpacity(int value) { opacity_ = value < 0 ? 0 : value > 256 ? 256 : value; }

private:
    THTMLResource* resource_ = nullptr;
    int opacity_ = 256;
};

class TImageWatermarks : public TXOMClassOf<TImageWatermark> {
public:
    VX_CLASS_INFO()
    TImageWatermarks(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TImageWatermark>(TImageWatermark::StaticClass(), std::move(name), flags, owner) {}
};

// Nothing for a disabled watermark, a missing or empty target, or a resource that gives no picture of its own.
void DrawWatermark(const TImageWatermark& watermark, TDibGraphic* target);
void DrawWatermarks(const TImageWatermarks& watermarks, TDibGraphic* target);

}  // namespace vx
