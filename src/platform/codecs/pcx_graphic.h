#pragma once
// TPcxGraphic: ZSoft PCX: 1, 2, 4 and 8 bits in up to 4 planes, the header's 16 colours and the 256-colour palette
// at the end. Saving keeps 1, 4, 8 and 24 bits.
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TPcxGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TPcxGraphic"; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);
};

}  // namespace vx
