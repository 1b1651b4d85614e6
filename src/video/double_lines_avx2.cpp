// AVX2 line doubler, 32 bytes per step. The six-tap rows use the decimal
// form of the filter in 16-bit integers: pmaddubsw forms the weighted pair
// sums straight from interleaved bytes, and a multiply-high divides by 50.
// Unpacking and packing both work within 128-bit lanes, so the bytes come
// back in order.
#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "video/double_lines.h"
#include "video/double_lines_rows.h"

namespace travik::video {
namespace {

__attribute__((target("avx2"))) inline __m256i Load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Weights for pmaddubsw on interleaved bytes (first row, second row).
__attribute__((target("avx2"))) inline __m256i PairWeights(int first, int second) {
    return _mm256_set1_epi16(static_cast<short>((first & 0xFF) | ((second & 0xFF) << 8)));
}

// 50 times the filtered value of sixteen bytes -> the value, not yet clamped high.
__attribute__((target("avx2"))) inline __m256i DivideFifty(__m256i fifty) {
    const __m256i positive = _mm256_max_epi16(fifty, _mm256_setzero_si256());
    return _mm256_srli_epi16(
        _mm256_mulhi_epu16(positive, _mm256_set1_epi16(static_cast<short>(detail::kDivideBy50))),
        detail::kDivideBy50Shift);
}

__attribute__((target("avx2"))) void SixTapRow(const std::uint8_t* const r[6], std::uint8_t* out,
                                               std::size_t n) {
    // 4 * (r0 + r5) - 11 * (r1 + r4) + 32 * (r2 + r3), as three pair sums;
    // the largest magnitude, 18360, fits a signed 16-bit lane.
    const __m256i w01 = PairWeights(4, -11);
    const __m256i w23 = PairWeights(32, 32);
    const __m256i w45 = PairWeights(-11, 4);
    const auto [r0, r1, r2, r3, r4, r5] = detail::TapRows(r);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v0 = Load(r0 + i), v1 = Load(r1 + i), v2 = Load(r2 + i);
        const __m256i v3 = Load(r3 + i), v4 = Load(r4 + i), v5 = Load(r5 + i);
        const __m256i lo = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(v0, v1), w01),
                             _mm256_maddubs_epi16(_mm256_unpacklo_epi8(v2, v3), w23)),
            _mm256_maddubs_epi16(_mm256_unpacklo_epi8(v4, v5), w45));
        const __m256i hi = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(v0, v1), w01),
                             _mm256_maddubs_epi16(_mm256_unpackhi_epi8(v2, v3), w23)),
            _mm256_maddubs_epi16(_mm256_unpackhi_epi8(v4, v5), w45));
        // Unsigned saturation clamps values above 255.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_packus_epi16(DivideFifty(lo), DivideFifty(hi)));
    }
    detail::SixTapRowDecimal(r, out, i, n);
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

int DoubleLinesAvx2Rgb32(const std::uint8_t* src, std::uint32_t* dst, int srcW, int srcH, int dstW,
                         int dstH) {
    return detail::DoubleLinesRgb32With(src, dst, srcW, srcH, dstW, dstH, SixTapRow, AverageRow);
}

}  // namespace travik::video

#endif
