// SSE2 line doubler, 16 bytes per step. The six-tap rows use the decimal
// form of the filter in 16-bit integers (SSE2 has no pmaddubsw, so the pair
// sums are widened, added and weighted), and a multiply-high divides by 50.
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "video/double_lines.h"
#include "video/double_lines_rows.h"

namespace travik::video {
namespace {

__attribute__((target("sse2"))) inline __m128i Load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Byte pairs widened to 16 bits and added (low or high half).
__attribute__((target("sse2"))) inline __m128i SumLo(__m128i a, __m128i b) {
    const __m128i z = _mm_setzero_si128();
    return _mm_add_epi16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z));
}

__attribute__((target("sse2"))) inline __m128i SumHi(__m128i a, __m128i b) {
    const __m128i z = _mm_setzero_si128();
    return _mm_add_epi16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z));
}

// Eight 16-bit pair sums -> eight filtered values, not yet clamped high.
// 4 * outer - 11 * middle + 32 * inner lies within -5610..18360.
__attribute__((target("sse2"))) inline __m128i FilterHalf(__m128i outer, __m128i middle,
                                                          __m128i inner) {
    const __m128i fifty = _mm_add_epi16(
        _mm_sub_epi16(_mm_slli_epi16(outer, 2), _mm_mullo_epi16(middle, _mm_set1_epi16(11))),
        _mm_slli_epi16(inner, 5));
    const __m128i positive = _mm_max_epi16(fifty, _mm_setzero_si128());
    return _mm_srli_epi16(
        _mm_mulhi_epu16(positive, _mm_set1_epi16(static_cast<short>(detail::kDivideBy50))),
        detail::kDivideBy50Shift);
}

__attribute__((target("sse2"))) void SixTapRow(const std::uint8_t* const r[6], std::uint8_t* out,
                                               std::size_t n) {
    const auto [r0, r1, r2, r3, r4, r5] = detail::TapRows(r);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v0 = Load(r0 + i), v1 = Load(r1 + i), v2 = Load(r2 + i);
        const __m128i v3 = Load(r3 + i), v4 = Load(r4 + i), v5 = Load(r5 + i);
        const __m128i lo = FilterHalf(SumLo(v0, v5), SumLo(v1, v4), SumLo(v2, v3));
        const __m128i hi = FilterHalf(SumHi(v0, v5), SumHi(v1, v4), SumHi(v2, v3));
        // Unsigned saturation clamps values above 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    detail::SixTapRowDecimal(r, out, i, n);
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

int DoubleLinesSse2Rgb32(const std::uint8_t* src, std::uint32_t* dst, int srcW, int srcH, int dstW,
                         int dstH) {
    return detail::DoubleLinesRgb32With(src, dst, srcW, srcH, dstW, dstH, SixTapRow, AverageRow);
}

}  // namespace travik::video

#endif
