#pragma once
// Finding the JPEG preview that a PSD, PSP or RAW file carries, without decoding the file itself.
#include <cstdint>

#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/stream.h"

namespace vx {

// Candidates longer than this (from their start of image to their first end of image) are passed over.
inline constexpr int64_t kMaxEmbeddedJpeg = 2097152;

// Scans the stream (forward from its start, or backward from its end) for a JPEG stream and decodes the first
// whose pixel count is above minPixels (any, for 0) into target. startPos and endPos are the candidate's
// bounds. Undecodable candidates, cut ones included, are skipped; target changes only on success. Runs under
// GraphicsLock.
bool FindEmbeddedJpeg(TStream& stream, int64_t& startPos, int64_t& endPos, TDibGraphic& target, int64_t minPixels,
                      bool backward);

}  // namespace vx
