#pragma once
// TPsdGraphic: the merged picture of a Photoshop file, load-only (see detail/psd_format.h for what is read).
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TPsdGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TPsdGraphic"; }

    void LoadFromStream(TStream& stream) override;
    // EEnvisionError: Photoshop files are not written.
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);
};

}  // namespace vx
