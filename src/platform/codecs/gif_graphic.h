#pragma once
// TGifGraphic: GIF through giflib. A file of one frame shows it with its transparency (the picture's colour
// key); of several frames, the middle one as the image library chooses it (count / 2 rounded, halves to
// even, at least 1). Saving writes one frame: palette pictures with their palette, true colour reduced to
// 256 colours by our own quantiser, the colour key as the transparent entry.
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TGifGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TGifGraphic"; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    // What the file last loaded holds: its frames, and whether its first frame has a transparent colour.
    int FrameCount() const { return frameCount_; }
    bool FirstFrameTransparent() const { return firstTransparent_; }
    TColor FirstFrameTransparentColor() const { return firstTransparentColor_; }

    static bool Sniff(TStream& stream);

private:
    int frameCount_ = 0;
    bool firstTransparent_ = false;
    TColor firstTransparentColor_ = clNone;
};

}  // namespace vx
