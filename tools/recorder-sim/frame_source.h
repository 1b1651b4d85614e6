// The pictures a stream sends: drawn and encoded for every frame, or taken in
// turn from a set encoded once and shared by all streams with the same
// settings (fast enough for thousands of frames per second).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "core/bytes.h"
#include "jpeg_encoder.h"
#include "recorder_sim.h"
#include "rgb_image.h"
#include "sim_log.h"

namespace travik::sim {

// A frame record carries the picture length in 16 bits.
inline constexpr std::size_t kMaxJpegBytes = 0xFFFF;

struct PictureRequest {
    PictureSize size;
    int jpegQuality = 85;
    std::uint8_t channel = 1;
    PictureAdjust adjust;
    std::uint32_t frameNumber = 0;
    bool alarm = false;
    bool retr = false;
    std::string keyText;
    std::string caption;
};

class PictureCache {
  public:
    using Set = std::vector<std::vector<std::uint8_t>>;

    // The `length` pictures for these settings, encoded on first use.
    // Empty when encoding failed.
    std::shared_ptr<const Set> Get(const PictureRequest& request, unsigned length, SimLog& log);

  private:
    using Key = std::tuple<int, int, int, int, int, int, int>;
    static constexpr std::size_t kMaxSets = 64;  // beyond: start over

    std::mutex mutex_;
    std::map<Key, std::shared_ptr<const Set>> sets_;  // guarded by mutex_
};

class FrameSource {
  public:
    FrameSource(unsigned cycleLength, PictureCache& cache, SimLog& log)
        : cycleLength_(cycleLength), cache_(cache), log_(log) {}

    // The JPEG for this frame, valid until the next call; empty when it
    // could not be made.
    ConstBytes Picture(const PictureRequest& request);

  private:
    const unsigned cycleLength_;
    PictureCache& cache_;
    SimLog& log_;
    JpegEncoder encoder_;
    RgbImage image_;
    std::vector<std::uint8_t> jpeg_;
    std::shared_ptr<const PictureCache::Set> set_;  // keeps the current set alive
};

// Draws and encodes one picture, lowering the quality until it fits a
// frame record. False when it cannot be made to fit.
bool RenderPicture(const PictureRequest& request, bool live, JpegEncoder& encoder, RgbImage& image,
                   std::vector<std::uint8_t>& out);

}  // namespace travik::sim
