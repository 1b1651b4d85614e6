#include "video/double_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace travik::video {
namespace {

using Impl = int (*)(const std::uint8_t*, std::uint8_t*, int, int, int, int);

struct Implementation {
    std::string name;
    Impl fn;
    bool (*available)();
    bool decimal;  // six-tap rows with the decimal coefficients (the SIMD kernels)
};

void PrintTo(const Implementation& impl, std::ostream* os) {
    *os << impl.name;
}

bool Always() {
    return true;
}

std::vector<Implementation> Implementations() {
    std::vector<Implementation> all{{"Portable", DoubleLines, Always, false}};
#if defined(__x86_64__) || defined(__i386__)
    all.push_back({"Sse2", DoubleLinesSse2, Sse2Available, true});
    all.push_back({"Avx2", DoubleLinesAvx2, Avx2Available, true});
#endif
    all.push_back({"Simd", DoubleLinesSimd, Always, Sse2Available() || Avx2Available()});
    return all;
}

// Random bytes, with runs of 0 and 255 so that the clamps are exercised.
std::vector<std::uint8_t> RandomPicture(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 3);
    for (auto& b : p) {
        const unsigned r = rng();
        b = (r % 8 == 0) ? 0 : (r % 8 == 1) ? 255 : static_cast<std::uint8_t>(r >> 8);
    }
    return p;
}

class DoubleLinesImpl : public ::testing::TestWithParam<Implementation> {
  protected:
    void SetUp() override {
        if (!GetParam().available()) {
            GTEST_SKIP() << GetParam().name << " not supported by this processor";
        }
    }
    int Run(const std::uint8_t* src, std::uint8_t* dst, int sw, int sh, int dw, int dh) {
        return GetParam().fn(src, dst, sw, sh, dw, dh);
    }
};

// Source byte values down one byte column, rows k..k+5, and the filter
// output for the odd row between rows k+2 and k+3, worked out by hand:
// 0.08*(a+f) - 0.22*(b+e) + 0.64*(c+d), clamped, truncated; in single
// precision (the reference) and with the decimal coefficients (SIMD).
struct HandColumn {
    std::uint8_t rows[6];
    std::uint8_t sixTap;
    std::uint8_t decimal;
};
constexpr HandColumn kHand[] = {
    {{10, 20, 30, 200, 40, 50}, 138, 138},  // 4.8 - 13.2 + 147.2 = 138.8
    {{0, 0, 255, 255, 0, 0}, 255, 255},     // 326.4 clamps high
    {{0, 255, 0, 0, 255, 0}, 0, 0},         // -112.2 clamps low
    {{0, 0, 78, 78, 0, 0}, 99, 99},         // 99.84 truncates, not rounds
    // Flat grey 209 is exactly 209; the single-precision coefficients sum to
    // a little under one and the reference's rounding lands at 208.99998.
    {{209, 209, 209, 209, 209, 209}, 208, 209},
};
constexpr int kHandColumns = sizeof kHand / sizeof kHand[0];

TEST_P(DoubleLinesImpl, Doubles640x240ToFullFrame) {
    constexpr int kW = 640, kH = 240, kStride = kW * 3;
    std::vector<std::uint8_t> src = RandomPicture(kW, kH, 1);
    auto at = [&](int row, int byte) -> std::uint8_t& { return src[row * kStride + byte]; };
    for (int b = 0; b < kHandColumns; ++b) {
        for (int k = 0; k < 6; ++k) {
            at(k, b) = kHand[b].rows[k];           // top: rows 0..5
            at(kH - 6 + k, b) = kHand[b].rows[k];  // bottom: rows 234..239
        }
    }
    std::vector<std::uint8_t> dst(kW * 480 * 3);
    ASSERT_EQ(Run(src.data(), dst.data(), kW, kH, kW, 480), 1);
    auto out = [&](int row, int byte) { return dst[row * kStride + byte]; };

    for (int y = 0; y < 480; y += 2) {
        ASSERT_TRUE(std::equal(src.begin() + (y / 2) * kStride, src.begin() + (y / 2 + 1) * kStride,
                               dst.begin() + y * kStride))
            << "row " << y;
    }
    for (int b = 0; b < kStride; ++b) {
        // Rows 1 and 3 and the odd rows next to the bottom are plain averages.
        EXPECT_EQ(out(1, b), (at(0, b) + at(1, b)) / 2) << b;
        EXPECT_EQ(out(3, b), (at(1, b) + at(2, b)) / 2) << b;
        EXPECT_EQ(out(475, b), (at(237, b) + at(238, b)) / 2) << b;
        EXPECT_EQ(out(477, b), (at(238, b) + at(239, b)) / 2) << b;
        EXPECT_EQ(out(479, b), at(239, b)) << b;
    }
    for (int b = 0; b < kHandColumns; ++b) {
        const int expected = GetParam().decimal ? kHand[b].decimal : kHand[b].sixTap;
        EXPECT_EQ(out(5, b), expected) << "byte " << b;
        EXPECT_EQ(out(473, b), expected) << "byte " << b;
    }
    // Hand-worked averages: floor, where a rounding average would give 128.
    EXPECT_EQ(out(3, 1), 127);
    EXPECT_EQ(out(1, 2), 127);
}

TEST_P(DoubleLinesImpl, RefusesArgumentsThatWouldLeaveTheBuffers) {
    std::vector<std::uint8_t> src(16 * 4 * 3, 7);
    std::vector<std::uint8_t> dst(16 * 8 * 3, 0xAA);
    struct Case {
        const std::uint8_t* s;
        std::uint8_t* d;
        int sw, sh, dw, dh;
    };
    const Case cases[] = {
        {nullptr, dst.data(), 16, 4, 16, 8},     {src.data(), nullptr, 16, 4, 16, 8},
        {src.data(), dst.data(), 15, 4, 16, 8},  // wider than the source
        {src.data(), dst.data(), 16, 4, 16, 9},  // taller than twice the source
        {src.data(), dst.data(), 0, 4, 0, 8},    {src.data(), dst.data(), 16, 0, 16, 0},
        {src.data(), dst.data(), -16, 4, 16, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.s, c.d, c.sw, c.sh, c.dw, c.dh), 0)
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
    EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](std::uint8_t b) { return b == 0xAA; }));
}

TEST_P(DoubleLinesImpl, PicturesOfOneAndTwoRowsStayInside) {
    // Exact-size buffers: the sanitizer build catches any read past them.
    const std::vector<std::uint8_t> one{10, 20, 30};
    std::vector<std::uint8_t> out(2 * 3);
    ASSERT_EQ(Run(one.data(), out.data(), 1, 1, 1, 2), 1);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{10, 20, 30, 10, 20, 30}));

    const std::vector<std::uint8_t> two{10, 20, 30, 11, 40, 255};
    out.assign(4 * 3, 0);
    ASSERT_EQ(Run(two.data(), out.data(), 1, 2, 1, 4), 1);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{10, 20, 30, 10, 30, 142, 11, 40, 255, 11, 40, 255}));
}

TEST_P(DoubleLinesImpl, CropsToANarrowerDestination) {
    const std::vector<std::uint8_t> src = RandomPicture(9, 6, 2);
    std::vector<std::uint8_t> narrow(4 * 12 * 3), full(9 * 12 * 3);
    ASSERT_EQ(Run(src.data(), narrow.data(), 9, 6, 4, 12), 1);
    ASSERT_EQ(Run(src.data(), full.data(), 9, 6, 9, 12), 1);
    for (int y = 0; y < 12; ++y) {
        EXPECT_TRUE(std::equal(narrow.begin() + y * 12, narrow.begin() + (y + 1) * 12,
                               full.begin() + y * 27))
            << "row " << y;
    }
}

// Every SIMD kernel against the reference on random pictures: copies and
// averages identical, six-tap bytes equal to the decimal filter worked out
// here, which is the reference's value or one above it, the latter only where
// the decimal value is a whole number.
TEST_P(DoubleLinesImpl, MatchesTheReferenceAndTheDecimalFilter) {
    if (GetParam().fn == DoubleLines) {
        GTEST_SKIP() << "the reference itself";
    }
    struct Size {
        int sw, sh, dw, dh;
    };
    const Size sizes[] = {{640, 240, 640, 480}, {704, 240, 704, 480}, {704, 288, 704, 576},
                          {357, 101, 357, 202}, {703, 288, 701, 575}, {5, 7, 5, 14},
                          {11, 3, 11, 6}};
    unsigned seed = 10;
    for (const Size& s : sizes) {
        const std::vector<std::uint8_t> src = RandomPicture(s.sw, s.sh, seed++);
        const std::size_t srcStride = static_cast<std::size_t>(s.sw) * 3;
        const std::size_t n = static_cast<std::size_t>(s.dw) * 3;
        std::vector<std::uint8_t> reference(n * s.dh), actual(n * s.dh);
        ASSERT_EQ(DoubleLines(src.data(), reference.data(), s.sw, s.sh, s.dw, s.dh), 1);
        ASSERT_EQ(Run(src.data(), actual.data(), s.sw, s.sh, s.dw, s.dh), 1);
        std::size_t oneAbove = 0;
        for (int y = 0; y < s.dh; ++y) {
            const int r = y / 2;
            const bool sixTap = GetParam().decimal && y % 2 == 1 && r >= 2 && r < s.sh - 3;
            for (std::size_t b = 0; b < n; ++b) {
                const std::size_t i = y * n + b;
                if (!sixTap) {
                    ASSERT_EQ(actual[i], reference[i]) << "row " << y << " byte " << b;
                    continue;
                }
                auto at = [&](int row) { return src[row * srcStride + b]; };
                const int fifty = 4 * (at(r - 2) + at(r + 3)) - 11 * (at(r - 1) + at(r + 2)) +
                                  32 * (at(r) + at(r + 1));
                const int decimal = std::clamp(fifty, 0, 255 * 50) / 50;
                ASSERT_EQ(actual[i], decimal) << "row " << y << " byte " << b;
                if (actual[i] != reference[i]) {
                    ASSERT_EQ(actual[i], reference[i] + 1) << "row " << y << " byte " << b;
                    ASSERT_EQ(fifty % 50, 0) << "row " << y << " byte " << b;
                    ++oneAbove;
                }
            }
        }
        if (GetParam().decimal && s.sh >= 100) {
            // About one tap combination in two hundred: the test would not
            // see the difference without them.
            EXPECT_GT(oneAbove, 0u) << s.sw << "x" << s.sh;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllImplementations, DoubleLinesImpl,
                         ::testing::ValuesIn(Implementations()),
                         [](const auto& info) { return info.param.name; });

// The 32-bit output for the window: each implementation's pixels are its own
// 24-bit rows converted, over sizes that reach every branch of the row walk
// (one and two source rows, averaged and filtered rows, an odd last row,
// cropped and odd widths around the vector steps). Exact-size destinations
// with guard pixels after them: nothing is written past the picture.
using Impl32 = int (*)(const std::uint8_t*, std::uint32_t*, int, int, int, int);
struct Rgb32Pair {
    std::string name;
    Impl fn24;
    Impl32 fn32;
    bool (*available)();
};

TEST(DoubleLinesRgb32, EachImplementationGivesItsOwnRowsConverted) {
    std::vector<Rgb32Pair> pairs{{"Portable", DoubleLines, DoubleLinesRgb32, Always}};
#if defined(__x86_64__) || defined(__i386__)
    pairs.push_back({"Sse2", DoubleLinesSse2, DoubleLinesSse2Rgb32, Sse2Available});
    pairs.push_back({"Avx2", DoubleLinesAvx2, DoubleLinesAvx2Rgb32, Avx2Available});
#endif
    struct Size {
        int sw, sh, dw, dh;
    };
    const Size sizes[] = {{1, 1, 1, 2},         {3, 2, 3, 4},       {5, 3, 5, 6},
                          {7, 6, 7, 12},        {11, 7, 11, 13},    {17, 9, 13, 18},
                          {33, 12, 31, 24},     {45, 20, 45, 40},   {640, 240, 640, 480},
                          {704, 288, 704, 576}, {1024, 6, 1024, 12}};
    constexpr std::uint32_t kGuard = 0x5A5A5A5Au;
    for (const Rgb32Pair& pair : pairs) {
        if (!pair.available()) {
            continue;
        }
        for (const Size& z : sizes) {
            const std::vector<std::uint8_t> src = RandomPicture(z.sw, z.sh, z.sw * 31 + z.sh);
            const std::size_t pixels = static_cast<std::size_t>(z.dw) * z.dh;
            std::vector<std::uint8_t> rows(pixels * 3);
            ASSERT_EQ(pair.fn24(src.data(), rows.data(), z.sw, z.sh, z.dw, z.dh), 1);
            std::vector<std::uint32_t> out(pixels + 4, kGuard);
            ASSERT_EQ(pair.fn32(src.data(), out.data(), z.sw, z.sh, z.dw, z.dh), 1)
                << pair.name << " " << z.sw << "x" << z.sh;
            for (std::size_t i = 0; i < pixels; ++i) {
                const std::uint8_t* p = &rows[i * 3];
                const std::uint32_t expected =
                    0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
                ASSERT_EQ(out[i], expected) << pair.name << " " << z.sw << "x" << z.sh << " -> "
                                            << z.dw << "x" << z.dh << " pixel " << i;
            }
            for (std::size_t i = pixels; i < out.size(); ++i) {
                ASSERT_EQ(out[i], kGuard) << pair.name << " wrote past the picture";
            }
        }
    }
    // The dispatcher picks one of them, or the reference when SIMD is not allowed.
    const std::vector<std::uint8_t> src = RandomPicture(704, 288, 5);
    std::vector<std::uint8_t> simd24(704 * 576 * 3), plain24(704 * 576 * 3);
    std::vector<std::uint32_t> simd32(704 * 576), plain32(704 * 576);
    ASSERT_EQ(DoubleLinesAuto(true, src.data(), simd24.data(), 704, 288, 704, 576), 1);
    ASSERT_EQ(DoubleLinesAuto(false, src.data(), plain24.data(), 704, 288, 704, 576), 1);
    ASSERT_EQ(DoubleLinesRgb32Auto(true, src.data(), simd32.data(), 704, 288, 704, 576), 1);
    ASSERT_EQ(DoubleLinesRgb32Auto(false, src.data(), plain32.data(), 704, 288, 704, 576), 1);
    for (std::size_t i = 0; i < simd32.size(); ++i) {
        ASSERT_EQ(simd32[i] & 0xFFFFFFu, std::uint32_t{simd24[i * 3 + 2]} << 16 |
                                             std::uint32_t{simd24[i * 3 + 1]} << 8 | simd24[i * 3])
            << i;
        ASSERT_EQ(plain32[i] & 0xFFFFFFu, std::uint32_t{plain24[i * 3 + 2]} << 16 |
                                              std::uint32_t{plain24[i * 3 + 1]} << 8 |
                                              plain24[i * 3])
            << i;
    }
}

TEST(DoubleLinesRgb32, RefusesWhatTheRowsWouldNotHold) {
    std::vector<std::uint8_t> src(1100 * 4 * 3, 7);
    std::vector<std::uint32_t> dst(1100 * 8, 0xAAAAAAAAu);
    struct Case {
        const std::uint8_t* s;
        std::uint32_t* d;
        int sw, sh, dw, dh;
    };
    const Case cases[] = {
        {nullptr, dst.data(), 16, 4, 16, 8},        {src.data(), nullptr, 16, 4, 16, 8},
        {src.data(), dst.data(), 15, 4, 16, 8},     {src.data(), dst.data(), 16, 4, 16, 9},
        {src.data(), dst.data(), 16, 0, 16, 0},     {src.data(), dst.data(), -16, 4, 16, 8},
        {src.data(), dst.data(), 1100, 4, 1025, 8},  // wider than the row scratch
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DoubleLinesRgb32Auto(true, c.s, c.d, c.sw, c.sh, c.dw, c.dh), 0)
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
        EXPECT_EQ(DoubleLinesRgb32(c.s, c.d, c.sw, c.sh, c.dw, c.dh), 0);
    }
    EXPECT_TRUE(
        std::all_of(dst.begin(), dst.end(), [](std::uint32_t p) { return p == 0xAAAAAAAAu; }));
}

}  // namespace
}  // namespace travik::video
