#include "platform/codecs/detail/gif_codec.h"
#include "platform/codecs/detail/raster_bridge.h"
#include "platform/codecs/gif_graphic.h"

namespace vx {

void TGifGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    int frames = 0;
    codecs::RasterToDib(codecs::DecodeGif(bytes.data(), bytes.size(), &frames), *this);
    frameCount_ = frames;
    Changed();
}

bool TGifGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 6);
    return codecs::SniffGif(h.data(), h.size());
}

}  // namespace vx
