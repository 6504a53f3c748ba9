/*
 * Loads Paint Shop Pro pictures through an intermediate raster decoded from the rest of the
 * stream. Recognition peeks at 27 bytes, and saving throws before touching the stream.
 */
#include "platform/codecs/psp_graphic.h"

#include "platform/codecs/detail/psp_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TPspGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    codecs::RasterToDib(codecs::DecodePsp(bytes.data(), bytes.size()), *this);
    Changed();
}

void TPspGraphic::SaveToStream(TStream&) {
    throw EEnvisionError("Paint Shop Pro files are not written.");
}

bool TPspGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 27);
    return codecs::SniffPsp(h.data(), h.size());
}

}  // namespace vx
