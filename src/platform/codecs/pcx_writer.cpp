/*
 * Saves by converting the picture to a raster and encoding it fully before the stream is written.
 */
#include "platform/codecs/pcx_graphic.h"

#include "platform/codecs/detail/pcx_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TPcxGraphic::SaveToStream(TStream& stream) {
    const codecs::Raster raster = codecs::DibToRaster(*this);
    stream.WriteBytes(codecs::EncodePcx(raster));
}

}  // namespace vx
