#pragma once
/* Lossless JPEG transformations on the DCT coefficients (C frame; see jpeg_guard.h for the error road). */
#include "imaging/detail/jpeg_guard.h"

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

/* Transforms the JPEG file src into out (malloc'd, the caller frees out->data whatever the result). Partial
 * edge blocks that would have to move are dropped; every APPn and COM segment is copied byte for byte.
 * Returns a status of jpeg_guard.h. */
int vx_jpeg_lossless(const unsigned char* src, size_t size, int op, vx_jpeg_progress_fn fn, void* ctx,
                     vx_jpeg_buffer* out);

#ifdef __cplusplus
}
#endif
