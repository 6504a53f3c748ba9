/*
 * Saves by converting the picture to a raster and encoding it as TGA before the stream is written.
 */
#include "platform/codecs/tga_graphic.h"

#include "platform/codecs/detail/tga_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TTargaGraphic::SaveToStream(TStream& stream) {
    const codecs::Raster raster = codecs::DibToRaster(*this);
    stream.WriteBytes(codecs::EncodeTga(raster));
}

}  // namespace vx
