// The 1360-byte system configuration block: its section table and the
// framing of a one-section write (command 7).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/bytes.h"
#include "core/wire_sizes.h"
#include "protocol/command_packet.h"

namespace travik::protocol {

using ::travik::kConfigBlockSize;
inline constexpr int kFirstSection = 1;
inline constexpr int kLastSection = 14;

using ConfigBlockSpan = std::span<std::uint8_t, kConfigBlockSize>;

struct SectionSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Sections in the order they lie in the block (13 before 12).
inline constexpr std::array<int, 14> kSectionsInBlockOrder = {1, 2, 3,  4,  5,  6,  7,
                                                              8, 9, 10, 11, 13, 12, 14};

// The order in which Apply sends changed sections.
inline constexpr std::array<int, 8> kApplySectionOrder = {2, 4, 5, 6, 3, 7, 14, 12};

// Where section `number` lies in the block; nothing outside 1..14.
std::optional<SectionSpan> SectionOf(int number);

// A complete command-7 header: keyword, code 7, token, a zeroed payload with
// the checksum of the scrambled section (LE), the section length (LE) and the
// section word as stored before scrambling.
void BuildSectionWriteHeader(PacketSpan packet, SessionTokenSpan token, std::uint16_t checksum,
                             std::uint16_t length, std::span<const std::uint8_t, 2> sectionWord);

// Prepares the write of one section: scrambles it in place in `block` (it
// stays scrambled until the block is read again) and fills `packet`. Returns
// the scrambled bytes to send after the packet, or nothing (block untouched)
// for a section number outside 1..14.
std::optional<ConstBytes> PrepareSectionWrite(ConfigBlockSpan block, int section,
                                              SessionTokenSpan token, PacketSpan packet);

}  // namespace travik::protocol
