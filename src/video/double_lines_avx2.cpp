// AVX2 line doubler: 32 bytes per step, the same single-precision operations
// in the same order as the reference, so the output is identical. Unpacking
// and packing both work within 128-bit lanes, so the bytes come back in order.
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

// Eight 32-bit pair sums -> eight filtered values (not yet clamped).
__attribute__((target("avx2"))) inline __m256i FilterQuarter(__m256i outer, __m256i middle,
                                                             __m256i inner) {
    const __m256 v = _mm256_add_ps(
        _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(detail::kOuter), _mm256_cvtepi32_ps(outer)),
                      _mm256_mul_ps(_mm256_set1_ps(detail::kMiddle), _mm256_cvtepi32_ps(middle))),
        _mm256_mul_ps(_mm256_set1_ps(detail::kInner), _mm256_cvtepi32_ps(inner)));
    return _mm256_cvttps_epi32(v);
}

// Sixteen 16-bit pair sums -> sixteen filtered values as signed 16-bit.
__attribute__((target("avx2"))) inline __m256i FilterHalf(__m256i outer, __m256i middle,
                                                          __m256i inner) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i lo =
        FilterQuarter(_mm256_unpacklo_epi16(outer, z), _mm256_unpacklo_epi16(middle, z),
                      _mm256_unpacklo_epi16(inner, z));
    const __m256i hi =
        FilterQuarter(_mm256_unpackhi_epi16(outer, z), _mm256_unpackhi_epi16(middle, z),
                      _mm256_unpackhi_epi16(inner, z));
    return _mm256_packs_epi32(lo, hi);  // -113..367 fits
}

// Byte pairs widened to 16 bits and added (low or high half of each lane).
__attribute__((target("avx2"))) inline __m256i SumLo(__m256i a, __m256i b) {
    const __m256i z = _mm256_setzero_si256();
    return _mm256_add_epi16(_mm256_unpacklo_epi8(a, z), _mm256_unpacklo_epi8(b, z));
}

__attribute__((target("avx2"))) inline __m256i SumHi(__m256i a, __m256i b) {
    const __m256i z = _mm256_setzero_si256();
    return _mm256_add_epi16(_mm256_unpackhi_epi8(a, z), _mm256_unpackhi_epi8(b, z));
}

__attribute__((target("avx2"))) void SixTapRow(const std::uint8_t* const r[6], std::uint8_t* out,
                                               std::size_t n) {
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i v[6];
        for (int k = 0; k < 6; ++k) {
            v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r[k] + i));
        }
        const __m256i lo = FilterHalf(SumLo(v[0], v[5]), SumLo(v[1], v[4]), SumLo(v[2], v[3]));
        const __m256i hi = FilterHalf(SumHi(v[0], v[5]), SumHi(v[1], v[4]), SumHi(v[2], v[3]));
        // Unsigned saturation is the clamp: >= 255 -> 255, negative -> 0.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    detail::SixTapRowScalar(r, out, i, n);
}

__attribute__((target("avx2"))) void AverageRow(const std::uint8_t* a, const std::uint8_t* b,
                                                std::uint8_t* out, std::size_t n) {
    const __m256i one = _mm256_set1_epi8(1);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // pavgb rounds up; take the odd bit back off to get (x + y) / 2.
        const __m256i avg =
            _mm256_sub_epi8(_mm256_avg_epu8(x, y), _mm256_and_si256(_mm256_xor_si256(x, y), one));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), avg);
    }
    detail::AverageRowScalar(a, b, out, i, n);
}

}  // namespace

int DoubleLinesAvx2(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW,
                    int dstH) {
    return detail::DoubleLinesWith(src, dst, srcW, srcH, dstW, dstH, SixTapRow, AverageRow);
}

}  // namespace travik::video

#endif
