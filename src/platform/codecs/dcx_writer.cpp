/*
 * Converts the picture to a raster, encodes it as DCX in memory, then writes it out.
 */
#include "platform/codecs/dcx_graphic.h"

#include "platform/codecs/detail/pcx_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TDcxGraphic::SaveToStream(TStream& stream) {
    const codecs::Raster raster = codecs::DibToRaster(*this);
    stream.WriteBytes(codecs::EncodeDcx(raster));
}

}  // namespace vx
