/*
 * Saves by converting the picture to a raster and encoding that fully before anything is written.
 */
#include "platform/codecs/ppm_graphic.h"

#include "platform/codecs/detail/pnm_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TPpmGraphic::SaveToStream(TStream& stream) {
    const codecs::Raster raster = codecs::DibToRaster(*this);
    stream.WriteBytes(codecs::EncodePnm(raster));
}

}  // namespace vx
