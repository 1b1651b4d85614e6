/*
 * Converts a whole configuration block to a backup file of fixed size and back. EncodeBackup walks
 * the sections in kSectionsInBlockOrder, copies each one's slice of the block into the file,
 * scrambles it there and writes its number, length and checksum in front. DecodeBackup walks the
 * same order and checks the file size, signature, section count and block size, then each
 * section's number, length and checksum, before unscrambling the bytes into a fresh block. Both
 * depend on the size constants of config_backup.h matching the section table.
 */
#include "config_backup.h"

#include <algorithm>
#include <cstring>

#include "protocol/checksum.h"
#include "protocol/scramble.h"

namespace travik::ctl {
namespace {

// Eight characters with no terminator; both writing and checking use exactly sizeof kMagic bytes.
constexpr char kMagic[8] = {'T', 'R', 'V', 'K', 'C', 'F', 'G', '1'};

}  // namespace

std::vector<std::uint8_t> EncodeBackup(const ConfigImage& block) {
    // The file starts zeroed, so the reserved header bytes and each section's padding bytes stay
    // zero.
    std::vector<std::uint8_t> file(kBackupFileSize, 0);
    std::memcpy(file.data(), kMagic, sizeof kMagic);
    PutU16LE(file, 8, static_cast<std::uint16_t>(protocol::kSectionsInBlockOrder.size()));
    PutU16LE(file, 10, static_cast<std::uint16_t>(protocol::kConfigBlockSize));
    std::size_t at = kBackupHeaderSize;
    for (const int number : protocol::kSectionsInBlockOrder) {
        const auto span = *protocol::SectionOf(number);
        // The section is copied and scrambled inside the file buffer, so the caller's block is
        // left unscrambled.
        Bytes bytes = Bytes(file).subspan(at + kBackupSectionHeaderSize, span.length);
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(span.offset), span.length,
                    bytes.begin());
        protocol::Scramble(bytes);
        file[at] = static_cast<std::uint8_t>(number);
        PutU16LE(file, at + 2, static_cast<std::uint16_t>(span.length));
        // The checksum covers the scrambled bytes, which is what DecodeBackup checks before
        // unscrambling.
        PutU16LE(file, at + 4, protocol::ComputeCheckSum(bytes));
        at += kBackupSectionHeaderSize + span.length;
    }
    return file;
}

std::optional<ConfigImage> DecodeBackup(ConstBytes file, std::string& error) {
    if (file.size() != kBackupFileSize) {
        error = "not a configuration backup (" + std::to_string(file.size()) + " bytes, " +
                std::to_string(kBackupFileSize) + " expected)";
        return std::nullopt;
    }
    if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a configuration backup (wrong signature)";
        return std::nullopt;
    }
    if (GetU16LE(file, 8) != protocol::kSectionsInBlockOrder.size() ||
        GetU16LE(file, 10) != protocol::kConfigBlockSize) {
        error = "a configuration backup of another block layout";
        return std::nullopt;
    }
    ConfigImage block{};
    std::size_t at = kBackupHeaderSize;
    for (const int number : protocol::kSectionsInBlockOrder) {
        const auto span = *protocol::SectionOf(number);
        const std::string where = "section " + std::to_string(number) + ": ";
        // Byte at+1 is padding and must be zero; a section out of order is reported with the
        // number found in its place.
        if (file[at] != number || file[at + 1] != 0) {
            error = where + "found section " + std::to_string(file[at]) + " in its place";
            return std::nullopt;
        }
        if (GetU16LE(file, at + 2) != span.length) {
            error = where + "length " + std::to_string(GetU16LE(file, at + 2)) + ", " +
                    std::to_string(span.length) + " expected";
            return std::nullopt;
        }
        const ConstBytes scrambled = file.subspan(at + kBackupSectionHeaderSize, span.length);
        if (protocol::ComputeCheckSum(scrambled) != GetU16LE(file, at + 4)) {
            error = where + "checksum does not match (the file is damaged)";
            return std::nullopt;
        }
        Bytes target = Bytes(block).subspan(span.offset, span.length);
        std::copy(scrambled.begin(), scrambled.end(), target.begin());
        // The same Scramble call turns the copied wire bytes back into plain block bytes.
        protocol::Scramble(target);
        at += kBackupSectionHeaderSize + span.length;
    }
    // Block bytes outside the listed sections keep the zero of the value-initialized block.
    return block;
}

}  // namespace travik::ctl
