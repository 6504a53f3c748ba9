#pragma once
// The image library's exception for transform failures.
#include "platform/rtl/exception.h"

namespace vx {
VX_DECLARE_EXCEPTION(EEnvisionError, Exception);
}
