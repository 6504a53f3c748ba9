// AVX2+FMA inner loops. Vector lanes are independent output values; each lane runs the same fused
// multiply-add chain as the scalar code, in the same order, so the bytes are identical.
//  - Horizontal: eight source rows are transposed so that lane r holds row r; one contributor list
//    then drives eight rows at once.
//  - Vertical: lanes are neighbouring bytes of a destination row, which share their weights.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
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

// t[b * 8 + r] = row r's byte b, for b < bytes.
VX_AVX2 void TransposeRows8(const uint8_t* const rows[8], int bytes, uint8_t* t) {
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
        __m128i* out = reinterpret_cast<__m128i*>(t + static_cast<ptrdiff_t>(b) * 8);
        _mm_storeu_si128(out + 0, _mm_unpacklo_epi32(u0, u4));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(u0, u4));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(u1, u5));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(u1, u5));
        _mm_storeu_si128(out + 4, _mm_unpacklo_epi32(u2, u6));
        _mm_storeu_si128(out + 5, _mm_unpackhi_epi32(u2, u6));
        _mm_storeu_si128(out + 6, _mm_unpacklo_epi32(u3, u7));
        _mm_storeu_si128(out + 7, _mm_unpackhi_epi32(u3, u7));
    }
    for (; b < bytes; ++b)
        for (int r = 0; r < 8; ++r) t[static_cast<ptrdiff_t>(b) * 8 + r] = rows[r][b];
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
    const __m256i bytes = _mm256_shuffle_epi8(
        v, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1, -1, -1,
                            -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i packed = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
}

}  // namespace

VX_AVX2 void HorizontalAvx2(const TBgrView& source, const TBgrView& work, const TPassList& list, int y0,
                            int y1) {
    const int sourceBytes = source.Width * 3;
    const int dw = work.Width;
    std::vector<uint8_t> transposed(static_cast<size_t>(sourceBytes) * 8);
    std::vector<uint8_t> result(static_cast<size_t>(dw) * 3 * 8);
    const int32_t* offsets = list.Offsets.data();
    const int32_t* index = list.Index.data();
    const float* weight = list.Weight.data();

    for (int y = y0; y < y1; y += 8) {
        const int rows = std::min(8, y1 - y);
        const uint8_t* in[8];
        for (int r = 0; r < 8; ++r) in[r] = source.Row(y + std::min(r, rows - 1));  // spare lanes repeat a row
        TransposeRows8(in, sourceBytes, transposed.data());

        const uint8_t* t = transposed.data();
        uint8_t* out = result.data();
        for (int i = 0; i < dw; ++i) {
            __m256 b = _mm256_setzero_ps(), g = _mm256_setzero_ps(), r = _mm256_setzero_ps();
            for (int n = offsets[i]; n < offsets[i + 1]; ++n) {
                const uint8_t* p = t + static_cast<ptrdiff_t>(index[n]) * 24;
                const __m256 w = _mm256_set1_ps(weight[n]);
                b = _mm256_fmadd_ps(Load8(p), w, b);
                g = _mm256_fmadd_ps(Load8(p + 8), w, g);
                r = _mm256_fmadd_ps(Load8(p + 16), w, r);
            }
            Store8(ToInt(b), out + 24 * i);
            Store8(ToInt(g), out + 24 * i + 8);
            Store8(ToInt(r), out + 24 * i + 16);
        }

        for (int row = 0; row < rows; ++row) {
            uint8_t* d = work.Row(y + row);
            const uint8_t* s = result.data() + row;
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
        for (; x + 32 <= bytes; x += 32) {
            __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
            __m256 a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
            for (int n = first; n < last; ++n) {
                const uint8_t* p = rowsOf[n] + x;
                const __m256 w = _mm256_set1_ps(weight[n]);
                a0 = _mm256_fmadd_ps(Load8(p), w, a0);
                a1 = _mm256_fmadd_ps(Load8(p + 8), w, a1);
                a2 = _mm256_fmadd_ps(Load8(p + 16), w, a2);
                a3 = _mm256_fmadd_ps(Load8(p + 24), w, a3);
            }
            const __m256i lo = _mm256_packus_epi32(ToInt(a0), ToInt(a1));
            const __m256i hi = _mm256_packus_epi32(ToInt(a2), ToInt(a3));
            const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), packed);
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
