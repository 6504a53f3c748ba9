#pragma once
// TPdfGraphic: the first page of a PDF document through poppler, rendered at 150 dpi, anti-aliased onto white,
// 24-bit, with that resolution recorded. A page over the picture caps is rendered at the largest resolution
// that fits. Load-only.
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TPdfGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TPdfGraphic"; }

    // EEnvisionError with poppler's reason for a locked (encrypted) or damaged document.
    void LoadFromStream(TStream& stream) override;
    // EEnvisionError: PDF files are not written.
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);

    static constexpr double kResolution = 150.0;
};

}  // namespace vx
