/*
 * Loads an icon by one of two routes: DecodeIco gives either a finished raster or PNG bytes that
 * still have to be decoded.
 */
#include "platform/codecs/detail/ico_format.h"
#include "platform/codecs/detail/raster_bridge.h"
#include "platform/codecs/ico_graphic.h"
#include "platform/codecs/png_codec.h"

namespace vx {

void TIconGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    const codecs::IcoImage image = codecs::DecodeIco(bytes.data(), bytes.size());
    if (image.png.empty()) {
        codecs::RasterToDib(image.raster, *this);
    } else {
        // A separate picture takes the PNG, so this one keeps its image if DecodePng throws.
        TDibGraphic decoded;
        DecodePng(image.png, decoded);
        SwapImage(decoded);
        SetTransparent(false);
    }
    Changed();
}

bool TIconGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 22);
    return codecs::SniffIco(h.data(), h.size());
}

}  // namespace vx
