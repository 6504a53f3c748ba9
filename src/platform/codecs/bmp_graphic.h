#pragma once
// TBitmapGraphic: Windows and OS/2 bitmaps (.BMP, .DIB, .RLE): every header version, RLE4/RLE8, bit fields,
// bottom-up and top-down rows, and packed DIBs without a file header. Saving writes an uncompressed bitmap
// in the picture's own depth (1, 4, 8 or 24 bits).
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TBitmapGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TBitmapGraphic"; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);
};

}  // namespace vx
