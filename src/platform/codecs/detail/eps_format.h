#pragma once
// The byte structures of EPS files: the DOS binary header and the EPSI preview.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

struct EpsDosHeader {
    uint32_t psOffset = 0, psLength = 0;
    uint32_t wmfOffset = 0, wmfLength = 0;
    uint32_t tiffOffset = 0, tiffLength = 0;
};

bool SniffEps(const uint8_t* data, size_t size);
// The header of a DOS EPS; nullopt when the data does not start with one. Sections that do not lie inside
// the data raise ECodecError.
std::optional<EpsDosHeader> ReadEpsDosHeader(const uint8_t* data, size_t size);
// The EPSI preview of PostScript text as an 8-bit grey raster; nullopt when the text has none. A preview whose
// size does not match its data raises ECodecError.
std::optional<Raster> DecodeEpsiPreview(const uint8_t* data, size_t size);

}  // namespace vx::codecs
