/* The error frame that every libjpeg object of the program runs in: the codec's decoder and encoder
   (jpeg_frame.c) and the image library's lossless transformation. libjpeg reports an error by calling a
   function that must not return; the guard's longjmps back to the setjmp of the C entry point that owns
   the object, which releases what it made and returns a status. The guard's progress hook enforces the scan
   cap and lets a callback cancel the same way. C only: no C++ frame lies between the setjmp and a longjmp. */
#pragma once
#include <setjmp.h>
#include <stddef.h>
#include <stdio.h> /* jpeglib.h needs FILE and size_t first */
/* clang-format off */
#include <jpeglib.h>
/* clang-format on */

#include "platform/codecs/detail/jpeg_frame.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vx_jpeg_guard {
    struct jpeg_error_mgr pub; /* first: a libjpeg object's err pointer is also a pointer to the guard */
    struct jpeg_progress_mgr progress;
    jmp_buf jump;
    int status;                    /* VX_JPEG_* */
    vx_jpeg_error* out;            /* code and message of a failure; may be NULL */
    const vx_jpeg_limits* limits;  /* may be NULL */
    const vx_jpeg_callbacks* cb;   /* its progress member is called; may be NULL */
    int premature_end;             /* the data ended before the end of image */
} vx_jpeg_guard;

/* Sets up the error manager; point cinfo->err at &g->pub before jpeg_create_*. */
void vx_jpeg_guard_init(vx_jpeg_guard* g, vx_jpeg_error* out, const vx_jpeg_limits* limits,
                        const vx_jpeg_callbacks* cb);
/* On a created object: the progress hook (scan cap, callback) and the memory cap. */
void vx_jpeg_guard_attach(vx_jpeg_guard* g, j_common_ptr cinfo);
/* Leaves through the guard's jump with a status, a code and a message. */
void vx_jpeg_fail(j_common_ptr cinfo, int status, int code, const char* message);
/* Refuses a frame above the pixel cap; call after jpeg_read_header. */
void vx_jpeg_check_frame(j_decompress_ptr cinfo);
/* An encoder destination over a growing malloc'd buffer that out holds at all times: free out->data on
   every path (vx_jpeg_free). */
void vx_jpeg_buffer_dest(j_compress_ptr cinfo, vx_jpeg_buffer* out);

#ifdef __cplusplus
}
#endif
