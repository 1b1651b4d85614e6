// Line doubler for field-sized pictures (240 or 288 lines): even output rows
// are the source rows, odd rows are interpolated with a six-tap filter. Rows
// are 24-bit blue-green-red pixels without padding; the filter works on each
// byte on its own, so the channel order does not matter.
#pragma once

#include <cstdint>

namespace travik::video {

// The reference implementation. Returns 1, or 0 (touching nothing) for null
// pointers, sizes below 1, a destination wider than the source (the rows
// would be read past their end) or taller than twice the source.
int DoubleLines(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW, int dstH);

// SIMD versions. They copy and average rows exactly like DoubleLines but
// compute the six-tap rows with the decimal coefficients in integers
// (detail::SixTapByteDecimal): the same picture, except that a byte is one
// higher where the reference's single-precision rounding lands just below a
// whole number. Each may only be called when the processor has the
// instruction set (see the *Available functions); on other processors they
// are absent.
bool Sse2Available();
bool Avx2Available();
#if defined(__x86_64__) || defined(__i386__)
int DoubleLinesSse2(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW,
                    int dstH);
int DoubleLinesAvx2(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW,
                    int dstH);
#endif

// The fastest SIMD version this processor runs; the reference one where none.
int DoubleLinesSimd(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW,
                    int dstH);

// DoubleLinesSimd when `simdAllowed`, else DoubleLines.
int DoubleLinesAuto(bool simdAllowed, const std::uint8_t* src, std::uint8_t* dst, int srcW,
                    int srcH, int dstW, int dstH);

// The same doubling with the window's 32-bit pixels as output (see rgb32.h):
// `dst` holds dstW x dstH pixels, exactly the pixels of the 24-bit version
// converted row by row, without a 24-bit picture in between. Refuses what the
// 24-bit version refuses, and destinations wider than 1,024 pixels.
int DoubleLinesRgb32(const std::uint8_t* src, std::uint32_t* dst, int srcW, int srcH, int dstW,
                     int dstH);
#if defined(__x86_64__) || defined(__i386__)
int DoubleLinesSse2Rgb32(const std::uint8_t* src, std::uint32_t* dst, int srcW, int srcH, int dstW,
                         int dstH);
int DoubleLinesAvx2Rgb32(const std::uint8_t* src, std::uint32_t* dst, int srcW, int srcH, int dstW,
                         int dstH);
#endif
int DoubleLinesRgb32Auto(bool simdAllowed, const std::uint8_t* src, std::uint32_t* dst, int srcW,
                         int srcH, int dstW, int dstH);

}  // namespace travik::video
