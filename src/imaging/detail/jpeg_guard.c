/*
 * Lets C++ code run libjpeg with errors, limits and cancellation all ending in a longjmp to the
 * caller. The guard holds the error and progress managers, and its callbacks record a status
 * before jumping. A separate destination manager collects compressed output in a growing buffer
 * that the caller owns.
 */
#include "imaging/detail/jpeg_guard.h"

#include <jerror.h>
#include <stdlib.h>
#include <string.h>

/* libjpeg requires that error_exit does not return. The cast relies on err being the guard's first
   member, and the caller must have called setjmp on jump in a function that is still active. A
   status already set is kept. */
static void guard_error_exit(j_common_ptr cinfo) {
    vx_jpeg_guard* g = (vx_jpeg_guard*)cinfo->err;
    if (g->status == VX_JPEG_OK) g->status = cinfo->err->msg_code > 0 ? cinfo->err->msg_code : JMSG_LASTMSGCODE;
    longjmp(g->jump, 1);
}

/* Warnings and trace messages are dropped: damaged data decodes as far as it goes. */
static void guard_emit_message(j_common_ptr cinfo, int level) {
    (void)cinfo;
    (void)level;
}

static void guard_output_message(j_common_ptr cinfo) {
    (void)cinfo;
}

/* Does not return, so code after a call runs only when the check passed. */
void vx_jpeg_fail(j_common_ptr cinfo, int status) {
    vx_jpeg_guard* g = (vx_jpeg_guard*)cinfo->err;
    g->status = status;
    longjmp(g->jump, 1);
}

static void guard_progress(j_common_ptr cinfo) {
    vx_jpeg_guard* g = (vx_jpeg_guard*)cinfo->err;
    vx_jpeg_pass pass;
    memset(&pass, 0, sizeof pass);
    if (cinfo->is_decompressor) {
        j_decompress_ptr d = (j_decompress_ptr)cinfo;
        /* Checked before the callback test, so the scan limit holds even when no callback is
           given. */
        if (d->input_scan_number > VX_JPEG_MAX_SCANS) vx_jpeg_fail(cinfo, VX_JPEG_TOO_MANY_SCANS);
        pass.decoding = 1;
        pass.output_scanline = d->output_scanline;
        pass.output_width = d->output_width;
        pass.output_height = d->output_height;
    }
    if (!g->fn) return;
    pass.pass_counter = cinfo->progress->pass_counter;
    pass.pass_limit = cinfo->progress->pass_limit;
    pass.completed_passes = cinfo->progress->completed_passes;
    pass.total_passes = cinfo->progress->total_passes;
    if (g->fn(g->ctx, &pass)) vx_jpeg_fail(cinfo, VX_JPEG_CANCELLED);
}

/* Clears the whole guard, jump included, so setjmp has to come after this call. */
void vx_jpeg_guard_init(vx_jpeg_guard* g, vx_jpeg_progress_fn fn, void* ctx) {
    memset(g, 0, sizeof *g);
    jpeg_std_error(&g->err);
    g->err.error_exit = guard_error_exit;
    g->err.emit_message = guard_emit_message;
    g->err.output_message = guard_output_message;
    g->progress.progress_monitor = guard_progress;
    g->fn = fn;
    g->ctx = ctx;
}

/* Separate from the init because libjpeg's create calls zero the object apart from err; attach
   after creating it. */
void vx_jpeg_guard_attach(vx_jpeg_guard* g, j_common_ptr cinfo) {
    cinfo->progress = &g->progress;
}

void vx_jpeg_check_frame(j_decompress_ptr cinfo) {
    /* Needs the dimensions from the header. The cast widens the product to at least 64 bits before
       it can overflow. */
    if ((unsigned long long)cinfo->image_width * cinfo->image_height > VX_JPEG_MAX_PIXELS)
        vx_jpeg_fail((j_common_ptr)cinfo, VX_JPEG_TOO_LARGE);
}

/* Destination manager over a growing malloc'd buffer. The buffer pointer lives in the caller's
 * vx_jpeg_buffer at all times, so an error anywhere leaves nothing the caller cannot free. */
typedef struct buffer_dest {
    struct jpeg_destination_mgr pub;
    vx_jpeg_buffer* out;
    size_t capacity;
} buffer_dest;

static void grow(j_compress_ptr cinfo, buffer_dest* dest, size_t used) {
    size_t capacity = dest->capacity ? dest->capacity * 2 : 65536;
    unsigned char* data;
    /* Doubling that wraps round gives a smaller number and is treated as out of memory. */
    if (capacity < dest->capacity) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    /* A failed realloc leaves the old block valid and still held in out->data, so the caller can
       free it. */
    data = (unsigned char*)realloc(dest->out->data, capacity);
    if (!data) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    dest->out->data = data;
    dest->capacity = capacity;
    dest->pub.next_output_byte = data + used;
    dest->pub.free_in_buffer = capacity - used;
}

static void dest_init(j_compress_ptr cinfo) {
    buffer_dest* dest = (buffer_dest*)cinfo->dest;
    dest->out->size = 0;
    grow(cinfo, dest, 0);
}

static boolean dest_empty(j_compress_ptr cinfo) {
    buffer_dest* dest = (buffer_dest*)cinfo->dest;
    /* libjpeg calls this when the buffer is full, so the whole capacity counts as used: 65536
       bytes grow to 131072, and writing resumes at offset 65536. */
    grow(cinfo, dest, dest->capacity);
    return TRUE;
}

static void dest_term(j_compress_ptr cinfo) {
    buffer_dest* dest = (buffer_dest*)cinfo->dest;
    /* The size is set on completion; after a failed run it is still the 0 from dest_init. */
    dest->out->size = dest->capacity - dest->pub.free_in_buffer;
}

void vx_jpeg_buffer_dest(j_compress_ptr cinfo, vx_jpeg_buffer* out) {
    /* The permanent pool keeps the manager until the compressor is destroyed; out must stay valid
       while compression runs. */
    buffer_dest* dest =
        (buffer_dest*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, sizeof(buffer_dest));
    memset(dest, 0, sizeof *dest);
    dest->pub.init_destination = dest_init;
    dest->pub.empty_output_buffer = dest_empty;
    dest->pub.term_destination = dest_term;
    dest->out = out;
    cinfo->dest = &dest->pub;
}
