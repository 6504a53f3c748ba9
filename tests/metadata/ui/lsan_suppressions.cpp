/*
 * Pulls fontconfig's leak suppressions into this test program through one macro.
 */
#include "testing/lsan_suppressions.h"

VX_LSAN_SUPPRESS_FONTCONFIG()
