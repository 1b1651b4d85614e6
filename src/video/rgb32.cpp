#include "video/rgb32.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace travik::video {
namespace {

void ConvertPixels(const std::uint8_t* bgr, std::uint32_t* out, int from, int width) {
    bgr += static_cast<std::ptrdiff_t>(from) * 3;
    for (int x = from; x < width; ++x, bgr += 3) {
        out[x] = 0xFF000000u | (std::uint32_t{bgr[2]} << 16) | (std::uint32_t{bgr[1]} << 8) |
                 std::uint32_t{bgr[0]};
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step with one byte shuffle. A 16-byte load holds 4 pixels and
// 4 bytes more, so the vector steps stop where those would pass the row.
__attribute__((target("ssse3"))) void ConvertRowSsse3(const std::uint8_t* bgr, std::uint32_t* out,
                                                      int width) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + x * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(in, spread), opaque));
    }
    ConvertPixels(bgr, out, x, width);
}

// Eight pixels a step: the same shuffle in both 128-bit lanes, the high lane
// loaded from the fifth pixel on. The shuffles were the conversion's limit.
// The second load reaches 4 bytes past the step's 24, so the steps stop
// where those would pass the row; the rest goes four pixels a step.
__attribute__((target("avx2"))) void ConvertRowAvx2(const std::uint8_t* bgr, std::uint32_t* out,
                                                    int width) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                            1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 10 <= width; x += 8) {
        const std::uint8_t* p = bgr + x * 3;
        const __m256i in = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_or_si256(_mm256_shuffle_epi8(in, spread), opaque));
    }
    ConvertRowSsse3(bgr + x * 3, out + x, width - x);
}
#endif

}  // namespace

void ConvertRowToRgb32(const std::uint8_t* bgr, std::uint32_t* out, int width) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (avx2) {
        ConvertRowAvx2(bgr, out, width);
        return;
    }
    if (ssse3) {
        ConvertRowSsse3(bgr, out, width);
        return;
    }
#endif
    ConvertPixels(bgr, out, 0, width);
}

}  // namespace travik::video
