/*
 * Decodes the rest of the stream as DCX and replaces this picture with the raster, while
 * recognition only peeks at the first eight bytes.
 */
#include "platform/codecs/dcx_graphic.h"

#include "platform/codecs/detail/pcx_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TDcxGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    codecs::RasterToDib(codecs::DecodeDcx(bytes.data(), bytes.size()), *this);
    Changed();
}

bool TDcxGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 8);
    return codecs::SniffDcx(h.data(), h.size());
}

}  // namespace vx
