#pragma once
// EJPEG and the texts of the JPEG picture class's own refusals.
#include <string>

#include "platform/rtl/exception.h"

namespace vx {

VX_DECLARE_EXCEPTION(EJPEG, Exception);

// Raises EJPEG for a status of the C frames (imaging/detail/jpeg_guard.h): "JPEG error #%d" with the library's
// message number, or the text of one of our own refusals. Does nothing for success; a cancel is the caller's.
void RaiseJpegStatus(int status);

}  // namespace vx
