#pragma once
/* The C side of every libjpeg call of the JPEG picture class. libjpeg reports errors by calling a function
 * that must not return; here it longjmps back to the entry point, which releases what it made and returns a
 * status. C++ turns the status into an exception, so nothing ever unwinds through libjpeg's frames. A cancel
 * from the progress callback takes the same road. */
#include <setjmp.h>
#include <stddef.h>
#include <stdio.h> /* jpeglib.h needs FILE and size_t first */
/* clang-format off */
#include <jpeglib.h>
/* clang-format on */

#ifdef __cplusplus
extern "C" {
#endif

/* Status of an entry point: 0 success, a positive value is the library's message number (our caps use the
 * nearest one, as the codec module does), negative values are our own. */
enum {
    VX_JX_OK = 0,
    VX_JX_CANCELLED = -1,   /* the progress callback asked to stop */
    VX_JX_NOTHING_LEFT = -2 /* trimming the partial edge blocks would leave no picture */
};

/* Caps on what a header may claim: frame pixels, scans, and the memory of the coefficient buffers. */
typedef struct vx_jx_limits {
    unsigned long long max_pixels;
    long max_scans;
    unsigned long long max_memory;
} vx_jx_limits;

/* What the library tells about its progress, as handed to the callback. */
typedef struct vx_jx_pass {
    long pass_counter;
    long pass_limit;
    int completed_passes;
    int total_passes;
    int decoding;             /* 1 for a decompressor */
    unsigned output_scanline; /* decoding only */
    unsigned output_width;
    unsigned output_height;
} vx_jx_pass;

/* Returns non-zero to cancel. Must not throw: it is called from inside libjpeg. */
typedef int (*vx_jx_progress_fn)(void* ctx, const vx_jx_pass* pass);

typedef struct vx_jx_guard {
    struct jpeg_error_mgr err; /* first: the library's err pointer is also a pointer to the guard */
    struct jpeg_progress_mgr progress;
    jmp_buf jump;
    int status;
    vx_jx_progress_fn fn;
    void* ctx;
    const vx_jx_limits* limits;
} vx_jx_guard;

/* Bytes written by an encoder; data is malloc'd and belongs to the caller (free it on every path). */
typedef struct vx_jx_buffer {
    unsigned char* data;
    size_t size;
} vx_jx_buffer;

/* Sets up the error manager; point cinfo->err at &g->err before jpeg_create_*. */
void vx_jx_guard_init(vx_jx_guard* g, const vx_jx_limits* limits, vx_jx_progress_fn fn, void* ctx);
/* Installs the progress hook (which checks the scan cap) and the memory cap on a created object. */
void vx_jx_guard_attach(vx_jx_guard* g, j_common_ptr cinfo);
/* Leaves through the guard's jump with our own status. */
void vx_jx_fail(j_common_ptr cinfo, int status);
/* Refuses a frame above the pixel cap; call after jpeg_read_header. */
void vx_jx_check_frame(j_decompress_ptr cinfo);
/* An encoder destination that grows a malloc'd buffer. */
void vx_jx_buffer_dest(j_compress_ptr cinfo, vx_jx_buffer* out);

#ifdef __cplusplus
}
#endif
