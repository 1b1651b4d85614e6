// A plain 24-bit picture (red, green, blue per pixel, top row first) and the
// few drawing operations of the test scene.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace travik::sim {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

class RgbImage {
  public:
    RgbImage() = default;
    RgbImage(int width, int height) { Resize(width, height); }

    // Keeps the allocation when the picture gets smaller.
    void Resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }
    std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_ * 3; }

    // Clipped to the picture.
    void FillRect(int x, int y, int w, int h, Rgb colour);

    // 5x7 glyphs enlarged `scale` times, one blank column between glyphs;
    // clipped. Lower case is drawn as upper case; unknown characters as a box.
    void DrawText(int x, int y, std::string_view text, int scale, Rgb colour);

    static int TextWidth(std::string_view text, int scale) {
        return static_cast<int>(text.size()) * 6 * scale;
    }
    static int TextHeight(int scale) { return 7 * scale; }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace travik::sim
