// The configuration backup file: the whole 1360-byte block, section by
// section, each in its scrambled wire form with its checksum, so that a
// damaged or foreign file is caught before anything reaches a recorder (and
// the passwords inside are not plain text).
//
// Layout (little-endian):
//   0  8  "TRVKCFG1"
//   8  2  section count (14)
//  10  2  block size (1360)
//  12  4  zero
//  16     per section, in block order: number (1), zero (1), length (2),
//         checksum of the scrambled bytes (2), zero (2), the scrambled bytes
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "protocol/config_block.h"

namespace travik::ctl {

using ConfigImage = std::array<std::uint8_t, protocol::kConfigBlockSize>;

inline constexpr std::size_t kBackupHeaderSize = 16;
inline constexpr std::size_t kBackupSectionHeaderSize = 8;
inline constexpr std::size_t kBackupFileSize =
    kBackupHeaderSize + 14 * kBackupSectionHeaderSize + protocol::kConfigBlockSize;

// The file for an unscrambled block.
std::vector<std::uint8_t> EncodeBackup(const ConfigImage& block);

// The unscrambled block of a file; nothing and `error` naming the first
// fault (the section, when one is at fault) otherwise.
std::optional<ConfigImage> DecodeBackup(ConstBytes file, std::string& error);

}  // namespace travik::ctl
