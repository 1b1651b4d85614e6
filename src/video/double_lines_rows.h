// Shared by the line doubler implementations: argument checks, the row walk,
// and the per-byte filter used for the reference rows and the SIMD tails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

inline void SixTapRowScalar(const std::uint8_t* const r[6], std::uint8_t* out, std::size_t from,
                            std::size_t n) {
    for (std::size_t i = from; i < n; ++i) {
        out[i] = SixTapByte(r[0][i] + r[5][i], r[1][i] + r[4][i], r[2][i] + r[3][i]);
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

}  // namespace travik::video::detail
