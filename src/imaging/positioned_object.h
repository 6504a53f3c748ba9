#pragma once
// TPositionedObject: where a caption or a picture watermark sits on a picture (an anchor, two offsets, a
// turn) and how its sizes, given for a reference picture, scale to the real one.
#include "framework/xom.h"
#include "imaging/directions.h"
#include "platform/graphics/canvas.h"

namespace vx {

// The primary screen's height, 768 without a screen.
int PrimaryScreenHeight();

class TPositionedObject : public TXOMObject {
public:
    VX_CLASS_INFO()
    void AfterConstruction() override;

    int CaptionOffsetX() const { return offsetX_; }
    void SetCaptionOffsetX(int value) { offsetX_ = value; }
    int CaptionOffsetY() const { return offsetY_; }
    void SetCaptionOffsetY(int value) { offsetY_ = value; }
    TOffSetLocation CaptionsPosition() const { return position_; }
    void SetCaptionsPosition(TOffSetLocation value) { position_ = value; }
    bool RelativeSizes() const { return relativeSizes_; }
    void SetRelativeSizes(bool value) { relativeSizes_ = value; }
    int RelativityHeight() const { return relativityHeight_; }
    void SetRelativityHeight(int value) { relativityHeight_ = value; }
    int RelativityWidth() const { return relativityWidth_; }
    void SetRelativityWidth(int value) { relativityWidth_ = value; }
    double Rotation() const { return rotation_; }
    void SetRotation(double value) { rotation_ = value; }
    bool Watermarked() const { return watermarked_; }
    void SetWatermarked(bool value) { watermarked_ = value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }

    // Each returns V unchanged unless RelativeSizes is set and V is not 0; a reference side of 0 also
    // leaves V as it is. W and H are the target's size (a canvas's clip box). A result beyond the integer
    // range raises EEnvisionError.
    int ScaleRelativeValue(int w, int h, int v) const;
    int ScaleRelativeSize(int w, int h, int v) const;
    int ScaleFontToImage(int w, int h, int v) const;
    int ScaleRelativeValue(const TCanvas& canvas, int v) const;
    int ScaleRelativeSize(const TCanvas& canvas, int v) const;
    int ScaleFontToImage(const TCanvas& canvas, int v) const;

    // The rectangle of a Width x Height object on a W x H target; an unknown anchor leaves Rect as it was.
    void GetPosition(int w, int h, int width, int height, TRect& rect) const;
    void GetPosition(const TCanvas& canvas, int width, int height, TRect& rect) const;

private:
    int offsetX_ = 10;
    int offsetY_ = 10;
    TOffSetLocation position_ = olUpperRight;
    bool relativeSizes_ = false;
    int relativityHeight_ = 768;
    int relativityWidth_ = 0;
    double rotation_ = 0.0;
    bool watermarked_ = false;
    bool enabled_ = true;
};

// The clip box's size: the canvas is measured by what may be drawn on.
inline int ClipWidth(const TCanvas& canvas) { return canvas.ClipRect().Width(); }
inline int ClipHeight(const TCanvas& canvas) { return canvas.ClipRect().Height(); }

}  // namespace vx
