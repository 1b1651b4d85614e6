// The firmware file header check and the framing of upload chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace travik::protocol {

inline constexpr std::size_t kFirmwareChunkSize = 1400;
// The three ';'-ended header fields lie within this many leading bytes.
inline constexpr std::size_t kFirmwareHeaderWindow = 100;

inline constexpr std::string_view kFirmwareMaker = "KORVEX";
inline constexpr std::string_view kFirmwareModel = "QX519S";

inline constexpr int kFirmwareAccepted = 0;
inline constexpr int kFirmwareWrongFormat = -1;
inline constexpr int kFirmwareNotNewer = -2;

// Checks "maker;version;model;" at the start of `file` against the maker,
// the model and `currentVersion` (form "1.0.4.1"). Returns 0 when the file's
// four version characters are greater than the current version's characters
// at 0, 2, 4 and 6 (most significant first), storing the header length
// through `headerLength` when given; -1 for a wrong maker or model or fewer
// than three ';' within the first 100 bytes; -2 for a version that is not
// newer, not four characters, or a current version shorter than seven.
int CheckFirmwareHeader(ConstBytes file, std::string_view currentVersion,
                        std::size_t* headerLength);

// Chunks of at most `chunkSize` bytes needed for `length` bytes (0 for a
// chunk size of 0).
std::size_t ChunkCount(std::size_t length, std::size_t chunkSize);

// The "%d;%d;%d;%d" payload of a chunk packet: chunk count, chunk number,
// chunk length and the chunk's ComputeCheckSum value in decimal.
std::string BuildChunkHeaderText(int count, int number, int length, std::uint16_t checksum);

}  // namespace travik::protocol
