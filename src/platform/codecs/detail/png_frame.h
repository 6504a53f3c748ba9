/* The C-only frame around libpng: setjmp and longjmp of the PNG codec stay in png_frame.c.
   Internal to platform/codecs. */
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { VX_PNG_OK = 0, VX_PNG_ERROR = 1, VX_PNG_CALLBACK_ABORT = 2, VX_PNG_PARTIAL = 3 };

/* Container layouts a decode produces (the container's pixel formats). */
enum {
    VX_PNG_BW = 0,      /* 1 bit, palette */
    VX_PNG_GRAY16 = 1,  /* 4 bits of grey; 2-bit grey arrives unexpanded (see row_bits) */
    VX_PNG_GRAY256 = 2,
    VX_PNG_COLOR16 = 3, /* 4-bit palette; 2-bit palettes arrive unexpanded */
    VX_PNG_COLOR256 = 4,
    VX_PNG_BGR = 5,
    VX_PNG_BGRA = 6
};

typedef struct vx_png_error {
    char message[256];
} vx_png_error;

typedef struct vx_png_info {
    uint32_t width, height;
    int bit_depth, color_type, interlaced;
    int layout;   /* VX_PNG_* */
    int row_bits; /* bits per pixel of the rows as delivered (2 for 2-bit files) */
    int palette_count;
    unsigned char palette[256][3];
    int has_phys, phys_unit_metre;
    uint32_t phys_x, phys_y;
    uint32_t rows_done; /* rows fully decoded (all of them unless VX_PNG_PARTIAL) */
} vx_png_info;

typedef struct vx_png_callbacks {
    void* ctx;
    unsigned char* (*begin)(void* ctx, const vx_png_info* info, ptrdiff_t* stride); /* NULL aborts */
    const unsigned char* (*row)(void* ctx, int y);                                 /* encoding; NULL aborts */
} vx_png_callbacks;

typedef struct vx_png_decode_params {
    uint64_t max_pixels;
    int keep_alpha;
} vx_png_decode_params;

typedef struct vx_png_encode_params {
    uint32_t width, height;
    int bit_depth, color_type; /* PNG_COLOR_TYPE_* */
    int bgr;                   /* colour rows are B,G,R(,A) */
    int strip_filler;          /* 4-byte colour rows whose fourth byte is not written */
    int palette_count;
    const unsigned char (*palette)[3];
    int interlaced, compression_level;
    int write_phys;
    uint32_t phys_x, phys_y; /* pixels per metre */
} vx_png_encode_params;

typedef struct vx_png_buffer {
    unsigned char* data; /* malloc'd; free with vx_png_free */
    size_t size, capacity;
} vx_png_buffer;

int vx_png_decode(const unsigned char* data, size_t size, const vx_png_decode_params* params,
                  const vx_png_callbacks* cb, vx_png_info* info, vx_png_error* err);
int vx_png_encode(const vx_png_encode_params* params, const vx_png_callbacks* cb, vx_png_buffer* out,
                  vx_png_error* err);
void vx_png_free(void* p);

#ifdef __cplusplus
}
#endif
