#pragma once
// TPngGraphic: the container's PNG class over png_codec.h.
#include "platform/codecs/png_codec.h"

namespace vx {

class TPngGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TPngGraphic"; }

    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    // Save options, copied between PNG pictures by the image library.
    int CompressionLevel = 6;
    bool Interlaced = false;
    // What the last load found.
    const TPngDecodeResult& LastLoad() const { return lastLoad_; }

    static bool Sniff(TStream& stream);

private:
    TPngDecodeResult lastLoad_;
};

}  // namespace vx
