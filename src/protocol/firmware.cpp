/*
 * Checks a firmware file's text header against the expected maker, model and current version, and
 * frames upload chunks. ChunkCount says how many chunks a file needs, and BuildChunkHeaderText
 * writes each chunk's decimal header.
 */
#include "protocol/firmware.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace travik::protocol {

int CheckFirmwareHeader(ConstBytes file, std::string_view currentVersion,
                        std::size_t* headerLength) {
    // Only the first 100 bytes are searched, so a header whose third ';' lies later is refused as
    // wrong format.
    const auto window = file.first(std::min(file.size(), kFirmwareHeaderWindow));
    const std::string_view text(reinterpret_cast<const char*>(window.data()), window.size());

    std::array<std::string_view, 3> fields;
    std::size_t at = 0;
    for (auto& field : fields) {
        const std::size_t end = text.find(';', at);
        if (end == std::string_view::npos) {
            return kFirmwareWrongFormat;
        }
        field = text.substr(at, end - at);
        at = end + 1;
    }
    const auto [maker, version, model] = fields;
    if (maker != kFirmwareMaker || model != kFirmwareModel) {
        return kFirmwareWrongFormat;
    }

    if (version.size() != 4 || currentVersion.size() < 7) {
        return kFirmwareNotNewer;
    }
    const std::array<char, 4> current = {currentVersion[0], currentVersion[2], currentVersion[4],
                                         currentVersion[6]};
    const bool newer = std::lexicographical_compare(
        current.begin(), current.end(), version.begin(), version.end(), [](char a, char b) {
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        });
    if (!newer) {
        return kFirmwareNotNewer;
    }
    if (headerLength != nullptr) {
        *headerLength = at;
    }
    return kFirmwareAccepted;
}

std::size_t ChunkCount(std::size_t length, std::size_t chunkSize) {
    if (chunkSize == 0) {
        return 0;
    }
    // Rounds up: 3000 bytes in 1400-byte chunks give 2 + 1 = 3.
    return length / chunkSize + (length % chunkSize != 0 ? 1 : 0);
}

std::string BuildChunkHeaderText(int count, int number, int length, std::uint16_t checksum) {
    char text[64];
    // Four ints and three ';' take at most 47 characters, so the buffer holds the whole text and n
    // is its length.
    const int n = std::snprintf(text, sizeof text, "%d;%d;%d;%d", count, number, length,
                                static_cast<int>(checksum));
    return std::string(text, static_cast<std::size_t>(n));
}

}  // namespace travik::protocol
