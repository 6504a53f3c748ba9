/*
 * Converts the picture to a raster, encodes it as GIF and writes the result.
 */
#include "platform/codecs/detail/gif_codec.h"
#include "platform/codecs/detail/raster_bridge.h"
#include "platform/codecs/gif_graphic.h"

namespace vx {

void TGifGraphic::SaveToStream(TStream& stream) {
    stream.WriteBytes(codecs::EncodeGif(codecs::DibToRaster(*this)));
}

}  // namespace vx
