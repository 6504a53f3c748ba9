/*
 * Loads PBM, PGM and PPM by reading the rest of the stream, decoding it to a raster and moving
 * that into the picture; three peeked bytes decide recognition.
 */
#include "platform/codecs/ppm_graphic.h"

#include "platform/codecs/detail/pnm_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TPpmGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    codecs::RasterToDib(codecs::DecodePnm(bytes.data(), bytes.size()), *this);
    Changed();
}

bool TPpmGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 3);
    return codecs::SniffPnm(h.data(), h.size());
}

}  // namespace vx
