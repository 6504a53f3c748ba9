#pragma once
// Between the plain raster of the format code and the picture container: the same rows, palette, resolution
// and colour key, in the container's pixel format for the depth (grey palettes as the grey formats).
#include "platform/codecs/detail/raster.h"
#include "platform/graphics/dib_graphic.h"

namespace vx::codecs {

void RasterToDib(const Raster& raster, TDibGraphic& dest);
// 32-bit pictures lose their fourth byte; every other format is kept.
Raster DibToRaster(const TDibGraphic& source);

// The remaining bytes of a stream, read whole.
std::vector<uint8_t> ReadRest(TStream& stream);
// The first bytes of a stream for a sniffer, the position left where it was.
std::vector<uint8_t> PeekBytes(TStream& stream, size_t count);

}  // namespace vx::codecs
