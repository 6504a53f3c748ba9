#pragma once
/* Lossless JPEG transformations on the DCT coefficients, in the codec's error frame (jpeg_frame_guard.h). */
#include "platform/codecs/detail/jpeg_frame_guard.h"

#ifdef __cplusplus
extern "C" {
#endif

/* In the order of TLosslessOperation. */
enum {
    VX_JXFORM_FLIP_H = 0,
    VX_JXFORM_FLIP_V = 1,
    VX_JXFORM_TRANSPOSE = 2,
    VX_JXFORM_TRANSVERSE = 3,
    VX_JXFORM_ROT_90 = 4,
    VX_JXFORM_ROT_180 = 5,
    VX_JXFORM_ROT_270 = 6
};

/* The error code of a refusal: trimming the partial edge blocks would leave no picture. */
enum { VX_JXFORM_NOTHING_LEFT = -2 };

/* Transforms the JPEG file src into out (malloc'd, the caller frees out->data whatever the result). Partial
 * edge blocks that would have to move are dropped; every APPn and COM segment is copied byte for byte.
 * Returns a VX_JPEG_* status; on VX_JPEG_ERROR err holds the library's message number (or
 * VX_JXFORM_NOTHING_LEFT). cb may be NULL; only its progress member is used. */
int vx_jx_lossless(const unsigned char* src, size_t size, int op, const vx_jpeg_limits* limits,
                   const vx_jpeg_callbacks* cb, vx_jpeg_buffer* out, vx_jpeg_error* err);

#ifdef __cplusplus
}
#endif
