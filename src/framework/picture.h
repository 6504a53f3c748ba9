#pragma once
// A picture holder as the data classes publish it: owns one picture of any registered class and streams
// it as its extra binary property "Data" (the class name as a ShortString, then the picture's own bytes).
#include <memory>

#include "platform/graphics/dib_graphic.h"
#include "platform/persist/class_builder.h"

namespace vx {

class TPicture : public TPersistent {
public:
    VX_CLASS_INFO()
    TDibGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TDibGraphic> graphic) { graphic_ = std::move(graphic); }
    void Clear() { graphic_.reset(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

private:
    std::unique_ptr<TDibGraphic> graphic_;
};

// A new empty picture of the class with that name (any registered picture class or "TBitmap"), or null.
std::unique_ptr<TDibGraphic> CreateGraphicByClassName(const std::string& className);

}  // namespace vx
