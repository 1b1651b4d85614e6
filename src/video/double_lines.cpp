// The reference rounds every multiply and add on its own, even where the
// build enables FMA, so its output is the same on every build.
#if defined(__clang__)
#pragma clang fp contract(off)
#else
#pragma GCC optimize("fp-contract=off")
#endif

#include "video/double_lines.h"

#include "video/double_lines_rows.h"

namespace travik::video {
namespace {

void SixTapRow(const std::uint8_t* const r[6], std::uint8_t* out, std::size_t n) {
    detail::SixTapRowScalar(r, out, 0, n);
}

// Truncating average of the two neighbouring rows, used for odd rows near the top and bottom where
// the six taps would reach outside the picture.
void AverageRow(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, std::size_t n) {
    detail::AverageRowScalar(a, b, out, 0, n);
}

}  // namespace

// The argument checks and the row walk live in DoubleLinesWith; this only supplies the scalar row
// kernels.
int DoubleLines(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW,
                int dstH) {
    return detail::DoubleLinesWith(src, dst, srcW, srcH, dstW, dstH, SixTapRow, AverageRow);
}

int DoubleLinesRgb32(const std::uint8_t* src, std::uint32_t* dst, int srcW, int srcH, int dstW,
                     int dstH) {
    return detail::DoubleLinesRgb32With(src, dst, srcW, srcH, dstW, dstH, SixTapRow, AverageRow);
}

#if defined(__x86_64__) || defined(__i386__)

bool Sse2Available() {
    // The function-local static asks the processor once, on the first call; later calls read the
    // stored answer.
    static const bool available = __builtin_cpu_supports("sse2");
    return available;
}

bool Avx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

int DoubleLinesSimd(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW,
                    int dstH) {
    // AVX2 is tried before SSE2 because it handles 32 bytes per step; a processor with neither
    // gets the reference.
    if (Avx2Available()) {
        return DoubleLinesAvx2(src, dst, srcW, srcH, dstW, dstH);
    }
    if (Sse2Available()) {
        return DoubleLinesSse2(src, dst, srcW, srcH, dstW, dstH);
    }
    return DoubleLines(src, dst, srcW, srcH, dstW, dstH);
}

#else

// Off x86 the SIMD kernels are not built, so both queries report false and every dispatcher falls
// back to the reference.
bool Sse2Available() {
    return false;
}
bool Avx2Available() {
    return false;
}

int DoubleLinesSimd(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW,
                    int dstH) {
    return DoubleLines(src, dst, srcW, srcH, dstW, dstH);
}

#endif

int DoubleLinesRgb32Auto(bool simdAllowed, const std::uint8_t* src, std::uint32_t* dst, int srcW,
                         int srcH, int dstW, int dstH) {
    // With SIMD refused, the output is exactly the reference's.
    if (!simdAllowed) {
        return DoubleLinesRgb32(src, dst, srcW, srcH, dstW, dstH);
    }
#if defined(__x86_64__) || defined(__i386__)
    if (Avx2Available()) {
        return DoubleLinesAvx2Rgb32(src, dst, srcW, srcH, dstW, dstH);
    }
    if (Sse2Available()) {
        return DoubleLinesSse2Rgb32(src, dst, srcW, srcH, dstW, dstH);
    }
#endif
    // Reached when neither instruction set is present, and always on other architectures.
    return DoubleLinesRgb32(src, dst, srcW, srcH, dstW, dstH);
}

int DoubleLinesAuto(bool simdAllowed, const std::uint8_t* src, std::uint8_t* dst, int srcW,
                    int srcH, int dstW, int dstH) {
    return simdAllowed ? DoubleLinesSimd(src, dst, srcW, srcH, dstW, dstH)
                       : DoubleLines(src, dst, srcW, srcH, dstW, dstH);
}

}  // namespace travik::video
