/* The C frame around libpng. setjmp sits in run_*; libpng's error callback longjmps back there. */
#include "platform/codecs/detail/png_frame.h"

#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* State of one decode or encode, handed to libpng as both its error pointer and its I/O pointer.
   Whatever has to be released after an error (png, info, rows) is kept here and not in a worker's
   locals, because fail() jumps out of the worker and its locals are gone by then. */
typedef struct vx_pctx {
    jmp_buf jmp;
    int status;
    vx_png_error* err;
    png_structp png;
    png_infop info;
    int writing;
    /* reading */
    const unsigned char* data;
    /* pos never passes size, since on_read checks before it advances, so size - pos cannot wrap. */
    size_t size, pos;
    const vx_png_decode_params* dparams;
    vx_png_info* out_info;
    png_bytep* rows;
    int rows_started; /* set once a row was handed out (a later error leaves a partial picture) */
    /* writing */
    const vx_png_encode_params* eparams;
    vx_png_buffer* out;
    const vx_png_callbacks* cb;
} vx_pctx;

/* Never returns: it stores the status and a copy of the message, cut to fit the buffer, then jumps
   to the setjmp in run_decode or run_encode. One of those two must therefore still be on the
   stack. Going through "%s" keeps percent signs in a message from being taken as formats. */
static void fail(vx_pctx* c, int status, const char* message) {
    c->status = status;
    if (c->err) snprintf(c->err->message, sizeof c->err->message, "%s", message);
    longjmp(c->jmp, 1);
}

/* libpng requires that this callback does not return. Once a row of a non-interlaced picture is
   out, an error gives VX_PNG_PARTIAL and rows_done tells how many rows can be used. Encoding never
   sets rows_started, so libpng errors there end as VX_PNG_ERROR. */
static void on_error(png_structp png, png_const_charp message) {
    vx_pctx* c = (vx_pctx*)png_get_error_ptr(png);
    fail(c, c->rows_started ? VX_PNG_PARTIAL : VX_PNG_ERROR, message ? message : "PNG error");
}

static void on_warning(png_structp png, png_const_charp message) {
    (void)png;
    (void)message;
}

static void on_read(png_structp png, png_bytep out, size_t n) {
    vx_pctx* c = (vx_pctx*)png_get_io_ptr(png);
    /* png_error does not return, so the copy below runs only when all n bytes are there. A file
       cut off in the middle of its rows ends here and can still yield a partial picture. */
    if (n > c->size - c->pos) png_error(png, "Unexpected end of PNG data");
    memcpy(out, c->data + c->pos, n);
    c->pos += n;
}

static void on_write(png_structp png, png_bytep data, size_t n) {
    vx_pctx* c = (vx_pctx*)png_get_io_ptr(png);
    vx_png_buffer* b = c->out;
    if (n > b->capacity - b->size) {
        size_t cap = b->capacity ? b->capacity : 65536;
        unsigned char* p;
        /* Doubling keeps the number of reallocations low. With capacity 65536, size 60000 and n
           10000, only 5536 bytes are free, so cap becomes 131072. The test before each doubling
           stops cap from wrapping. */
        while (cap - b->size < n) {
            if (cap > ((size_t)-1) / 2) png_error(png, "PNG output too large");
            cap *= 2;
        }
        p = (unsigned char*)realloc(b->data, cap);
        if (!p) png_error(png, "Insufficient memory");
        /* Stored only after realloc succeeded; on failure b->data still owns the old block, which
           vx_png_encode then frees. */
        b->data = p;
        b->capacity = cap;
    }
    memcpy(b->data + b->size, data, n);
    b->size += n;
}

static void on_flush(png_structp png) { (void)png; }

/* Reads the header, chooses one layout and the libpng transforms that lead to it, asks the begin
   callback for the target memory and lets libpng write the rows straight into it. It ends after
   the last row without png_read_end, so damage in chunks behind the picture does not fail the
   decode. */
static void decode_worker(vx_pctx* c) {
    png_uint_32 w, h, y;
    int depth, type, interlace, layout, row_bits = 0, passes, pass;
    png_colorp plte = NULL;
    int nplte = 0;
    unsigned char* base;
    ptrdiff_t stride = 0;
    vx_png_info* info = c->out_info;

    if (c->size < 8 || png_sig_cmp(c->data, 0, 8) != 0) fail(c, VX_PNG_ERROR, "Not a PNG file");
    c->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, c, on_error, on_warning);
    if (!c->png) fail(c, VX_PNG_ERROR, "Insufficient memory");
    c->info = png_create_info_struct(c->png);
    if (!c->info) fail(c, VX_PNG_ERROR, "Insufficient memory");
    png_set_read_fn(c->png, c, on_read);
    /* Chunks with a wrong checksum are used instead of ending the decode; the warning for critical
       ones is dropped by on_warning. */
    png_set_crc_action(c->png, PNG_CRC_WARN_USE, PNG_CRC_QUIET_USE);
    /* Lifts libpng's own default limits on width and height; max_pixels below is the limit that
       counts, and 0 there turns it off. */
    png_set_user_limits(c->png, 0x7fffffffu, 0x7fffffffu);
    png_read_info(c->png, c->info);
    png_get_IHDR(c->png, c->info, &w, &h, &depth, &type, &interlace, NULL, NULL);
    if (c->dparams->max_pixels && (uint64_t)w * (uint64_t)h > c->dparams->max_pixels)
        fail(c, VX_PNG_ERROR, "The PNG picture is larger than the picture limit");

    memset(info, 0, sizeof *info);
    info->width = w;
    info->height = h;
    info->bit_depth = depth;
    info->color_type = type;
    info->interlaced = interlace != PNG_INTERLACE_NONE;
    if (png_get_valid(c->png, c->info, PNG_INFO_pHYs)) {
        png_uint_32 px, py;
        int unit;
        png_get_pHYs(c->png, c->info, &px, &py, &unit);
        info->has_phys = 1;
        info->phys_unit_metre = unit == PNG_RESOLUTION_METER;
        info->phys_x = px;
        info->phys_y = py;
    }

    if (depth == 16) png_set_scale_16(c->png);
    switch (type) {
        case PNG_COLOR_TYPE_PALETTE:
            if (!png_get_PLTE(c->png, c->info, &plte, &nplte)) fail(c, VX_PNG_ERROR, "PNG palette missing");
            layout = depth == 1 ? VX_PNG_BW : (depth <= 4 ? VX_PNG_COLOR16 : VX_PNG_COLOR256);
            /* Samples below 8 bits are not expanded: a 2-bit palette file reports VX_PNG_COLOR16
               with row_bits 2, so a reader of the rows must go by row_bits and not by the layout. */
            row_bits = depth;
            break;
        case PNG_COLOR_TYPE_GRAY:
            layout = depth == 1 ? VX_PNG_BW : (depth <= 4 ? VX_PNG_GRAY16 : VX_PNG_GRAY256);
            row_bits = depth > 8 ? 8 : depth;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            png_set_strip_alpha(c->png);
            layout = VX_PNG_GRAY256;
            row_bits = 8;
            break;
        case PNG_COLOR_TYPE_RGB:
            png_set_bgr(c->png);
            layout = VX_PNG_BGR;
            row_bits = 24;
            break;
        default: /* RGBA */
            png_set_bgr(c->png);
            if (c->dparams->keep_alpha) {
                layout = VX_PNG_BGRA;
                row_bits = 32;
            } else {
                png_set_strip_alpha(c->png);
                layout = VX_PNG_BGR;
                row_bits = 24;
            }
            break;
    }
    passes = png_set_interlace_handling(c->png);
    /* Every transform has to be requested before this call, which makes png_get_rowbytes report
       the size of the transformed rows. */
    png_read_update_info(c->png, c->info);
    info->layout = layout;
    info->row_bits = row_bits;
    /* plte points into memory owned by the info struct, which is destroyed before vx_png_decode
       returns, hence the copy. */
    if (plte) {
        int i;
        info->palette_count = nplte > 256 ? 256 : nplte;
        for (i = 0; i < info->palette_count; ++i) {
            info->palette[i][0] = plte[i].red;
            info->palette[i][1] = plte[i].green;
            info->palette[i][2] = plte[i].blue;
        }
    }
    /* Guards the caller's rows against a transform set that yields more than row_bits says. For 10
       pixels of 4 bits the bound is (40 + 7) / 8 = 5 bytes. */
    if ((uint64_t)png_get_rowbytes(c->png, c->info) > ((uint64_t)w * (uint64_t)row_bits + 7) / 8)
        fail(c, VX_PNG_ERROR, "Unexpected PNG row size");

    /* info is complete here except for rows_done, so the callback can size its memory from it.
       stride is signed and may be negative for bottom-up pictures, with base then being the top
       row. */
    base = c->cb->begin(c->cb->ctx, info, &stride);
    if (!base) fail(c, VX_PNG_CALLBACK_ABORT, "");
    /* Interlaced rows are refined over several passes and are complete only at the end.
       rows_started stays 0 here, so an error gives VX_PNG_ERROR and not a partial picture. */
    if (passes > 1) {
        c->rows = (png_bytep*)malloc(sizeof(png_bytep) * (size_t)h);
        if (!c->rows) fail(c, VX_PNG_ERROR, "Insufficient memory");
        for (y = 0; y < h; ++y) c->rows[y] = base + (ptrdiff_t)y * stride;
        png_read_image(c->png, c->rows);
        info->rows_done = h;
        return;
    }
    for (pass = 0; pass < passes; ++pass) {
        for (y = 0; y < h; ++y) {
            png_read_row(c->png, base + (ptrdiff_t)y * stride, NULL);
            c->rows_started = 1;
            info->rows_done = y + 1;
        }
    }
}

/* Kept apart from the worker so that no local changes between setjmp and longjmp; c itself is
   never modified, so it is still valid after the jump. */
static int run_decode(vx_pctx* c) {
    if (setjmp(c->jmp)) return c->status;
    decode_worker(c);
    return VX_PNG_OK;
}

int vx_png_decode(const unsigned char* data, size_t size, const vx_png_decode_params* params,
                  const vx_png_callbacks* cb, vx_png_info* info, vx_png_error* err) {
    vx_pctx* c = (vx_pctx*)calloc(1, sizeof(vx_pctx));
    int status;
    if (!c) {
        snprintf(err->message, sizeof err->message, "Insufficient memory");
        return VX_PNG_ERROR;
    }
    c->err = err;
    c->data = data;
    c->size = size;
    c->dparams = params;
    c->out_info = info;
    c->cb = cb;
    memset(info, 0, sizeof *info);
    status = run_decode(c);
    /* Runs after success and failure alike; png or info may still be null if creating them failed.
       c goes last because libpng holds pointers to it. */
    if (c->png) png_destroy_read_struct(&c->png, c->info ? &c->info : NULL, NULL);
    free(c->rows);
    free(c);
    return status;
}

static void encode_worker(vx_pctx* c) {
    const vx_png_encode_params* p = c->eparams;
    int passes, pass;
    png_uint_32 y;
    c->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, c, on_error, on_warning);
    if (!c->png) fail(c, VX_PNG_ERROR, "Insufficient memory");
    c->info = png_create_info_struct(c->png);
    if (!c->info) fail(c, VX_PNG_ERROR, "Insufficient memory");
    png_set_write_fn(c->png, c, on_write, on_flush);
    png_set_compression_level(c->png, p->compression_level);
    png_set_IHDR(c->png, c->info, p->width, p->height, p->bit_depth, p->color_type,
                 p->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (p->color_type == PNG_COLOR_TYPE_PALETTE) {
        png_color plte[256];
        int i, n = p->palette_count > 256 ? 256 : p->palette_count;
        for (i = 0; i < n; ++i) {
            plte[i].red = p->palette[i][0];
            plte[i].green = p->palette[i][1];
            plte[i].blue = p->palette[i][2];
        }
        png_set_PLTE(c->png, c->info, plte, n);
    }
    if (p->write_phys) png_set_pHYs(c->png, c->info, p->phys_x, p->phys_y, PNG_RESOLUTION_METER);
    png_write_info(c->png, c->info);
    /* Row transforms are set after png_write_info and before the first row; they change how the
       caller's rows are read, not the header already written. */
    if (p->bgr) png_set_bgr(c->png);
    if (p->strip_filler) png_set_filler(c->png, 0, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(c->png);
    /* Interlacing makes several passes, and each asks for all rows from the top again, so the row
       callback must be able to deliver a row repeatedly. */
    for (pass = 0; pass < passes; ++pass) {
        for (y = 0; y < p->height; ++y) {
            const unsigned char* row = c->cb->row(c->cb->ctx, (int)y);
            if (!row) fail(c, VX_PNG_CALLBACK_ABORT, "");
            png_write_row(c->png, (png_const_bytep)row);
        }
    }
    png_write_end(c->png, c->info);
}

static int run_encode(vx_pctx* c) {
    if (setjmp(c->jmp)) return c->status;
    encode_worker(c);
    return VX_PNG_OK;
}

int vx_png_encode(const vx_png_encode_params* params, const vx_png_callbacks* cb, vx_png_buffer* out,
                  vx_png_error* err) {
    vx_pctx* c = (vx_pctx*)calloc(1, sizeof(vx_pctx));
    int status;
    if (!c) {
        snprintf(err->message, sizeof err->message, "Insufficient memory");
        return VX_PNG_ERROR;
    }
    out->data = NULL;
    out->size = out->capacity = 0;
    c->err = err;
    c->writing = 1;
    c->eparams = params;
    c->out = out;
    c->cb = cb;
    status = run_encode(c);
    if (c->png) png_destroy_write_struct(&c->png, c->info ? &c->info : NULL);
    free(c);
    /* A failed encode leaves no half-written file behind: the buffer is freed and reset. */
    if (status != VX_PNG_OK) {
        free(out->data);
        out->data = NULL;
        out->size = out->capacity = 0;
    }
    return status;
}

void vx_png_free(void* p) { free(p); }
