/*
 * Turns the picture into a raster, encodes that in memory and writes the finished bytes in one
 * call.
 */
#include "platform/codecs/bmp_graphic.h"

#include "platform/codecs/detail/bmp_format.h"
#include "platform/codecs/detail/raster_bridge.h"

namespace vx {

void TBitmapGraphic::SaveToStream(TStream& stream) {
    const codecs::Raster raster = codecs::DibToRaster(*this);
    stream.WriteBytes(codecs::EncodeBmpFile(raster));
}

}  // namespace vx
