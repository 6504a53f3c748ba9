/*
 * Decodes everything left in the stream into a raster, which then becomes this picture.
 */
#include "platform/codecs/bmp_graphic.h"

#include "platform/codecs/detail/bmp_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TBitmapGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    codecs::RasterToDib(codecs::DecodeBmpFile(bytes.data(), bytes.size()), *this);
    Changed();
}

bool TBitmapGraphic::Sniff(TStream& stream) {
    // 18 bytes cover the 14-byte file header and the size field after it.
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 18);
    return codecs::SniffBmp(h.data(), h.size()) || codecs::SniffPackedDib(h.data(), h.size());
}

}  // namespace vx
