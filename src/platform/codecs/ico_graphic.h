#pragma once
// TIconGraphic: Windows icons and cursors. The largest entry is loaded (the deepest one among equals), DIB
// entries in their own depth without the mask, PNG entries through the PNG codec. Saving writes one DIB entry
// of at most 256 by 256 pixels.
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TIconGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TIconGraphic"; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);
};

}  // namespace vx
