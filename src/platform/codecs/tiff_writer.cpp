/*
 * Turns the picture's save settings into libtiff terms and encodes a raster of it in memory before
 * writing.
 */
#include <tiffio.h>

#include "platform/codecs/detail/raster_bridge.h"
#include "platform/codecs/detail/tiff_codec.h"
#include "platform/codecs/tiff_graphic.h"

namespace vx {

namespace {

uint16_t LibTiffCode(TTiffCompression c) {
    switch (c) {
        case tcNone: return COMPRESSION_NONE;
        case tcPackbits: return COMPRESSION_PACKBITS;
        // Both group 3 kinds share one libtiff code; SaveToStream tells them apart through
        // group3TwoD.
        case tcGroup3_1d:
        case tcGroup3_2d: return COMPRESSION_CCITTFAX3;
        case tcGroup4: return COMPRESSION_CCITTFAX4;
        case tcZLib: return COMPRESSION_ADOBE_DEFLATE;
        case tcJPEG: return COMPRESSION_JPEG;
        case tcLZW: return COMPRESSION_LZW;
    }
    // Reached for a value outside the enumeration, which a cast could produce; it gets the default
    // compression.
    return COMPRESSION_LZW;
}

}  // namespace

void TTiffGraphic::SaveToStream(TStream& stream) {
    codecs::TiffWriteOptions options;
    options.compression = LibTiffCode(Compression);
    options.group3TwoD = Compression == tcGroup3_2d;
    options.jpegQuality = JpegQuality;
    options.software = Software;
    stream.WriteBytes(codecs::EncodeTiff(codecs::DibToRaster(*this), options));
}

}  // namespace vx
