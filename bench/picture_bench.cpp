// The viewer's picture hand-over: the prepared 704 x 576 picture (blue, green,
// red bytes) made ready for the screen, and drawn 1:1 onto a window-sized
// RGB32 surface as the backing store is. Converting on the message thread
// into RGB32 rows against handing Qt the 24-bit rows and letting the paint
// convert them; and the 704 x 288 field doubled into 24-bit rows and then
// converted against doubled straight into RGB32 rows (what the viewer does).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <vector>

#include "video/double_lines.h"
#include "video/rgb32.h"

namespace {

constexpr int kW = 704, kH = 576;

std::vector<std::uint8_t> Picture24() {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(kW) * kH * 3);
    for (std::size_t i = 0; i < p.size(); ++i) {
        p[i] = static_cast<std::uint8_t>(i * 7 + i / 2113);
    }
    return p;
}

// Draws `image` 1:1 into the picture rectangle of a window-sized surface.
void DrawOnWindow(benchmark::State& state, const QImage& image) {
    QImage surface(kW + 18, kH + 200, QImage::Format_RGB32);
    QPainter p(&surface);
    for (auto _ : state) {
        p.drawImage(QRect(9, 84, kW, kH), image);
        benchmark::DoNotOptimize(surface.constBits());
    }
}

// The viewer's own row conversion into 32-bit pixels.
void BM_ConvertRows(benchmark::State& state) {
    const auto src = Picture24();
    std::vector<std::uint32_t> dst(static_cast<std::size_t>(kW) * kH);
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y) {
            travik::video::ConvertRowToRgb32(src.data() + y * kW * 3, dst.data() + y * kW, kW);
        }
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_ConvertRows)->MeasureProcessCPUTime();

// Qt's converter for the same rows.
void BM_QtConvert(benchmark::State& state) {
    const auto src = Picture24();
    const QImage in(src.data(), kW, kH, kW * 3, QImage::Format_BGR888);
    for (auto _ : state) {
        QImage out = in.convertToFormat(QImage::Format_RGB32);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_QtConvert)->MeasureProcessCPUTime();

// The paint: an RGB32 picture drawn 1:1 (a copy of rows).
void BM_DrawRgb32(benchmark::State& state) {
    const auto src = Picture24();
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        travik::video::ConvertRowToRgb32(src.data() + y * kW * 3, rows.data() + y * kW, kW);
    }
    DrawOnWindow(state, QImage(reinterpret_cast<const uchar*>(rows.data()), kW, kH, kW * 4,
                               QImage::Format_RGB32));
}
BENCHMARK(BM_DrawRgb32)->MeasureProcessCPUTime();

// The paint given the 24-bit rows: Qt converts while drawing.
void BM_DrawBgr888(benchmark::State& state) {
    const auto src = Picture24();
    DrawOnWindow(state, QImage(src.data(), kW, kH, kW * 3, QImage::Format_BGR888));
}
BENCHMARK(BM_DrawBgr888)->MeasureProcessCPUTime();

// The field doubled into 24-bit rows, then converted row by row.
void BM_DoubleThenConvert(benchmark::State& state) {
    const auto field = Picture24();  // the first 288 rows are the field
    std::vector<std::uint8_t> doubled(static_cast<std::size_t>(kW) * kH * 3);
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(kW) * kH);
    for (auto _ : state) {
        travik::video::DoubleLinesSimd(field.data(), doubled.data(), kW, kH / 2, kW, kH);
        for (int y = 0; y < kH; ++y) {
            travik::video::ConvertRowToRgb32(doubled.data() + y * kW * 3, rows.data() + y * kW, kW);
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_DoubleThenConvert)->MeasureProcessCPUTime();

// The field doubled straight into 32-bit rows.
void BM_DoubleIntoRgb32(benchmark::State& state) {
    const auto field = Picture24();
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(kW) * kH);
    for (auto _ : state) {
        travik::video::DoubleLinesRgb32Auto(true, field.data(), rows.data(), kW, kH / 2, kW, kH);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_DoubleIntoRgb32)->MeasureProcessCPUTime();

}  // namespace
