/*
 * Decodes the rest of the stream into this picture, then keeps what the decoder reported about the
 * file's frames.
 */
#include "platform/codecs/detail/gif_codec.h"
#include "platform/codecs/detail/raster_bridge.h"
#include "platform/codecs/gif_graphic.h"

namespace vx {

void TGifGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    codecs::GifInfo info;
    codecs::RasterToDib(codecs::DecodeGif(bytes.data(), bytes.size(), &info), *this);
    // These follow the decode and the conversion, so if either throws, the values from the
    // previous load remain.
    frameCount_ = info.frames;
    firstTransparent_ = info.firstFrameTransparent;
    const codecs::RgbColor& c = info.firstFrameTransparentColor;
    firstTransparentColor_ = firstTransparent_ ? RGB(c.r, c.g, c.b) : clNone;
    Changed();
}

bool TGifGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 6);
    return codecs::SniffGif(h.data(), h.size());
}

}  // namespace vx
