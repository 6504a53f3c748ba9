#pragma once
// One zlib stream (RFC 1950), as model files use it: deflated at the fastest level, inflated with a cap on
// the inflated size so that a small file cannot claim gigabytes.
#include <cstdint>
#include <vector>

#include "platform/rtl/stream.h"

namespace vx {

VX_DECLARE_EXCEPTION(EZlibError, EReadError);

inline constexpr int64_t kMaxInflatedModelSize = int64_t{256} << 20;

std::vector<uint8_t> DeflateFastest(const std::vector<uint8_t>& plain);
// Inflates from the stream's position to the end of the zlib stream; raises EZlibError on damaged data,
// on a stream that ends early, or when the output would pass maxSize.
std::vector<uint8_t> InflateStream(TStream& in, int64_t maxSize);

}  // namespace vx
