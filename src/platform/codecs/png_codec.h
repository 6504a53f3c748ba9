#pragma once
// PNG coding over libpng. Palette files keep their palette (1-bit as ifBlackWhite, 2- and 4-bit as ifColor16,
// 8-bit as ifColor256), grey files become ifBlackWhite, ifGray16 or ifGray256, colour files ifTrueColor;
// 16-bit samples are scaled to 8 bits, interlaced files are read whole. Alpha is dropped (the colour
// channels are kept as stored) unless KeepAlpha asks for ifTrueColor32 with alpha in the fourth byte.
// libpng's longjmp stays inside detail/png_frame.c. A file damaged after some rows keeps the rows read
// (the rest black) and reports it; a file that yields no row raises EPngCodecError.
#include <cstdint>
#include <vector>

#include "platform/graphics/dib_graphic.h"

namespace vx {

VX_DECLARE_EXCEPTION(EPngCodecError, EEnvisionError);

struct TPngDecodeOptions {
    bool KeepAlpha = false;
};

struct TPngDecodeResult {
    int BitDepth = 0, ColorType = 0;  // as stored in the file (PNG_COLOR_TYPE_*)
    bool Interlaced = false;
    bool Complete = true;  // false when damage cut the picture short
    int RowsDecoded = 0;
};

TPngDecodeResult DecodePng(const uint8_t* data, size_t size, TDibGraphic& dest, const TPngDecodeOptions& options = {});
inline TPngDecodeResult DecodePng(const std::vector<uint8_t>& bytes, TDibGraphic& dest,
                                  const TPngDecodeOptions& options = {}) {
    return DecodePng(bytes.data(), bytes.size(), dest, options);
}

struct TPngEncodeOptions {
    int CompressionLevel = 6;  // zlib 0..9
    bool Interlaced = false;
    bool WriteAlpha = false;  // ifTrueColor32: write the fourth byte as alpha
};

// Writes the container's own layout: grey palettes as grey, other palettes as palette files at 1, 4 or 8 bits,
// 24-bit as RGB. The resolution goes into pHYs when set.
std::vector<uint8_t> EncodePng(const TDibGraphic& source, const TPngEncodeOptions& options = {});

bool LooksLikePng(const uint8_t* data, size_t size);

}  // namespace vx
