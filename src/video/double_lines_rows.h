// Shared by the line doubler implementations: argument checks, the row walk,
// and the per-byte filter used for the reference rows and the SIMD tails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "video/rgb32.h"

namespace travik::video::detail {

inline constexpr float kOuter = 0.08f;   // rows s-2 and s+3
inline constexpr float kMiddle = 0.22f;  // rows s-1 and s+2 (subtracted)
inline constexpr float kInner = 0.64f;   // rows s and s+1

// One output byte of the six-tap filter. The expression order is the
// reference; the SIMD kernels do the same single-precision steps.
inline std::uint8_t SixTapByte(int outer, int middle, int inner) {
    const float v = kOuter * static_cast<float>(outer) - kMiddle * static_cast<float>(middle) +
                    kInner * static_cast<float>(inner);
    if (v >= 255.0f) {
        return 255;
    }
    if (v < 0.0f) {
        return 0;
    }
    return static_cast<std::uint8_t>(v);  // truncation toward zero
}

// The same filter with the decimal coefficients computed exactly: 50 times
// the filtered value is 4 * outer - 11 * middle + 32 * inner, so the result is
// that sum divided by 50, truncated and clamped. It never differs from
// SixTapByte by more than one (checked over every combination of the three
// sums), and only upwards: the single-precision coefficients lie a little
// below the decimal ones, so where the exact value is a whole number the
// reference's rounding can land one below it (for example on flat grey 209).
// The SIMD kernels compute this form.
inline std::uint8_t SixTapByteDecimal(int outer, int middle, int inner) {
    const int fifty = 4 * outer - 11 * middle + 32 * inner;
    if (fifty <= 0) {
        return 0;
    }
    const int v = fifty / 50;
    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

// fifty / 50 for 0 <= fifty <= 18360 (the largest sum: 32 * 510 + 4 * 510) as
// (fifty * kDivideBy50) >> 21, the form the SIMD kernels use on 16-bit lanes
// (high half of the product, then a shift by 5), exact over that whole range.
inline constexpr unsigned kDivideBy50 = 41944;
inline constexpr int kDivideBy50Shift = 5;
inline constexpr int kLargestFifty = 18360;

constexpr bool DivideBy50IsExact() {
    for (unsigned n = 0; n <= kLargestFifty; ++n) {
        if (((n * kDivideBy50) >> 16 >> kDivideBy50Shift) != n / 50) {
            return false;
        }
    }
    return true;
}
static_assert(DivideBy50IsExact());

inline void SixTapRowScalar(const std::uint8_t* const r[6], std::uint8_t* out, std::size_t from,
                            std::size_t n) {
    for (std::size_t i = from; i < n; ++i) {
        out[i] = SixTapByte(r[0][i] + r[5][i], r[1][i] + r[4][i], r[2][i] + r[3][i]);
    }
}

// The six row pointers as separate values. Kernels loop over these copies:
// their output may alias anything, so pointers read through the array would
// be loaded again after every store.
struct SixRows {
    const std::uint8_t *r0, *r1, *r2, *r3, *r4, *r5;
};
inline SixRows TapRows(const std::uint8_t* const r[6]) {
    return {r[0], r[1], r[2], r[3], r[4], r[5]};
}

inline void SixTapRowDecimal(const std::uint8_t* const r[6], std::uint8_t* out, std::size_t from,
                             std::size_t n) {
    for (std::size_t i = from; i < n; ++i) {
        out[i] = SixTapByteDecimal(r[0][i] + r[5][i], r[1][i] + r[4][i], r[2][i] + r[3][i]);
    }
}

inline void AverageRowScalar(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out,
                             std::size_t from, std::size_t n) {
    for (std::size_t i = from; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>((a[i] + b[i]) / 2);
    }
}

inline bool ValidDoubleLinesArgs(const std::uint8_t* src, const std::uint8_t* dst, int srcW,
                                 int srcH, int dstW, int dstH) {
    return src != nullptr && dst != nullptr && srcW > 0 && srcH > 0 && dstW > 0 && dstH > 0 &&
           dstW <= srcW && static_cast<long long>(dstH) <= 2LL * srcH;
}

// Walks the destination rows; `sixTap(rows, out, n)` and `average(a, b, out,
// n)` fill one interpolated row of n bytes.
template <typename SixTap, typename Average>
int DoubleLinesWith(const std::uint8_t* src, std::uint8_t* dst, int srcW, int srcH, int dstW,
                    int dstH, SixTap sixTap, Average average) {
    if (!ValidDoubleLinesArgs(src, dst, srcW, srcH, dstW, dstH)) {
        return 0;
    }
    const std::size_t srcStride = static_cast<std::size_t>(srcW) * 3;
    const std::size_t n = static_cast<std::size_t>(dstW) * 3;
    auto row = [&](int k) { return src + static_cast<std::size_t>(k) * srcStride; };
    for (int y = 0; y < dstH; ++y) {
        const int s = y / 2;
        std::uint8_t* out = dst + static_cast<std::size_t>(y) * n;
        if (y % 2 == 0 || s >= srcH - 1) {
            // Even rows, and the last odd row, which has no row below it. The
            // last-row test comes first so that pictures of one or two rows
            // never reach past their end.
            std::memcpy(out, row(s), n);
        } else if (s >= 2 && s < srcH - 3) {
            const std::uint8_t* const taps[6] = {row(s - 2), row(s - 1), row(s),
                                                 row(s + 1), row(s + 2), row(s + 3)};
            sixTap(taps, out, n);
        } else {
            average(row(s), row(s + 1), out, n);
        }
    }
    return 1;
}

// Rows wider than this are refused by the 32-bit walk (its row scratch lives
// on the stack).
inline constexpr int kMaxRgb32RowWidth = 1024;

// The same walk with 32-bit output rows (see rgb32.h): copied rows are
// converted straight from the source, interpolated rows are filtered into a
// scratch row that stays in the cache and converted from there. The pixels
// equal those of DoubleLinesWith converted afterwards.
template <typename SixTap, typename Average>
int DoubleLinesRgb32With(const std::uint8_t* src, std::uint32_t* dst, int srcW, int srcH, int dstW,
                         int dstH, SixTap sixTap, Average average) {
    if (!ValidDoubleLinesArgs(src, reinterpret_cast<const std::uint8_t*>(dst), srcW, srcH, dstW,
                              dstH) ||
        dstW > kMaxRgb32RowWidth) {
        return 0;
    }
    std::uint8_t scratch[kMaxRgb32RowWidth * 3];
    const std::size_t srcStride = static_cast<std::size_t>(srcW) * 3;
    const std::size_t n = static_cast<std::size_t>(dstW) * 3;
    auto row = [&](int k) { return src + static_cast<std::size_t>(k) * srcStride; };
    for (int y = 0; y < dstH; ++y) {
        const int s = y / 2;
        std::uint32_t* out = dst + static_cast<std::size_t>(y) * dstW;
        if (y % 2 == 0 || s >= srcH - 1) {
            ConvertRowToRgb32(row(s), out, dstW);
            continue;
        }
        if (s >= 2 && s < srcH - 3) {
            const std::uint8_t* const taps[6] = {row(s - 2), row(s - 1), row(s),
                                                 row(s + 1), row(s + 2), row(s + 3)};
            sixTap(taps, scratch, n);
        } else {
            average(row(s), row(s + 1), scratch, n);
        }
        ConvertRowToRgb32(scratch, out, dstW);
    }
    return 1;
}

}  // namespace travik::video::detail
