/* The C-only frame around libjpeg: every setjmp and every longjmp of the JPEG codec happens in
   jpeg_frame.c (the image library's lossless transformation runs in the same guard, jpeg_frame_guard.h).
   C++ code reaches it through these functions and is called back only through non-throwing functions that
   return a status. Internal to the JPEG coding of platform/codecs and imaging. */
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { VX_JPEG_OK = 0, VX_JPEG_ERROR = 1, VX_JPEG_CALLBACK_ABORT = 2 };
enum { VX_JOUT_BGR = 0, VX_JOUT_GRAY = 1, VX_JOUT_BGRK = 2, VX_JOUT_INDEXED = 3 };
enum { VX_JIN_BGR = 0, VX_JIN_GRAY = 1 };

typedef struct vx_jpeg_error {
    int code;
    char message[256];
} vx_jpeg_error;

typedef struct vx_jpeg_component {
    int id, h_samp, v_samp, quant_table;
} vx_jpeg_component;

typedef struct vx_jpeg_header {
    int width, height, components;
    int color_space; /* J_COLOR_SPACE of the stream */
    int out_color_space_cmyk; /* the library's default output is CMYK */
    int progressive;
    int saw_jfif, density_unit, x_density, y_density;
    int saw_adobe, adobe_transform;
    vx_jpeg_component comp[4];
    int premature_end; /* decoding: the data ended before the end of image */
} vx_jpeg_header;

typedef struct vx_jpeg_limits {
    uint64_t max_pixels;
    long max_scans;
    uint64_t max_memory;
} vx_jpeg_limits;

typedef struct vx_jpeg_progress {
    int decoding;
    long pass_counter, pass_limit;
    int completed_passes, total_passes;
    int output_scanline, output_width, output_height;
} vx_jpeg_progress;

typedef struct vx_jpeg_output {
    int width, height, bytes_per_pixel, output;
    int colors;                  /* indexed output: number of palette entries */
    unsigned char palette[256][3]; /* red, green, blue */
} vx_jpeg_output;

typedef struct vx_jpeg_callbacks {
    void* ctx;
    /* After decompression started: where row 0 goes and the row stride; NULL aborts. */
    unsigned char* (*begin)(void* ctx, const vx_jpeg_output* out, ptrdiff_t* stride);
    /* Non-zero aborts. May be NULL. */
    int (*progress)(void* ctx, const vx_jpeg_progress* p);
    /* Encoding: the source row y; NULL aborts. */
    const unsigned char* (*row)(void* ctx, int y);
} vx_jpeg_callbacks;

typedef struct vx_jpeg_decode_params {
    int scale_num, scale_denom;
    int block_smoothing, fancy_upsampling, dct_method; /* J_DCT_METHOD */
    int output;                                       /* VX_JOUT_* */
    int colors;
    const unsigned char (*colormap)[3]; /* external palette (red, green, blue) or NULL */
    int colormap_count;
    int dither;
} vx_jpeg_decode_params;

typedef struct vx_jpeg_encode_params {
    int width, height, input; /* VX_JIN_* */
    int quality, progressive, force_baseline, optimize, dct_method;
    int subsampling; /* 0 4:2:0, 1 4:2:2, 2 4:4:4 */
    int write_jfif, density_unit, x_density, y_density;
} vx_jpeg_encode_params;

typedef struct vx_jpeg_buffer {
    unsigned char* data; /* malloc'd by the library; free with vx_jpeg_free */
    unsigned long size;
} vx_jpeg_buffer;

int vx_jpeg_read_header(const unsigned char* data, size_t size, const vx_jpeg_limits* limits,
                        vx_jpeg_header* header, vx_jpeg_error* err);
int vx_jpeg_decode(const unsigned char* data, size_t size, const vx_jpeg_limits* limits,
                   const vx_jpeg_decode_params* params, const vx_jpeg_callbacks* cb, vx_jpeg_header* header,
                   vx_jpeg_error* err);
int vx_jpeg_encode(const vx_jpeg_encode_params* params, const vx_jpeg_callbacks* cb, vx_jpeg_buffer* out,
                   vx_jpeg_error* err);
void vx_jpeg_free(void* p);

#ifdef __cplusplus
}
#endif
