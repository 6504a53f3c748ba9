/*
 * Loads the page chosen by PageToLoad from the rest of the stream through a raster, and counts
 * pages or recognises a TIFF without moving the stream.
 */
#include "platform/codecs/detail/raster_bridge.h"
#include "platform/codecs/detail/tiff_codec.h"
#include "platform/codecs/tiff_graphic.h"

namespace vx {

void TTiffGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    codecs::RasterToDib(codecs::DecodeTiff(bytes.data(), bytes.size(), PageToLoad), *this);
    Changed();
}

int TTiffGraphic::PageCount(TStream& stream) {
    const int64_t pos = stream.Position();
    std::vector<uint8_t> bytes;
    try {
        bytes = codecs::ReadRest(stream);
    } catch (...) {
        // A failed read must also leave the position unchanged, so it is restored before the
        // exception goes on.
        stream.SetPosition(pos);
        throw;
    }
    stream.SetPosition(pos);
    return codecs::TiffPageCount(bytes.data(), bytes.size());
}

bool TTiffGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 8);
    return codecs::SniffTiff(h.data(), h.size());
}

}  // namespace vx
