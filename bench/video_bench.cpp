// Line doubling (704 x 288 -> 704 x 576) per implementation, and decoding per
// stream picture size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "video/double_lines.h"
#include "video/picture.h"

namespace {

using travik::video::Picture;

// The source is one 704 x 288 field; the destination keeps the width and doubles the height to
// 576.
constexpr int kSrcW = 704, kSrcH = 288, kDstH = 576;

std::vector<std::uint8_t> NoisyPicture(int w, int h) {
    // A smooth gradient with noise: roughly the entropy of camera pictures.
    std::mt19937 rng(42);
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                // In the middle of a 704 x 288 picture the gradient is (127 + 127) / 2 = 127, plus
                // noise from -16 to 15. The clamp below keeps the value in 0..255.
                const int v = (x * 255 / w + y * 255 / h) / 2 + static_cast<int>(rng() % 32) - 16;
                p[(static_cast<std::size_t>(y) * w + x) * 3 + c] =
                    static_cast<std::uint8_t>(v < 0     ? 0
                                              : v > 255 ? 255
                                                        : v);
            }
        }
    }
    return p;
}

using Doubler = int (*)(const std::uint8_t*, std::uint8_t*, int, int, int, int);

void BM_DoubleLines(benchmark::State& state, Doubler fn, bool (*available)()) {
    // An implementation the processor cannot run is reported as skipped instead of being called.
    if (!available()) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    const std::vector<std::uint8_t> src = NoisyPicture(kSrcW, kSrcH);
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(kSrcW) * kDstH * 3);
    for (auto _ : state) {
        // DoNotOptimize on the result and ClobberMemory keep the compiler from dropping the call
        // or its stores into dst.
        benchmark::DoNotOptimize(fn(src.data(), dst.data(), kSrcW, kSrcH, kSrcW, kDstH));
        benchmark::ClobberMemory();
    }
    // Throughput is counted in destination bytes, 704 x 576 x 3 = 1,216,512 per iteration.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(dst.size()));
}

bool Always() {
    return true;
}

BENCHMARK_CAPTURE(BM_DoubleLines, Portable, travik::video::DoubleLines, Always);
#if defined(__x86_64__) || defined(__i386__)
// The SSE2 and AVX2 variants are registered only for x86 builds; their availability functions are
// also checked at run time.
BENCHMARK_CAPTURE(BM_DoubleLines, Sse2, travik::video::DoubleLinesSse2,
                  travik::video::Sse2Available);
BENCHMARK_CAPTURE(BM_DoubleLines, Avx2, travik::video::DoubleLinesAvx2,
                  travik::video::Avx2Available);
#endif

void BM_Decode(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    std::vector<std::uint8_t> jpeg;
    const std::vector<std::uint8_t> pixels = NoisyPicture(w, h);
    // The picture is encoded once, outside the timed loop, so only decoding is measured.
    if (!Picture::EncodeBgrToJpeg(pixels.data(), w, h, jpeg)) {
        state.SkipWithError("encoding failed");
        return;
    }
    Picture picture;
    for (auto _ : state) {
        if (!picture.Decode(jpeg)) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(picture.Pixels());
    }
    // Reports the compressed size, which depends on the noise as well as the dimensions.
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
    state.SetItemsProcessed(state.iterations());
}

// Each pair is width and height, read back as range(0) and range(1).
BENCHMARK(BM_Decode)->Args({320, 240})->Args({352, 240})->Args({704, 240})->Args({704, 288});

}  // namespace
