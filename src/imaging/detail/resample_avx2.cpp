// AVX2+FMA inner loops. Vector lanes are independent output values; each lane runs the same fused
// multiply-add chain as the scalar code, in the same order, so the bytes are identical.
//  - Horizontal: eight source rows are transposed so that lane r holds row r; one contributor list
//    then drives eight rows at once.
//  - Vertical: lanes are neighbouring bytes of a destination row, which share their weights.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "imaging/detail/resample_kernels.h"
#include "platform/rtl/numeric.h"

#define VX_AVX2 __attribute__((target("avx2,fma")))

namespace vx::detail {

bool CpuHasAvx2Fma() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
#else
    return false;
#endif
}

namespace {

VX_AVX2 inline void StoreFloats(__m128i twoGroups, float* out) {
    _mm256_storeu_ps(out, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(twoGroups)));
    _mm256_storeu_ps(out + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(twoGroups, 8))));
}

// t[b * 8 + r] = row r's byte b as a float, for b < bytes. Converting once here saves a conversion per
// contributor in the loop that follows.
VX_AVX2 void TransposeRows8(const uint8_t* const rows[8], int bytes, float* t) {
    int b = 0;
    for (; b + 16 <= bytes; b += 16) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + b));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + b));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + b));
        const __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + b));
        const __m128i a4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[4] + b));
        const __m128i a5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[5] + b));
        const __m128i a6 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[6] + b));
        const __m128i a7 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[7] + b));
        const __m128i t0 = _mm_unpacklo_epi8(a0, a1), t1 = _mm_unpackhi_epi8(a0, a1);
        const __m128i t2 = _mm_unpacklo_epi8(a2, a3), t3 = _mm_unpackhi_epi8(a2, a3);
        const __m128i t4 = _mm_unpacklo_epi8(a4, a5), t5 = _mm_unpackhi_epi8(a4, a5);
        const __m128i t6 = _mm_unpacklo_epi8(a6, a7), t7 = _mm_unpackhi_epi8(a6, a7);
        const __m128i u0 = _mm_unpacklo_epi16(t0, t2), u1 = _mm_unpackhi_epi16(t0, t2);
        const __m128i u2 = _mm_unpacklo_epi16(t1, t3), u3 = _mm_unpackhi_epi16(t1, t3);
        const __m128i u4 = _mm_unpacklo_epi16(t4, t6), u5 = _mm_unpackhi_epi16(t4, t6);
        const __m128i u6 = _mm_unpacklo_epi16(t5, t7), u7 = _mm_unpackhi_epi16(t5, t7);
        float* out = t + static_cast<ptrdiff_t>(b) * 8;
        StoreFloats(_mm_unpacklo_epi32(u0, u4), out);
        StoreFloats(_mm_unpackhi_epi32(u0, u4), out + 16);
        StoreFloats(_mm_unpacklo_epi32(u1, u5), out + 32);
        StoreFloats(_mm_unpackhi_epi32(u1, u5), out + 48);
        StoreFloats(_mm_unpacklo_epi32(u2, u6), out + 64);
        StoreFloats(_mm_unpackhi_epi32(u2, u6), out + 80);
        StoreFloats(_mm_unpacklo_epi32(u3, u7), out + 96);
        StoreFloats(_mm_unpackhi_epi32(u3, u7), out + 112);
    }
    for (; b < bytes; ++b)
        for (int r = 0; r < 8; ++r) t[static_cast<ptrdiff_t>(b) * 8 + r] = static_cast<float>(rows[r][b]);
}

VX_AVX2 inline __m256 Load8(const uint8_t* p) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// Clamp to 0..255, then round halves to even (the default MXCSR mode), as RoundToByte does.
VX_AVX2 inline __m256i ToInt(__m256 v) {
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_cvtps_epi32(clamped);
}

// Eight int32 lanes (0..255) to eight bytes.
VX_AVX2 inline void Store8(__m256i v, uint8_t* p) {
    const __m256i bytes =
        _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8,
                                                12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i packed = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
}

// Entries [from, to) of one output into its three accumulators; `offset` holds each entry's float offset
// in the transposed span `t`.
VX_AVX2 inline void AccumulateTail(const float* t, const int32_t* offset, const float* weight, int from, int to,
                                   __m256& b, __m256& g, __m256& r) {
    for (int n = from; n < to; ++n) {
        const float* p = t + offset[n];
        const __m256 w = _mm256_set1_ps(weight[n]);
        b = _mm256_fmadd_ps(_mm256_loadu_ps(p), w, b);
        g = _mm256_fmadd_ps(_mm256_loadu_ps(p + 8), w, g);
        r = _mm256_fmadd_ps(_mm256_loadu_ps(p + 16), w, r);
    }
}

VX_AVX2 inline void StorePixel8(__m256 b, __m256 g, __m256 r, uint8_t* out) {
    Store8(ToInt(b), out);
    Store8(ToInt(g), out + 8);
    Store8(ToInt(r), out + 16);
}

}  // namespace

VX_AVX2 void HorizontalAvx2(const TBgrView& source, const TBgrView& work, const TPassList& list, int y0, int y1) {
    const int dw = work.Width;
    // Scratch kept per thread: fresh large blocks would cost a page fault per 4 KiB on every call.
    thread_local std::vector<float> transposedBits;
    thread_local std::vector<uint8_t> resultBits;
    const size_t spanFloats = static_cast<size_t>(list.MaxTileSpan) * 24;
    if (transposedBits.size() < spanFloats) transposedBits.resize(spanFloats);
    if (resultBits.size() < static_cast<size_t>(dw) * 3 * 8) resultBits.resize(size_t(dw) * 3 * 8);
    float* const t = transposedBits.data();
    uint8_t* const result = resultBits.data();
    const int32_t* offsets = list.Offsets.data();
    const int32_t* offset = list.TileOffset.data();
    const float* weight = list.Weight.data();

    for (int y = y0; y < y1; y += 8) {
        const int rows = std::min(8, y1 - y);
        for (const TPassList::Tile& tile : list.Tiles) {
            // Eight rows of the tile's source span, transposed so that lane r holds row r.
            const uint8_t* in[8];
            for (int r = 0; r < 8; ++r)
                in[r] = source.Row(y + std::min(r, rows - 1)) +
                        3 * static_cast<ptrdiff_t>(tile.Low);  // spare lanes repeat a row
            TransposeRows8(in, (tile.High - tile.Low + 1) * 3, t);

            uint8_t* out = result;
            // Three outputs at a time keep nine independent FMA chains in flight; each chain still takes
            // its own contributors in order.
            int i = tile.First;
            for (; i + 3 <= tile.End; i += 3) {
                const int n0 = offsets[i], n1 = offsets[i + 1], n2 = offsets[i + 2], end = offsets[i + 3];
                const int common = std::min(std::min(n1 - n0, n2 - n1), end - n2);
                __m256 b0 = _mm256_setzero_ps(), g0 = _mm256_setzero_ps(), r0 = _mm256_setzero_ps();
                __m256 b1 = _mm256_setzero_ps(), g1 = _mm256_setzero_ps(), r1 = _mm256_setzero_ps();
                __m256 b2 = _mm256_setzero_ps(), g2 = _mm256_setzero_ps(), r2 = _mm256_setzero_ps();
                for (int n = 0; n < common; ++n) {
                    const float* p0 = t + offset[n0 + n];
                    const float* p1 = t + offset[n1 + n];
                    const float* p2 = t + offset[n2 + n];
                    const __m256 w0 = _mm256_set1_ps(weight[n0 + n]);
                    const __m256 w1 = _mm256_set1_ps(weight[n1 + n]);
                    const __m256 w2 = _mm256_set1_ps(weight[n2 + n]);
                    b0 = _mm256_fmadd_ps(_mm256_loadu_ps(p0), w0, b0);
                    g0 = _mm256_fmadd_ps(_mm256_loadu_ps(p0 + 8), w0, g0);
                    r0 = _mm256_fmadd_ps(_mm256_loadu_ps(p0 + 16), w0, r0);
                    b1 = _mm256_fmadd_ps(_mm256_loadu_ps(p1), w1, b1);
                    g1 = _mm256_fmadd_ps(_mm256_loadu_ps(p1 + 8), w1, g1);
                    r1 = _mm256_fmadd_ps(_mm256_loadu_ps(p1 + 16), w1, r1);
                    b2 = _mm256_fmadd_ps(_mm256_loadu_ps(p2), w2, b2);
                    g2 = _mm256_fmadd_ps(_mm256_loadu_ps(p2 + 8), w2, g2);
                    r2 = _mm256_fmadd_ps(_mm256_loadu_ps(p2 + 16), w2, r2);
                }
                AccumulateTail(t, offset, weight, n0 + common, n1, b0, g0, r0);
                AccumulateTail(t, offset, weight, n1 + common, n2, b1, g1, r1);
                AccumulateTail(t, offset, weight, n2 + common, end, b2, g2, r2);
                StorePixel8(b0, g0, r0, out + 24 * i);
                StorePixel8(b1, g1, r1, out + 24 * (i + 1));
                StorePixel8(b2, g2, r2, out + 24 * (i + 2));
            }
            for (; i < tile.End; ++i) {
                __m256 b = _mm256_setzero_ps(), g = _mm256_setzero_ps(), r = _mm256_setzero_ps();
                AccumulateTail(t, offset, weight, offsets[i], offsets[i + 1], b, g, r);
                StorePixel8(b, g, r, out + 24 * i);
            }
        }

        for (int row = 0; row < rows; ++row) {
            uint8_t* d = work.Row(y + row);
            const uint8_t* s = result + row;
            for (int x = 0; x < dw * 3; ++x) d[x] = s[8 * x];
        }
    }
}

VX_AVX2 void VerticalAvx2(const TBgrView& work, const TBgrView& dest, const TPassList& list, int y0, int y1) {
    const int bytes = dest.Width * 3;
    std::vector<const uint8_t*> rowsOf(list.Index.size());
    for (size_t n = 0; n < list.Index.size(); ++n) rowsOf[n] = work.Row(list.Index[n]);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);

    for (int y = y0; y < y1; ++y) {
        uint8_t* d = dest.Row(y);
        const int first = list.Offsets[y], last = list.Offsets[y + 1];
        const float* weight = list.Weight.data();
        int x = 0;
        // Eight vectors per step: enough independent chains to cover the FMA latency.
        for (; x + 64 <= bytes; x += 64) {
            __m256 a[8];
            for (__m256& v : a) v = _mm256_setzero_ps();
            for (int n = first; n < last; ++n) {
                const uint8_t* p = rowsOf[n] + x;
                const __m256 w = _mm256_set1_ps(weight[n]);
                for (int k = 0; k < 8; ++k) a[k] = _mm256_fmadd_ps(Load8(p + 8 * k), w, a[k]);
            }
            for (int k = 0; k < 8; k += 4) {
                const __m256i lo = _mm256_packus_epi32(ToInt(a[k]), ToInt(a[k + 1]));
                const __m256i hi = _mm256_packus_epi32(ToInt(a[k + 2]), ToInt(a[k + 3]));
                const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x + 8 * k), packed);
            }
        }
        for (; x + 8 <= bytes; x += 8) {
            __m256 a = _mm256_setzero_ps();
            for (int n = first; n < last; ++n) a = _mm256_fmadd_ps(Load8(rowsOf[n] + x), _mm256_set1_ps(weight[n]), a);
            Store8(ToInt(a), d + x);
        }
        for (; x < bytes; ++x) {
            float acc = 0.0f;
            for (int n = first; n < last; ++n) acc = std::fmaf(static_cast<float>(rowsOf[n][x]), weight[n], acc);
            d[x] = RoundToByte(acc);
        }
    }
}

}  // namespace vx::detail
