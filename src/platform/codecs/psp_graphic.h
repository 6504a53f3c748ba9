#pragma once
// TPspGraphic: Paint Shop Pro files, load-only (see detail/psp_format.h for what is read).
#include "platform/graphics/dib_graphic.h"

namespace vx {

class TPspGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TPspGraphic"; }

    void LoadFromStream(TStream& stream) override;
    // EEnvisionError: Paint Shop Pro files are not written.
    void SaveToStream(TStream& stream) override;

    static bool Sniff(TStream& stream);
};

}  // namespace vx
