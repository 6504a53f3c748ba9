#pragma once
// TTargaGraphic: Truevision TGA: colour-mapped, true-colour and grey, plain or run-length coded, from any of the four
// origins. Saving writes run-length coded files; 1- and 4-bit pictures become 8-bit colour-mapped or grey.
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TTargaGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TTargaGraphic"; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);
};

}  // namespace vx
