/* Lossless transformations of a JPEG file on its quantised DCT coefficients.
 *
 * Every transformation is a mirror or a transposition of the picture. On the block grid it moves whole 8x8
 * blocks; inside a block it acts on the coefficients: mirroring an axis negates the coefficients of odd
 * frequency along that axis (the odd cosines change sign, the even ones do not), and transposing the picture
 * transposes each block's coefficient matrix and the quantisation tables with it. A quarter turn is a
 * transposition followed by a mirror.
 *
 * A mirrored axis must hold a whole number of iMCUs: chroma blocks cover more pixels than luma blocks, so a
 * partial iMCU at the far edge would land at the near edge misaligned, padding showing. Such a partial column
 * or row is dropped. An edge that stays at the far edge (the right or bottom edge going to the bottom or right)
 * keeps its partial blocks. */
#include "imaging/detail/jpeg_lossless_c.h"

#include <jerror.h>
#include <string.h>

typedef struct geometry {
    int transposed; /* the output's x axis is the source's y axis */
    int mirror_x;   /* the output's x runs backwards over its source axis */
    int mirror_y;
    JDIMENSION width, height;
} geometry;

static JDIMENSION round_up(JDIMENSION value, int multiple) {
    return (value + (JDIMENSION)multiple - 1) / (JDIMENSION)multiple * (JDIMENSION)multiple;
}

static JDIMENSION div_round_up(unsigned long long a, unsigned long long b) {
    return (JDIMENSION)((a + b - 1) / b);
}

/* Output size and block mapping. The source's trimmed size keeps only whole iMCUs along an axis. */
static void plan(j_decompress_ptr src, int op, geometry* g) {
    const int single = src->num_components == 1; /* one component: the MCU is one block */
    const JDIMENSION mcu_w = (JDIMENSION)(single ? DCTSIZE : src->max_h_samp_factor * DCTSIZE);
    const JDIMENSION mcu_h = (JDIMENSION)(single ? DCTSIZE : src->max_v_samp_factor * DCTSIZE);
    const JDIMENSION w = src->image_width, h = src->image_height;
    const JDIMENSION tw = w / mcu_w * mcu_w, th = h / mcu_h * mcu_h;
    memset(g, 0, sizeof *g);
    switch (op) {
        case VX_JXFORM_FLIP_H:
            g->mirror_x = 1;
            g->width = tw;
            g->height = h;
            break;
        case VX_JXFORM_FLIP_V:
            g->mirror_y = 1;
            g->width = w;
            g->height = th;
            break;
        case VX_JXFORM_TRANSPOSE:
            g->transposed = 1;
            g->width = h;
            g->height = w;
            break;
        /* out(x, y) = in(W-1-y, H-1-x) */
        case VX_JXFORM_TRANSVERSE:
            g->transposed = g->mirror_x = g->mirror_y = 1;
            g->width = th;
            g->height = tw;
            break;
        /* out(x, y) = in(y, H-1-x) */
        case VX_JXFORM_ROT_90:
            g->transposed = g->mirror_x = 1;
            g->width = th;
            g->height = w;
            break;
        case VX_JXFORM_ROT_180:
            g->mirror_x = g->mirror_y = 1;
            g->width = tw;
            g->height = th;
            break;
        /* out(x, y) = in(W-1-y, x) */
        case VX_JXFORM_ROT_270:
            g->transposed = g->mirror_y = 1;
            g->width = h;
            g->height = tw;
            break;
        default:
            ERREXIT(src, JERR_NOT_COMPILED);
    }
}

/* One block: optionally transposed, then the odd columns (mirror_x) and odd rows (mirror_y) of the result
 * negated. Index = row * 8 + column, row being the vertical frequency. */
static void transform_block(const JCOEF* in, JCOEF* out, const geometry* g) {
    int r, c;
    for (r = 0; r < DCTSIZE; r++) {
        for (c = 0; c < DCTSIZE; c++) {
            JCOEF v = g->transposed ? in[c * DCTSIZE + r] : in[r * DCTSIZE + c];
            if (((g->mirror_x & c) ^ (g->mirror_y & r)) & 1) v = (JCOEF)-v;
            out[r * DCTSIZE + c] = v;
        }
    }
}

static void transpose_table(JQUANT_TBL* table) {
    int r, c;
    for (r = 0; r < DCTSIZE; r++) {
        for (c = r + 1; c < DCTSIZE; c++) {
            UINT16 t = table->quantval[r * DCTSIZE + c];
            table->quantval[r * DCTSIZE + c] = table->quantval[c * DCTSIZE + r];
            table->quantval[c * DCTSIZE + r] = t;
        }
    }
}

/* Sampling factors and block counts of output component ci, as the encoder will compute them. */
static void output_blocks(j_decompress_ptr src, const geometry* g, int ci, int* h_samp, int* v_samp, JDIMENSION* wb,
                          JDIMENSION* hb) {
    const jpeg_component_info* comp = &src->comp_info[ci];
    const int hs = g->transposed ? comp->v_samp_factor : comp->h_samp_factor;
    const int vs = g->transposed ? comp->h_samp_factor : comp->v_samp_factor;
    const int max_h = g->transposed ? src->max_v_samp_factor : src->max_h_samp_factor;
    const int max_v = g->transposed ? src->max_h_samp_factor : src->max_v_samp_factor;
    *h_samp = hs;
    *v_samp = vs;
    *wb = div_round_up((unsigned long long)g->width * (unsigned)hs, (unsigned long long)max_h * DCTSIZE);
    *hb = div_round_up((unsigned long long)g->height * (unsigned)vs, (unsigned long long)max_v * DCTSIZE);
}

static void run_transform(j_decompress_ptr src, const geometry* g, jvirt_barray_ptr* src_coefs,
                          jvirt_barray_ptr* dst_coefs) {
    int ci;
    for (ci = 0; ci < src->num_components; ci++) {
        const jpeg_component_info* comp = &src->comp_info[ci];
        int hs, vs;
        JDIMENSION wb, hb, bx, by;
        output_blocks(src, g, ci, &hs, &vs, &wb, &hb);
        for (by = 0; by < hb; by++) {
            JBLOCKROW out = (*src->mem->access_virt_barray)((j_common_ptr)src, dst_coefs[ci], by, 1, TRUE)[0];
            JBLOCKROW in = NULL;
            /* Source position of output block (bx, by): along the source axis that the output axis runs over,
             * backwards when mirrored. */
            const JDIMENSION y_src = g->mirror_y ? hb - 1 - by : by;
            if (!g->transposed) {
                if (y_src >= comp->height_in_blocks) ERREXIT(src, JERR_BAD_VIRTUAL_ACCESS);
                in = (*src->mem->access_virt_barray)((j_common_ptr)src, src_coefs[ci], y_src, 1, FALSE)[0];
            }
            for (bx = 0; bx < wb; bx++) {
                const JDIMENSION x_src = g->mirror_x ? wb - 1 - bx : bx;
                const JCOEF* block;
                if (g->transposed) {
                    /* output x runs over source rows, output y over source columns */
                    if (x_src >= comp->height_in_blocks || y_src >= comp->width_in_blocks)
                        ERREXIT(src, JERR_BAD_VIRTUAL_ACCESS);
                    in = (*src->mem->access_virt_barray)((j_common_ptr)src, src_coefs[ci], x_src, 1, FALSE)[0];
                    block = in[y_src];
                } else {
                    if (x_src >= comp->width_in_blocks) ERREXIT(src, JERR_BAD_VIRTUAL_ACCESS);
                    block = in[x_src];
                }
                transform_block(block, out[bx], g);
            }
        }
    }
}

static void save_all_markers(j_decompress_ptr src) {
    int m;
    jpeg_save_markers(src, JPEG_COM, 0xFFFF);
    for (m = 0; m < 16; m++) jpeg_save_markers(src, JPEG_APP0 + m, 0xFFFF);
}

int vx_jx_lossless(const unsigned char* data, size_t size, int op, const vx_jpeg_limits* limits,
                   const vx_jpeg_callbacks* cb, vx_jpeg_buffer* out, vx_jpeg_error* err) {
    vx_jpeg_guard guard;
    struct jpeg_decompress_struct src;
    struct jpeg_compress_struct dst;
    volatile int made_src = 0, made_dst = 0;
    jvirt_barray_ptr dst_coefs[MAX_COMPONENTS];
    jvirt_barray_ptr* src_coefs;
    jpeg_saved_marker_ptr marker;
    geometry g;
    int ci;

    vx_jpeg_guard_init(&guard, err, limits, cb);
    src.err = &guard.pub;
    dst.err = &guard.pub;
    if (setjmp(guard.jump)) {
        if (made_dst) jpeg_destroy_compress(&dst);
        if (made_src) jpeg_destroy_decompress(&src);
        return guard.status;
    }

    jpeg_create_decompress(&src);
    made_src = 1;
    vx_jpeg_guard_attach(&guard, (j_common_ptr)&src);
    jpeg_mem_src(&src, data, (unsigned long)size);
    save_all_markers(&src);
    jpeg_read_header(&src, TRUE);
    vx_jpeg_check_frame(&src);
    plan(&src, op, &g);
    if (g.width == 0 || g.height == 0)
        vx_jpeg_fail((j_common_ptr)&src, VX_JPEG_ERROR, VX_JXFORM_NOTHING_LEFT, "Nothing left after trimming");

    /* The output arrays come from the decoder's memory manager, so that reading the coefficients realises
     * them together with the source arrays; the encoder only reads them. */
    for (ci = 0; ci < src.num_components; ci++) {
        int hs, vs;
        JDIMENSION wb, hb;
        output_blocks(&src, &g, ci, &hs, &vs, &wb, &hb);
        dst_coefs[ci] = (*src.mem->request_virt_barray)((j_common_ptr)&src, JPOOL_IMAGE, TRUE, round_up(wb, hs),
                                                        round_up(hb, vs), (JDIMENSION)vs);
    }
    src_coefs = jpeg_read_coefficients(&src);

    jpeg_create_compress(&dst);
    made_dst = 1;
    vx_jpeg_guard_attach(&guard, (j_common_ptr)&dst);
    jpeg_copy_critical_parameters(&src, &dst);
    dst.image_width = g.width;
    dst.image_height = g.height;
    if (g.transposed) {
        int t;
        for (ci = 0; ci < dst.num_components; ci++) {
            t = dst.comp_info[ci].h_samp_factor;
            dst.comp_info[ci].h_samp_factor = dst.comp_info[ci].v_samp_factor;
            dst.comp_info[ci].v_samp_factor = t;
        }
        for (t = 0; t < NUM_QUANT_TBLS; t++)
            if (dst.quant_tbl_ptrs[t]) transpose_table(dst.quant_tbl_ptrs[t]);
    }
    /* The source's own JFIF and Adobe segments are copied below, byte for byte. */
    dst.write_JFIF_header = FALSE;
    dst.write_Adobe_marker = FALSE;
    vx_jpeg_buffer_dest(&dst, out);
    jpeg_write_coefficients(&dst, dst_coefs);
    for (marker = src.marker_list; marker; marker = marker->next)
        jpeg_write_marker(&dst, marker->marker, marker->data, marker->data_length);
    run_transform(&src, &g, src_coefs, dst_coefs);
    jpeg_finish_compress(&dst);
    jpeg_finish_decompress(&src);

    jpeg_destroy_compress(&dst);
    jpeg_destroy_decompress(&src);
    return VX_JPEG_OK;
}
