/*
 * Loads TGA by reading the rest of the stream, decoding it to a raster and moving that into the
 * picture; recognition judges the 18 header bytes.
 */
#include "platform/codecs/tga_graphic.h"

#include "platform/codecs/detail/tga_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TTargaGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    codecs::RasterToDib(codecs::DecodeTga(bytes.data(), bytes.size()), *this);
    Changed();
}

bool TTargaGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 18);
    return codecs::SniffTga(h.data(), h.size());
}

}  // namespace vx
