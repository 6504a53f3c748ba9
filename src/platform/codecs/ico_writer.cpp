/*
 * Encodes the picture completely before writing, so a failing conversion or encode puts nothing
 * into the stream.
 */
#include "platform/codecs/detail/ico_format.h"
#include "platform/codecs/detail/raster_bridge.h"
#include "platform/codecs/ico_graphic.h"

namespace vx {

void TIconGraphic::SaveToStream(TStream& stream) {
    const codecs::Raster raster = codecs::DibToRaster(*this);
    stream.WriteBytes(codecs::EncodeIco(raster));
}

}  // namespace vx
