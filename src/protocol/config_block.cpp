/*
 * Maps section numbers 1..14 to byte ranges of the configuration block and frames a command-7
 * write of one section. PrepareSectionWrite picks the range, keeps its first two bytes and
 * scrambles the range in place. It then checksums the scrambled bytes and passes them, with the
 * kept word, to BuildSectionWriteHeader.
 */
#include "protocol/config_block.h"

#include <algorithm>

#include "protocol/checksum.h"
#include "protocol/scramble.h"

namespace travik::protocol {

namespace {

// Indexed by section number - 1.
constexpr std::array<SectionSpan, 14> kSections = {{
    {0, 36},
    {36, 16},
    {52, 384},
    {436, 12},
    {448, 520},
    {968, 104},
    {1072, 4},
    {1076, 68},
    {1144, 36},
    {1180, 36},
    {1216, 12},
    {1336, 16},
    {1228, 108},
    {1352, 8},
}};

}  // namespace

std::optional<SectionSpan> SectionOf(int number) {
    if (number < kFirstSection || number > kLastSection) {
        return std::nullopt;
    }
    return kSections[static_cast<std::size_t>(number - 1)];
}

void BuildSectionWriteHeader(PacketSpan packet, SessionTokenSpan token, std::uint16_t checksum,
                             std::uint16_t length, std::span<const std::uint8_t, 2> sectionWord) {
    // The payload is cleared first because only bytes 32..37 are written after it and
    // CompleteHeader leaves the payload alone.
    std::fill(packet.begin() + kPayloadOffset, packet.end(), std::uint8_t{0});
    CompleteHeader(packet, CommandCode::kWriteConfigSection, token);
    PutU16LE(packet, kPayloadOffset, checksum);
    PutU16LE(packet, kPayloadOffset + 2, length);
    packet[kPayloadOffset + 4] = sectionWord[0];
    packet[kPayloadOffset + 5] = sectionWord[1];
}

std::optional<ConstBytes> PrepareSectionWrite(ConfigBlockSpan block, int section,
                                              SessionTokenSpan token, PacketSpan packet) {
    const auto span = SectionOf(section);
    if (!span) {
        return std::nullopt;
    }
    const Bytes bytes = Bytes(block).subspan(span->offset, span->length);
    // The word is copied before Scramble so the header carries the unscrambled value; section 13,
    // for example, sends 108 bytes from offset 1228.
    const std::array<std::uint8_t, 2> word = {bytes[0], bytes[1]};
    Scramble(bytes);
    BuildSectionWriteHeader(packet, token, ComputeCheckSum(bytes),
                            static_cast<std::uint16_t>(bytes.size()), word);
    return ConstBytes(bytes);
}

}  // namespace travik::protocol
