// Firmware chunks of command 9, gathered into one image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "recorder_sim.h"

namespace travik::sim {

// Largest image accepted: keeps a hostile chunk count from claiming memory.
inline constexpr std::size_t kMaxFirmwareBytes = 32u * 1024 * 1024;

struct ChunkHeader {
    std::size_t count = 0;
    std::size_t number = 0;
    std::size_t length = 0;
    std::uint16_t checksum = 0;

    bool IsCancel() const { return number == count + 1; }
};

// "%d;%d;%d;%d" from the payload: count 1.., number 0..count-1 or the cancel
// number count+1, length 1..1400, checksum 0..65535, image within the limit.
std::optional<ChunkHeader> ParseChunkHeader(ConstBytes payload);

class FirmwareAssembly {
  public:
    enum class Outcome { kAccepted, kCompleted, kCancelled, kRefused };

    // `data` has header.length bytes whose checksum the caller has verified.
    Outcome Accept(const ChunkHeader& header, ConstBytes data, std::string& why);
    void NoteRefused() { ++refused_; }

    FirmwareResult Result() const;

  private:
    std::size_t count_ = 0;
    std::vector<std::optional<std::vector<std::uint8_t>>> chunks_;
    std::size_t received_ = 0;
    std::size_t refused_ = 0;
    bool complete_ = false;
    bool cancelled_ = false;
    std::vector<std::uint8_t> image_;
};

}  // namespace travik::sim
