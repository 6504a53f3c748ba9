/*
 * Loads PCX by reading the rest of the stream, decoding it to a raster and moving that into the
 * picture; recognition merely peeks at 128 bytes.
 */
#include "platform/codecs/pcx_graphic.h"

#include "platform/codecs/detail/pcx_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TPcxGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    codecs::RasterToDib(codecs::DecodePcx(bytes.data(), bytes.size()), *this);
    Changed();
}

bool TPcxGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 128);
    return codecs::SniffPcx(h.data(), h.size());
}

}  // namespace vx
