/* The C frame around libjpeg: the guard of jpeg_frame_guard.h, and the codec's decoder and encoder. setjmp
   sits in the small run_* functions; the workers they call and the library are the only frames a longjmp
   crosses. State that must survive a longjmp lives in the context structs owned by the callers of run_*. */
#include "platform/codecs/detail/jpeg_frame_guard.h"

#include <stdlib.h>
#include <string.h>

#include <jerror.h>

/* ---- the guard ---- */

static void guard_error_exit(j_common_ptr cinfo) {
    /* libjpeg requires that error_exit does not return. The text sits in this frame, so
       vx_jpeg_fail has to copy it before it jumps. */
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    vx_jpeg_fail(cinfo, VX_JPEG_ERROR, cinfo->err->msg_code, text);
}

/* Warnings and trace messages are ignored: damaged data is decoded as far as it goes. Running out of data
   before the end of image is remembered, for callers that must tell a whole stream from a cut one. */
static void guard_emit_message(j_common_ptr cinfo, int level) {
    /* A negative level marks a warning. The cast relies on pub being the first member of
       vx_jpeg_guard, as do the other casts from cinfo->err here. */
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) ((vx_jpeg_guard*)cinfo->err)->premature_end = 1;
}

static void guard_output_message(j_common_ptr cinfo) { (void)cinfo; }

/* Does not return: it stores the status and message and jumps to the setjmp in run_decode or
   run_encode, which must still be active. Callers therefore need no return after it, and whatever
   they hold has to be reachable from the context struct or a libjpeg pool. Long messages are cut
   to the size of the buffer. */
void vx_jpeg_fail(j_common_ptr cinfo, int status, int code, const char* message) {
    vx_jpeg_guard* g = (vx_jpeg_guard*)cinfo->err;
    g->status = status;
    if (g->out) {
        g->out->code = code;
        snprintf(g->out->message, sizeof g->out->message, "%s", message);
    }
    longjmp(g->jump, 1);
}

/* libjpeg calls this repeatedly while it works, which makes it the place to stop a long run,
   either at the scan limit or because the callback returned nonzero. */
static void guard_progress(j_common_ptr cinfo) {
    vx_jpeg_guard* g = (vx_jpeg_guard*)cinfo->err;
    vx_jpeg_progress info;
    /* When encoding, the fields about decoding and output keep this zero. */
    memset(&info, 0, sizeof info);
    info.pass_counter = g->progress.pass_counter;
    info.pass_limit = g->progress.pass_limit;
    info.completed_passes = g->progress.completed_passes;
    info.total_passes = g->progress.total_passes;
    if (cinfo->is_decompressor) {
        j_decompress_ptr d = (j_decompress_ptr)cinfo;
        /* Progressive streams with absurd scan counts take unbounded time on tiny inputs. */
        if (g->limits && g->limits->max_scans > 0 && d->input_scan_number > g->limits->max_scans)
            vx_jpeg_fail(cinfo, VX_JPEG_ERROR, JERR_NOTIMPL, "Too many scans in the JPEG stream");
        info.decoding = 1;
        info.output_scanline = (int)d->output_scanline;
        info.output_width = (int)d->output_width;
        info.output_height = (int)d->output_height;
    }
    if (g->cb && g->cb->progress && g->cb->progress(g->cb->ctx, &info) != 0)
        vx_jpeg_fail(cinfo, VX_JPEG_CALLBACK_ABORT, 0, "");
}

void vx_jpeg_guard_init(vx_jpeg_guard* g, vx_jpeg_error* out, const vx_jpeg_limits* limits,
                        const vx_jpeg_callbacks* cb) {
    /* The order counts: jpeg_std_error fills the whole table with the library's defaults, and the
       handlers after it replace three of them. This has to happen before the jpeg_create call,
       which already reports errors through the table. */
    memset(g, 0, sizeof *g);
    jpeg_std_error(&g->pub);
    g->pub.error_exit = guard_error_exit;
    g->pub.emit_message = guard_emit_message;
    g->pub.output_message = guard_output_message;
    g->progress.progress_monitor = guard_progress;
    g->status = VX_JPEG_OK;
    g->out = out;
    g->limits = limits;
    g->cb = cb;
}

/* Belongs after the jpeg_create call, which clears the struct except for its error manager and
   client data and sets up the memory manager used here. */
void vx_jpeg_guard_attach(vx_jpeg_guard* g, j_common_ptr cinfo) {
    cinfo->progress = &g->progress;
    /* A limit of 0, or no limits at all, keeps the library's own setting. */
    if (g->limits && g->limits->max_memory) cinfo->mem->max_memory_to_use = (long)g->limits->max_memory;
}

/* Needs the size from jpeg_read_header, and runs before jpeg_start_decompress so that a huge frame
   is turned down before its working buffers are allocated. A max_pixels of 0 means no limit. */
void vx_jpeg_check_frame(j_decompress_ptr cinfo) {
    const vx_jpeg_guard* g = (const vx_jpeg_guard*)cinfo->err;
    if (g->limits && g->limits->max_pixels &&
        (uint64_t)cinfo->image_width * (uint64_t)cinfo->image_height > g->limits->max_pixels)
        vx_jpeg_fail((j_common_ptr)cinfo, VX_JPEG_ERROR, JERR_IMAGE_TOO_BIG,
                     "The JPEG frame is larger than the picture limit");
}

/* ---- decoding ---- */

typedef struct vx_dctx {
    struct jpeg_decompress_struct cinfo;
    vx_jpeg_guard guard;
    /* Set once jpeg_create_decompress has returned; tells decode_common whether there is something
       to destroy. */
    int created;
    const unsigned char* data;
    size_t size;
    const vx_jpeg_decode_params* params; /* NULL: header only */
    const vx_jpeg_callbacks* cb;
    vx_jpeg_header* header;
} vx_dctx;

/* Runs straight after jpeg_read_header, while out_color_space is still the library's own choice
   for the stream; decode_worker changes it later. */
static void fill_header(j_decompress_ptr d, vx_jpeg_header* h) {
    int i;
    memset(h, 0, sizeof *h);
    h->width = (int)d->image_width;
    h->height = (int)d->image_height;
    h->components = d->num_components;
    h->color_space = (int)d->jpeg_color_space;
    h->out_color_space_cmyk = d->out_color_space == JCS_CMYK;
    /* True for several scans of either kind, so a sequential file that stores its components in
       separate scans counts too. */
    h->progressive = jpeg_has_multiple_scans(d) ? 1 : 0;
    h->saw_jfif = d->saw_JFIF_marker;
    h->density_unit = d->density_unit;
    h->x_density = d->X_density;
    h->y_density = d->Y_density;
    h->saw_adobe = d->saw_Adobe_marker;
    h->adobe_transform = d->Adobe_transform;
    /* comp has room for four components; further ones are counted in components but not described. */
    for (i = 0; i < d->num_components && i < 4; ++i) {
        h->comp[i].id = d->comp_info[i].component_id;
        h->comp[i].h_samp = d->comp_info[i].h_samp_factor;
        h->comp[i].v_samp = d->comp_info[i].v_samp_factor;
        h->comp[i].quant_table = d->comp_info[i].quant_tbl_no;
    }
}

/* Adobe CMYK is stored inverted: channel = max(ink + K - 255, 0) with the stored values. */
static void cmyk_to_bgr(const unsigned char* s, unsigned char* d, unsigned n, int keep_k) {
    unsigned i;
    for (i = 0; i < n; ++i, s += 4) {
        /* All four values are read before the first write, which lets source and destination be
           the same buffer when keep_k is set, four bytes in and four out. Stored values 200 with K
           100 give 45, and 100 with K 100 gives -55, clamped to 0. */
        const int c = s[0], m = s[1], y = s[2], k = s[3];
        const int r = c + k - 255, g = m + k - 255, b = y + k - 255;
        d[0] = (unsigned char)(b > 0 ? b : 0);
        d[1] = (unsigned char)(g > 0 ? g : 0);
        d[2] = (unsigned char)(r > 0 ? r : 0);
        if (keep_k) {
            d[3] = (unsigned char)k;
            d += 4;
        } else {
            d += 3;
        }
    }
}

static void refuse_conversion(j_decompress_ptr d) {
    vx_jpeg_fail((j_common_ptr)d, VX_JPEG_ERROR, JERR_CONVERSION_NOTIMPL, "Unsupported color conversion request");
}

/* Runs the whole decode in the order libjpeg demands: create, source, header, settings, start,
   rows, finish. An error at whatever step leaves through vx_jpeg_fail, so nothing is cleaned up
   here; the pools go with jpeg_destroy_decompress in decode_common. */
static void decode_worker(vx_dctx* c) {
    j_decompress_ptr d = &c->cinfo;
    const vx_jpeg_decode_params* p = c->params;
    vx_jpeg_output out;
    unsigned char* base;
    ptrdiff_t stride = 0;
    JSAMPARRAY tmp = NULL;
    int cmyk, convert_cmyk = 0;

    jpeg_create_decompress(d);
    c->created = 1;
    vx_jpeg_guard_attach(&c->guard, (j_common_ptr)d);
    jpeg_mem_src(d, c->data, (unsigned long)c->size);
    jpeg_read_header(d, TRUE);
    fill_header(d, c->header);
    vx_jpeg_check_frame(d);
    /* The header-only call ends here, before the callbacks are needed, so they may be NULL for it. */
    if (!p) return;

    cmyk = d->jpeg_color_space == JCS_CMYK || d->jpeg_color_space == JCS_YCCK;
    /* jpeg_read_header resets the decoding parameters to defaults, and jpeg_start_decompress acts
       on them, so they have to be set between the two. */
    d->scale_num = (unsigned)p->scale_num;
    d->scale_denom = (unsigned)p->scale_denom;
    d->do_block_smoothing = p->block_smoothing ? TRUE : FALSE;
    d->do_fancy_upsampling = p->fancy_upsampling ? TRUE : FALSE;
    d->dct_method = (J_DCT_METHOD)p->dct_method;
    switch (p->output) {
        case VX_JOUT_BGR:
            /* libjpeg does not convert CMYK to RGB. It is asked for CMYK, which it can also
               produce from YCCK, and cmyk_to_bgr does the rest row by row. */
            if (cmyk) {
                d->out_color_space = JCS_CMYK;
                convert_cmyk = 1;
            } else {
                d->out_color_space = JCS_EXT_BGR;
            }
            break;
        case VX_JOUT_GRAY:
            /* refuse_conversion jumps away, so the lines after it run for supported colour spaces
               only. */
            if (cmyk) refuse_conversion(d);
            d->out_color_space = JCS_GRAYSCALE;
            break;
        case VX_JOUT_BGRK:
            if (!cmyk) refuse_conversion(d);
            d->out_color_space = JCS_CMYK;
            break;
        default: /* indexed */
            if (cmyk) refuse_conversion(d);
            d->quantize_colors = TRUE;
            d->dither_mode = p->dither ? JDITHER_FS : JDITHER_NONE;
            if (p->colormap && p->colormap_count > 0) {
                int i, n = p->colormap_count > 256 ? 256 : p->colormap_count;
                /* A supplied colour map is used by libjpeg only with three output components, so
                   RGB is asked for even when the stream is grey. */
                d->out_color_space = JCS_RGB;
                /* libjpeg wants one row per component, indexed colormap[component][entry], while
                   the parameters hold one triple per entry. The image pool frees it. */
                d->colormap = (*d->mem->alloc_sarray)((j_common_ptr)d, JPOOL_IMAGE, (JDIMENSION)n, 3);
                for (i = 0; i < n; ++i) {
                    d->colormap[0][i] = p->colormap[i][0];
                    d->colormap[1][i] = p->colormap[i][1];
                    d->colormap[2][i] = p->colormap[i][2];
                }
                d->actual_number_of_colors = n;
                d->two_pass_quantize = FALSE;
            } else {
                /* A grey stream keeps its single component, which gives a colour map with one row.
                   The wanted number of colours is held between 2 and 256. */
                d->out_color_space = d->jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
                d->desired_number_of_colors = p->colors < 2 ? 2 : (p->colors > 256 ? 256 : p->colors);
            }
            break;
    }
    jpeg_start_decompress(d);

    memset(&out, 0, sizeof out);
    /* The scaled size and a colour map chosen by the quantiser are known only after
       jpeg_start_decompress, so the output is described here and not earlier. */
    out.width = (int)d->output_width;
    out.height = (int)d->output_height;
    out.output = p->output;
    out.bytes_per_pixel = p->output == VX_JOUT_BGR ? 3 : (p->output == VX_JOUT_BGRK ? 4 : 1);
    if (p->output == VX_JOUT_INDEXED && d->colormap) {
        int i;
        out.colors = d->actual_number_of_colors > 256 ? 256 : d->actual_number_of_colors;
        for (i = 0; i < out.colors; ++i) {
            /* With a single component there is no second or third row to read, so the grey value
               fills all three channels. */
            if (d->out_color_components == 1) {
                out.palette[i][0] = out.palette[i][1] = out.palette[i][2] = d->colormap[0][i];
            } else {
                out.palette[i][0] = d->colormap[0][i];
                out.palette[i][1] = d->colormap[1][i];
                out.palette[i][2] = d->colormap[2][i];
            }
        }
    }
    /* The callback supplies the pixel memory after seeing the size and palette. The stride is
       signed, so rows can also run upwards from base. Returning NULL stops the decode with
       VX_JPEG_CALLBACK_ABORT. */
    base = c->cb->begin(c->cb->ctx, &out, &stride);
    if (!base) vx_jpeg_fail((j_common_ptr)d, VX_JPEG_CALLBACK_ABORT, 0, "");
    /* CMYK rows need four bytes a pixel while the BGR destination has three, so they are read into
       16 spare rows first. */
    if (convert_cmyk) tmp = (*d->mem->alloc_sarray)((j_common_ptr)d, JPOOL_IMAGE, d->output_width * 4, 16);

    while (d->output_scanline < d->output_height) {
        JSAMPROW rows[16];
        const JDIMENSION y = d->output_scanline;
        /* rec_outbuf_height is the number of rows libjpeg delivers most efficiently at once. It is
           held between 1 and 16, the size of rows, and cut at the end of the picture: with 98 rows
           and y at 96, a value of 4 becomes 2. */
        JDIMENSION n = (JDIMENSION)(d->rec_outbuf_height > 16 ? 16 : d->rec_outbuf_height), k, got;
        if (n < 1) n = 1;
        if (n > d->output_height - y) n = d->output_height - y;
        for (k = 0; k < n; ++k) rows[k] = convert_cmyk ? tmp[k] : base + (ptrdiff_t)(y + k) * stride;
        got = jpeg_read_scanlines(d, rows, n);
        for (k = 0; k < got; ++k) {
            /* Uses y from before the read, because jpeg_read_scanlines has already moved
               output_scanline on. */
            unsigned char* dest = base + (ptrdiff_t)(y + k) * stride;
            /* BGRK rows were read straight into the destination and are converted in place, which
               works as both forms take four bytes a pixel. */
            if (convert_cmyk) cmyk_to_bgr(tmp[k], dest, d->output_width, 0);
            else if (p->output == VX_JOUT_BGRK) cmyk_to_bgr(dest, dest, d->output_width, 1);
        }
        if (got == 0) break; /* suspension cannot happen with a memory source; stay safe */
    }
    /* Raises an error if rows are still missing, so leaving the loop early does not pass for
       success. */
    jpeg_finish_decompress(d);
    /* Taken after the finish, which reads on to the end of the image and can still meet the end of
       the data. */
    c->header->premature_end = c->guard.premature_end;
}

static int run_decode(vx_dctx* c) {
    /* A longjmp arrives here a second time with a nonzero value. Nothing local is changed after
       setjmp, so no variable needs to be volatile; the status comes from the guard. */
    if (setjmp(c->guard.jump)) return c->guard.status;
    decode_worker(c);
    return VX_JPEG_OK;
}

static int decode_common(const unsigned char* data, size_t size, const vx_jpeg_limits* limits,
                         const vx_jpeg_decode_params* params, const vx_jpeg_callbacks* cb, vx_jpeg_header* header,
                         vx_jpeg_error* err) {
    /* On the heap and zeroed, so the context keeps its contents across a longjmp and created
       starts at 0. */
    vx_dctx* c = (vx_dctx*)calloc(1, sizeof(vx_dctx));
    int status;
    if (!c) {
        err->code = JERR_OUT_OF_MEMORY;
        snprintf(err->message, sizeof err->message, "Insufficient memory");
        return VX_JPEG_ERROR;
    }
    /* Both steps have to precede run_decode: the jpeg_create call needs a working error manager,
       and the jump buffer lives in the guard. */
    vx_jpeg_guard_init(&c->guard, err, limits, cb);
    c->cinfo.err = &c->guard.pub;
    c->data = data;
    c->size = size;
    c->params = params;
    c->cb = cb;
    c->header = header;
    status = run_decode(c);
    /* Frees all libjpeg pools, including the colour map and the spare rows, after success and
       failure alike. */
    if (c->created) jpeg_destroy_decompress(&c->cinfo);
    free(c);
    return status;
}

int vx_jpeg_read_header(const unsigned char* data, size_t size, const vx_jpeg_limits* limits,
                        vx_jpeg_header* header, vx_jpeg_error* err) {
    return decode_common(data, size, limits, NULL, NULL, header, err);
}

int vx_jpeg_decode(const unsigned char* data, size_t size, const vx_jpeg_limits* limits,
                   const vx_jpeg_decode_params* params, const vx_jpeg_callbacks* cb, vx_jpeg_header* header,
                   vx_jpeg_error* err) {
    return decode_common(data, size, limits, params, cb, header, err);
}

/* ---- encoding ---- */

typedef struct vx_cctx {
    struct jpeg_compress_struct cinfo;
    vx_jpeg_guard guard;
    int created;
    const vx_jpeg_encode_params* params;
    const vx_jpeg_callbacks* cb;
    vx_jpeg_buffer* out;
} vx_cctx;

/* Destination over a growing malloc'd buffer. libjpeg's own memory destination frees its first buffer when it
   grows and tells the caller the new one only at the end, so an error midway left the caller a freed pointer.
   Here the caller's vx_jpeg_buffer holds the live buffer at all times. */
typedef struct vx_buffer_dest {
    /* Must stay first: the callbacks turn cinfo->dest back into a vx_buffer_dest by a cast. */
    struct jpeg_destination_mgr pub;
    vx_jpeg_buffer* out;
    size_t capacity;
} vx_buffer_dest;

/* Doubles the buffer, starting with 65536 bytes, keeps the first used bytes and points libjpeg at
   the rest. From 65536 with all of it used, the new size is 131072 and 65536 bytes are free. */
static void grow_buffer(j_compress_ptr cinfo, vx_buffer_dest* dest, size_t used) {
    size_t capacity = dest->capacity ? dest->capacity * 2 : 65536;
    unsigned char* data;
    /* Doubling that wraps around gives a smaller number. ERREXIT does not return. */
    if (capacity < dest->capacity) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    /* If realloc fails the old block stays valid and is still held by out->data, so vx_jpeg_encode
       can free it. That is why the result goes through a local first. */
    data = (unsigned char*)realloc(dest->out->data, capacity);
    if (!data) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    dest->out->data = data;
    dest->capacity = capacity;
    dest->pub.next_output_byte = data + used;
    dest->pub.free_in_buffer = capacity - used;
}

static void buffer_init(j_compress_ptr cinfo) {
    vx_buffer_dest* dest = (vx_buffer_dest*)cinfo->dest;
    /* The first growth reallocates out->data, which therefore has to be NULL or a malloc'd block. */
    dest->out->size = 0;
    grow_buffer(cinfo, dest, 0);
}

static boolean buffer_empty(j_compress_ptr cinfo) {
    vx_buffer_dest* dest = (vx_buffer_dest*)cinfo->dest;
    /* libjpeg calls this when the buffer is full and expects all of it to be taken, so the whole
       old capacity counts as used, whatever free_in_buffer says. TRUE means that writing goes on
       without suspension. */
    grow_buffer(cinfo, dest, dest->capacity);
    return TRUE;
}

static void buffer_term(j_compress_ptr cinfo) {
    vx_buffer_dest* dest = (vx_buffer_dest*)cinfo->dest;
    /* The size is known only here: a capacity of 131072 with 31072 bytes free gives 100000. Until
       then out->size stays 0. */
    dest->out->size = (unsigned long)(dest->capacity - dest->pub.free_in_buffer);
}

void vx_jpeg_buffer_dest(j_compress_ptr cinfo, vx_jpeg_buffer* out) {
    vx_buffer_dest* dest =
        (vx_buffer_dest*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, sizeof(vx_buffer_dest));
    memset(dest, 0, sizeof *dest);
    dest->pub.init_destination = buffer_init;
    dest->pub.empty_output_buffer = buffer_empty;
    dest->pub.term_destination = buffer_term;
    dest->out = out;
    cinfo->dest = &dest->pub;
}

static void encode_worker(vx_cctx* c) {
    j_compress_ptr e = &c->cinfo;
    const vx_jpeg_encode_params* p = c->params;
    jpeg_create_compress(e);
    c->created = 1;
    vx_jpeg_guard_attach(&c->guard, (j_common_ptr)e);
    vx_jpeg_buffer_dest(e, c->out);
    e->image_width = (JDIMENSION)p->width;
    e->image_height = (JDIMENSION)p->height;
    e->input_components = p->input == VX_JIN_GRAY ? 1 : 3;
    e->in_color_space = p->input == VX_JIN_GRAY ? JCS_GRAYSCALE : JCS_EXT_BGR;
    /* Derives its defaults from in_color_space, which has to be set before, and overwrites the
       other settings, which therefore follow. */
    jpeg_set_defaults(e);
    e->dct_method = (J_DCT_METHOD)p->dct_method;
    jpeg_set_quality(e, p->quality, p->force_baseline ? TRUE : FALSE);
    if (p->input != VX_JIN_GRAY) {
        /* The chroma factors stay at their default of 1, so the luma factors alone set the ratio:
           0 gives 2 by 2 (4:2:0), 2 gives 1 by 1 (4:4:4) and other values 2 by 1 (4:2:2). */
        e->comp_info[0].h_samp_factor = p->subsampling == 2 ? 1 : 2;
        e->comp_info[0].v_samp_factor = p->subsampling == 0 ? 2 : 1;
    }
    if (p->progressive) jpeg_simple_progression(e);
    e->optimize_coding = p->optimize ? TRUE : FALSE;
    e->write_JFIF_header = p->write_jfif ? TRUE : FALSE;
    e->density_unit = (UINT8)p->density_unit;
    e->X_density = (UINT16)p->x_density;
    e->Y_density = (UINT16)p->y_density;
    jpeg_start_compress(e, TRUE);
    while (e->next_scanline < e->image_height) {
        /* Rows are requested from the top, one at a time; the pointer has to stay valid until
           jpeg_write_scanlines returns. NULL aborts the encode. */
        JSAMPROW row = (JSAMPROW)c->cb->row(c->cb->ctx, (int)e->next_scanline);
        if (!row) vx_jpeg_fail((j_common_ptr)e, VX_JPEG_CALLBACK_ABORT, 0, "");
        jpeg_write_scanlines(e, &row, 1);
    }
    /* Flushes the remaining data and calls buffer_term, which sets the final size. */
    jpeg_finish_compress(e);
}

static int run_encode(vx_cctx* c) {
    if (setjmp(c->guard.jump)) return c->guard.status;
    encode_worker(c);
    return VX_JPEG_OK;
}

int vx_jpeg_encode(const vx_jpeg_encode_params* params, const vx_jpeg_callbacks* cb, vx_jpeg_buffer* out,
                   vx_jpeg_error* err) {
    vx_cctx* c = (vx_cctx*)calloc(1, sizeof(vx_cctx));
    int status;
    if (!c) {
        err->code = JERR_OUT_OF_MEMORY;
        snprintf(err->message, sizeof err->message, "Insufficient memory");
        return VX_JPEG_ERROR;
    }
    out->data = NULL;
    out->size = 0;
    /* Encoding runs without limits, but progress reports and their abort still work through cb. */
    vx_jpeg_guard_init(&c->guard, err, NULL, cb);
    c->cinfo.err = &c->guard.pub;
    c->params = params;
    c->cb = cb;
    c->out = out;
    status = run_encode(c);
    if (c->created) jpeg_destroy_compress(&c->cinfo);
    free(c);
    /* A failed encode may have left a partly filled buffer. It is freed here, so the caller owns a
       buffer only after VX_JPEG_OK and releases it with vx_jpeg_free. */
    if (status != VX_JPEG_OK && out->data) {
        free(out->data);
        out->data = NULL;
        out->size = 0;
    }
    return status;
}

/* Frees with the same C library that allocated the buffer, which matters when caller and codec are
   linked to different runtimes. NULL is accepted. */
void vx_jpeg_free(void* p) { free(p); }
