#pragma once
// EJPEG: every error the JPEG library reports, as "JPEG error #%d" with the library's message number.
#include <string>

#include "platform/graphics/graphic.h"

namespace vx {

VX_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic);

// "JPEG error #<code>".
[[noreturn]] void RaiseJpegError(int libraryCode);

// The lossless transformation's refusal when dropping the partial edge blocks leaves nothing.
[[noreturn]] void RaiseNothingLeft();

}  // namespace vx
