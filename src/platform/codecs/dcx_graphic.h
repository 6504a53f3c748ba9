#pragma once
// TDcxGraphic: DCX, the multi-page wrapper of PCX: the first page is loaded; saving writes one page.
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TDcxGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TDcxGraphic"; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);
};

}  // namespace vx
