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

/* Status of an entry point: 0 success, a positive value is the library's message number, negative values are
 * our own refusals. */
enum {
    VX_JPEG_OK = 0,
    VX_JPEG_CANCELLED = -1,      /* the progress callback asked to stop */
    VX_JPEG_TOO_LARGE = -2,      /* the frame exceeds VX_JPEG_MAX_PIXELS */
    VX_JPEG_TOO_MANY_SCANS = -3, /* more than VX_JPEG_MAX_SCANS scans */
    VX_JPEG_NOTHING_LEFT = -4    /* trimming the partial edge blocks would leave no picture */
};

/* 16384 x 16384: the coefficient buffers of a progressive frame or a lossless transformation stay a few GiB
 * at most, whatever a damaged header claims. */
#define VX_JPEG_MAX_PIXELS (1ull << 28)
/* Real files have a dozen scans; a stream of thousands of empty scans only burns time. */
#define VX_JPEG_MAX_SCANS 1000

/* What the library tells about its progress, as handed to the callback. */
typedef struct vx_jpeg_pass {
    long pass_counter;
    long pass_limit;
    int completed_passes;
    int total_passes;
    int decoding;             /* 1 for a decompressor */
    unsigned output_scanline; /* decoding only */
    unsigned output_width;
    unsigned output_height;
} vx_jpeg_pass;

/* Returns non-zero to cancel. Must not throw: it is called from inside libjpeg. */
typedef int (*vx_jpeg_progress_fn)(void* ctx, const vx_jpeg_pass* pass);

typedef struct vx_jpeg_guard {
    struct jpeg_error_mgr err; /* first: the library's err pointer is also a pointer to the guard */
    struct jpeg_progress_mgr progress;
    jmp_buf jump;
    int status;
    vx_jpeg_progress_fn fn;
    void* ctx;
} vx_jpeg_guard;

/* Bytes written by an encoder; data is malloc'd and belongs to the caller (free it on every path). */
typedef struct vx_jpeg_buffer {
    unsigned char* data;
    size_t size;
} vx_jpeg_buffer;

/* Sets up the error manager; point cinfo->err at &g->err before jpeg_create_*. */
void vx_jpeg_guard_init(vx_jpeg_guard* g, vx_jpeg_progress_fn fn, void* ctx);
/* Installs the progress hook (and the scan cap) on a created object. */
void vx_jpeg_guard_attach(vx_jpeg_guard* g, j_common_ptr cinfo);
/* Leaves through the guard's jump with our own status. */
void vx_jpeg_fail(j_common_ptr cinfo, int status);
/* Refuses a frame above VX_JPEG_MAX_PIXELS; call after jpeg_read_header. */
void vx_jpeg_check_frame(j_decompress_ptr cinfo);
/* An encoder destination that grows a malloc'd buffer. */
void vx_jpeg_buffer_dest(j_compress_ptr cinfo, vx_jpeg_buffer* out);

#ifdef __cplusplus
}
#endif
