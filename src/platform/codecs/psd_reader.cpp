/*
 * Loads the merged Photoshop picture through an intermediate raster decoded from the rest of the
 * stream. Recognition peeks at six bytes, and saving throws before touching the stream.
 */
#include "platform/codecs/psd_graphic.h"

#include "platform/codecs/detail/psd_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TPsdGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    codecs::RasterToDib(codecs::DecodePsd(bytes.data(), bytes.size()), *this);
    Changed();
}

void TPsdGraphic::SaveToStream(TStream&) {
    throw EEnvisionError("Photoshop files are not written.");
}

bool TPsdGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 6);
    return codecs::SniffPsd(h.data(), h.size());
}

}  // namespace vx
