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
};

bool Always() {
    return true;
}

std::vector<Implementation> Implementations() {
    std::vector<Implementation> all{{"Portable", DoubleLines, Always}};
#if defined(__x86_64__) || defined(__i386__)
    all.push_back({"Sse2", DoubleLinesSse2, Sse2Available});
    all.push_back({"Avx2", DoubleLinesAvx2, Avx2Available});
#endif
    all.push_back({"Simd", DoubleLinesSimd, Always});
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
// 0.08*(a+f) - 0.22*(b+e) + 0.64*(c+d), clamped, truncated.
struct HandColumn {
    std::uint8_t rows[6];
    std::uint8_t sixTap;
};
constexpr HandColumn kHand[] = {
    {{10, 20, 30, 200, 40, 50}, 138},  // 4.8 - 13.2 + 147.2 = 138.8
    {{0, 0, 255, 255, 0, 0}, 255},     // 326.4 clamps high
    {{0, 255, 0, 0, 255, 0}, 0},       // -112.2 clamps low
    {{0, 0, 78, 78, 0, 0}, 99},        // 99.84 truncates, not rounds
};

TEST_P(DoubleLinesImpl, Doubles640x240ToFullFrame) {
    constexpr int kW = 640, kH = 240, kStride = kW * 3;
    std::vector<std::uint8_t> src = RandomPicture(kW, kH, 1);
    auto at = [&](int row, int byte) -> std::uint8_t& { return src[row * kStride + byte]; };
    for (int b = 0; b < 4; ++b) {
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
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(out(5, b), kHand[b].sixTap) << "byte " << b;
        EXPECT_EQ(out(473, b), kHand[b].sixTap) << "byte " << b;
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

TEST_P(DoubleLinesImpl, MatchesThePortableVersionBitForBit) {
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
        const std::size_t n = static_cast<std::size_t>(s.dw) * s.dh * 3;
        std::vector<std::uint8_t> expected(n), actual(n);
        ASSERT_EQ(DoubleLines(src.data(), expected.data(), s.sw, s.sh, s.dw, s.dh), 1);
        ASSERT_EQ(Run(src.data(), actual.data(), s.sw, s.sh, s.dw, s.dh), 1);
        std::size_t differing = 0;
        int largest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (expected[i] != actual[i]) {
                ++differing;
                largest = std::max(largest, std::abs(expected[i] - actual[i]));
            }
        }
        EXPECT_EQ(differing, 0u) << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh
                                 << ", largest difference " << largest;
    }
}

INSTANTIATE_TEST_SUITE_P(AllImplementations, DoubleLinesImpl,
                         ::testing::ValuesIn(Implementations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace travik::video
