#pragma once
// The picture work of the main road behind one narrow interface: load, resize, sharpen, frame. The
// controller and vx-batch call only this, so the window and the benchmark run one pipeline.
#include <memory>
#include <string>

#include "platform/graphics/dib_graphic.h"

namespace vx {

class TFrameDesign;
class TImageItem;
class TEffectProcessor;

struct TLoadedPicture {
    std::unique_ptr<TDibGraphic> Picture;
    bool Placeholder = false;  // the file was missing or unreadable: no photo to process
    bool Uprighted = false;    // the load turned the pixels upright from the file's orientation
    std::string Reason;        // why it is a placeholder
    size_t Bytes() const { return Picture ? Picture->ImageSizeBytes() : 0; }
};

class IPictureSteps {
public:
    virtual ~IPictureSteps() = default;
    // Decodes the file by the picture class of its extension. Thread-safe: the batch decodes the next
    // files on worker threads (the window's own loads go through its image item).
    virtual TLoadedPicture Load(const std::string& path) = 0;
    // Resizes source into dest. method: 0 "Smart" (no interpolation), 1 Lanczos3, 2 B-Spline; others
    // resize as "Smart".
    virtual void Resize(const TDibGraphic& source, TDibGraphic& dest, int longestSide, int method) = 0;
    // On the item's picture, as the effect processor does them.
    virtual void Sharpen(TImageItem& item, int amount) = 0;
    // The design's layers, then its captions and watermarks.
    virtual void Frame(TImageItem& item, const TFrameDesign& design) = 0;
};

// Over the library: the registered picture classes, the resize transform with the effect processor's
// sizes, and the effect processor (made without a model and without history) for sharpening and framing.
class TLibraryPictureSteps : public IPictureSteps {
public:
    TLibraryPictureSteps();
    ~TLibraryPictureSteps() override;
    TLoadedPicture Load(const std::string& path) override;
    void Resize(const TDibGraphic& source, TDibGraphic& dest, int longestSide, int method) override;
    void Sharpen(TImageItem& item, int amount) override;
    void Frame(TImageItem& item, const TFrameDesign& design) override;

private:
    std::unique_ptr<TEffectProcessor> processor_;
};

// The target size of a proportional resize of pw x ph to a longest side of `side`: the longer side takes
// it and the other follows, rounded half to even (small pictures grow).
TPoint ProportionalSize(int pw, int ph, int side);

}  // namespace vx
