#pragma once
// TPpmGraphic: Netpbm PBM, PGM and PPM, plain and raw, 8 and 16 bits per sample (16-bit samples are reduced to 8).
// Saving writes the raw kind that fits the picture: PBM for black and white, PGM for grey, PPM otherwise.
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TPpmGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TPpmGraphic"; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);
};

}  // namespace vx
