// SSE2 line doubler: 16 bytes per step, the same single-precision operations
// in the same order as the reference, so the output is identical.
#if defined(__x86_64__) || defined(__i386__)

// The SIMD versions must match the reference bit for bit: keep every multiply
// and add rounded on its own, even where the build enables FMA.
#if defined(__clang__)
#pragma clang fp contract(off)
#else
#pragma GCC optimize("fp-contract=off")
#endif

#include <immintrin.h>

#include "video/double_lines.h"
#include "video/double_lines_rows.h"

namespace travik::video {
namespace {

// Four 32-bit lanes of pair sums -> four filtered values (not yet clamped).
__attribute__((target("sse2"))) inline __m128i FilterQuarter(__m128i outer, __m128i middle,
                                                             __m128i inner) {
    const __m128 v =
        _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(detail::kOuter), _mm_cvtepi32_ps(outer)),
                              _mm_mul_ps(_mm_set1_ps(detail::kMiddle), _mm_cvtepi32_ps(middle))),
                   _mm_mul_ps(_mm_set1_ps(detail::kInner), _mm_cvtepi32_ps(inner)));
    return _mm_cvttps_epi32(v);
}

// Eight 16-bit pair sums -> eight filtered values as signed 16-bit.
__attribute__((target("sse2"))) inline __m128i FilterHalf(__m128i outer, __m128i middle,
                                                          __m128i inner) {
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = FilterQuarter(_mm_unpacklo_epi16(outer, z), _mm_unpacklo_epi16(middle, z),
                                     _mm_unpacklo_epi16(inner, z));
    const __m128i hi = FilterQuarter(_mm_unpackhi_epi16(outer, z), _mm_unpackhi_epi16(middle, z),
                                     _mm_unpackhi_epi16(inner, z));
    return _mm_packs_epi32(lo, hi);  // -113..367 fits
}

// Byte pairs widened to 16 bits and added (low or high half of each lane).
__attribute__((target("sse2"))) inline __m128i SumLo(__m128i a, __m128i b) {
    const __m128i z = _mm_setzero_si128();
    return _mm_add_epi16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z));
}

__attribute__((target("sse2"))) inline __m128i SumHi(__m128i a, __m128i b) {
    const __m128i z = _mm_setzero_si128();
    return _mm_add_epi16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z));
}

__attribute__((target("sse2"))) void SixTapRow(const std::uint8_t* const r[6], std::uint8_t* out,
                                               std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i v[6];
        for (int k = 0; k < 6; ++k) {
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[k] + i));
        }
        const __m128i lo = FilterHalf(SumLo(v[0], v[5]), SumLo(v[1], v[4]), SumLo(v[2], v[3]));
        const __m128i hi = FilterHalf(SumHi(v[0], v[5]), SumHi(v[1], v[4]), SumHi(v[2], v[3]));
        // Unsigned saturation is the clamp: >= 255 -> 255, negative -> 0.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    detail::SixTapRowScalar(r, out, i, n);
}

__attribute__((target("sse2"))) void AverageRow(const std::uint8_t* a, const std::uint8_t* b,
                                                std::uint8_t* out, std::size_t n) {
    const __m128i one = _mm_set1_epi8(1);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // pavgb rounds up; take the odd bit back off to get (x + y) / 2.
        const __m128i avg =
            _mm_sub_epi8(_mm_avg_epu8(x, y), _mm_and_si128(_mm_xor_si128(x, y), one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), avg);
    }
    detail::AverageRowScalar(a, b, out, i, n);
}

}  // namespace

int DoubleLinesSse2(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW,
                    int dstH) {
    return detail::DoubleLinesWith(src, dst, srcW, srcH, dstW, dstH, SixTapRow, AverageRow);
}

}  // namespace travik::video

#endif
