#pragma once
// TEpsGraphic: the preview of an Encapsulated PostScript file, load-only. A DOS EPS (binary header C5 D0 D3
// C6) gives its TIFF preview; a plain EPS its EPSI preview ("%%BeginPreview:" and hexadecimal comment lines,
// 0 white and the largest value black). No PostScript is interpreted.
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TEpsGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TEpsGraphic"; }

    // EEnvisionError "The EPS file holds no preview." when there is none this class reads.
    void LoadFromStream(TStream& stream) override;
    // EEnvisionError: EPS files are not written.
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);
};

}  // namespace vx
