/*
 * Draws the simulator's moving test picture and formats the local clock text shown on it.
 * DrawTestScene paints in a fixed order: colour bars and a gradient first, then the moving sweep
 * bar and bouncing square, then the text lines stacked downward by TextLine, and last the alarm
 * and R.E.T.R. marks along the bottom, so later layers cover earlier ones. ClockText is
 * independent and supplies the string a caller may place in SceneInfo::clock.
 */
#include "test_scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace travik::sim {

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kYellow{255, 230, 0};
constexpr Rgb kRed{220, 20, 20};

constexpr Rgb kBars[] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                         {192, 0, 192},   {192, 0, 0},   {0, 0, 192}};

// Draws one line of text, as large as fits (at most `scale`), on a dark
// band; returns the y below it.
int TextLine(RgbImage& image, int y, const std::string& text, int scale, Rgb colour) {
    const int margin = 6;
    // Shrinks the scale one step at a time until the text fits inside both margins, but never
    // below 1, so a very long line at scale 1 can still overflow the image.
    while (scale > 1 && RgbImage::TextWidth(text, scale) > image.width() - 2 * margin) {
        --scale;
    }
    const int h = RgbImage::TextHeight(scale);
    // The dark band extends 3 pixels beyond the text on each side, which is why the next line
    // starts 8 pixels below the text height.
    image.FillRect(margin - 3, y - 3, RgbImage::TextWidth(text, scale) + 5, h + 6, kBlack);
    image.DrawText(margin, y, text, scale, colour);
    return y + h + 8;
}

}  // namespace

void DrawTestScene(RgbImage& image, const SceneInfo& info) {
    const int w = image.width();
    const int h = image.height();
    // Colour bars in the upper part, a channel-tinted gradient below.
    const int barsHeight = h / 3;
    const int barWidth = std::max(w / 7, 1);
    for (int i = 0; i < 7; ++i) {
        // The last bar takes whatever width is left, so the bars always reach the right edge even
        // when w is not a multiple of 7.
        image.FillRect(i * barWidth, 0, i == 6 ? w - 6 * barWidth : barWidth, barsHeight, kBars[i]);
    }
    for (int y = barsHeight; y < h; ++y) {
        // The shade runs from 40 at the first gradient row toward 160 at the bottom; channel 2
        // tints the gradient green and every other channel tints it blue.
        const auto shade =
            static_cast<std::uint8_t>(40 + 120 * (y - barsHeight) / std::max(h - barsHeight, 1));
        const Rgb tint = info.channel == 2 ? Rgb{20, shade, 40} : Rgb{20, 40, shade};
        image.FillRect(0, y, w, 1, tint);
    }
    // Motion: a sweeping bar and a bouncing square.
    const int sweep = static_cast<int>((info.frameNumber * 6u) % static_cast<unsigned>(w));
    image.FillRect(sweep, 0, 6, h, kWhite);
    const int side = std::max(h / 8, 8);
    const int spanX = std::max(w - side, 1);
    const int spanY = std::max(h - side, 1);
    // Each position runs over twice its span and is folded back past the span, so the square
    // bounces. For example, with w 320 and h 240, side is 30 and spanX is 290; frame 70 gives 350,
    // which folds to 580 - 350 = 230.
    const int px = static_cast<int>((info.frameNumber * 5u) % (2u * spanX));
    const int py = static_cast<int>((info.frameNumber * 3u) % (2u * spanY));
    image.FillRect(px < spanX ? px : 2 * spanX - px, py < spanY ? py : 2 * spanY - py, side, side,
                   kYellow);

    const int big = w >= 640 ? 4 : 3;
    const int small = w >= 640 ? 2 : 1;
    char frame[32];
    std::snprintf(frame, sizeof frame, "FRAME %010u", info.frameNumber);
    int y = 8;
    y = TextLine(image, y, "CH " + std::to_string(info.channel), big, kWhite);
    if (!info.clock.empty()) {
        y = TextLine(image, y, info.clock, big - 1, kWhite);
    }
    y = TextLine(image, y, frame, big - 1, kWhite);
    y = TextLine(image, y, "KEY " + (info.keyText.empty() ? std::string("-") : info.keyText),
                 small + 1, kYellow);
    if (!info.caption.empty()) {
        TextLine(image, y, info.caption, small, kWhite);
    }
    // The alarm band and the R.E.T.R. mark share this baseline, which sits one large-text height
    // plus 10 above the bottom edge.
    const int bottom = h - RgbImage::TextHeight(big) - 10;
    if (info.alarm) {
        image.FillRect(0, bottom - 4, w / 2, RgbImage::TextHeight(big) + 10, kRed);
        image.DrawText(8, bottom, "ALARM", big, kWhite);
    }
    if (info.retr) {
        const std::string retr = "R.E.T.R.";
        image.DrawText(w - RgbImage::TextWidth(retr, small + 1) - 8, bottom, retr, small + 1,
                       kYellow);
    }
}

std::string ClockText() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the current second; time_t alone holds only whole seconds.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace travik::sim
