#pragma once
// TJpegGraphic: the container's own JPEG class. It decodes the whole file on load (grey streams into
// ifGray256, colour, CMYK and YCCK into ifTrueColor) and encodes on save; the image library's JPEG picture
// class (with lazy decoding and lossless transforms) drives the same codec.
#include "platform/codecs/jpeg_codec.h"

namespace vx {

class TJpegGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TJpegGraphic"; }

    void LoadFromStream(TStream& stream) override;
    // Grey formats with their default greys are written as one grey component, everything else in colour.
    void SaveToStream(TStream& stream) override;

    // Encoder settings (quality 1..100; the two flags beside it).
    int Quality = 90;
    bool Progressive = false;
    bool OptimizeCoding = false;
    // Decoder settings (scale, smoothing, DCT method).
    TJpegDecodeOptions DecodeOptions;

    // The header of the last stream loaded.
    const TJpegHeader& Header() const { return header_; }

    static bool Sniff(TStream& stream);

private:
    TJpegHeader header_;
};

}  // namespace vx
