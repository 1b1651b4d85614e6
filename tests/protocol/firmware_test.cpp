/*
 * Tests the firmware-image header check and the chunk helpers used to send an image. A header is
 * "maker;version;model;" followed by the image. The check returns 0 when maker and model match and
 * the four-character version is newer than the dotted current one. It returns -1 for a wrong maker
 * or model or a missing separator, and -2 for a version that is not newer or is malformed. Only on
 * success does it write the header length. ChunkCount rounds up, and BuildChunkHeaderText joins
 * four numbers in decimal with ';'.
 */
#include "protocol/firmware.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace travik::protocol {
namespace {

std::vector<std::uint8_t> File(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(ProtocolFirmwareHeader, Cases) {
    struct Case {
        const char* name;
        std::string file;
        const char* current;
        int result;
    };
    const Case cases[] = {
        {"newer last digit", "KORVEX;1052;QX519S;\x7F\x45LF", "1.0.5.1", 0},
        {"newer first digit", "KORVEX;2000;QX519S;img", "1.9.9.9", 0},
        {"wrong maker", "KORVEY;1052;QX519S;img", "1.0.5.1", -1},
        {"maker with blank", "KORVEX ;1052;QX519S;img", "1.0.5.1", -1},
        {"wrong model", "KORVEX;1052;QX519T;img", "1.0.5.1", -1},
        {"equal version", "KORVEX;1051;QX519S;img", "1.0.5.1", -2},
        {"older version", "KORVEX;1050;QX519S;img", "1.0.5.1", -2},
        {"three-character version", "KORVEX;105;QX519S;img", "1.0.4.1", -2},
        {"five-character version", "KORVEX;10520;QX519S;img", "1.0.4.1", -2},
        {"current version too short", "KORVEX;1052;QX519S;img", "1.0.5", -2},
        {"only two separators", "KORVEX;1052;QX519S", "1.0.5.1", -1},
        {"no separator", "garbage without separators", "1.0.5.1", -1},
        {"empty", "", "1.0.5.1", -1},
        {"short", "KORVE", "1.0.5.1", -1},
        // Third ';' at index 99 (version of 85 characters) is inside the
        // window, at index 100 it is not.
        {"third separator at 99", "KORVEX;" + std::string(85, '9') + ";QX519S;img", "1.0.5.1", -2},
        {"third separator at 100", "KORVEX;" + std::string(86, '9') + ";QX519S;img", "1.0.5.1", -1},
    };
    for (const auto& c : cases) {
        // A sentinel value, to see whether the check wrote the header length.
        std::size_t headerLength = 12345;
        const auto file = File(c.file);
        EXPECT_EQ(CheckFirmwareHeader(file, c.current, &headerLength), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(headerLength, 19u) << c.name;  // "KORVEX;" + "1052;" + "QX519S;"
        } else {
            EXPECT_EQ(headerLength, 12345u) << c.name;
        }
    }
}

TEST(ProtocolFirmwareHeader, HeaderOnlyFileAndNullLength) {
    // A header with no image bytes still passes, and its length equals the whole file.
    const auto file = File("KORVEX;1052;QX519S;");
    std::size_t headerLength = 0;
    EXPECT_EQ(CheckFirmwareHeader(file, "1.0.5.1", &headerLength), 0);
    EXPECT_EQ(headerLength, file.size());
    // A null length pointer is accepted and simply not written.
    EXPECT_EQ(CheckFirmwareHeader(file, "1.0.5.1", nullptr), 0);
}

TEST(ProtocolFirmwareChunks, CountRoundsUp) {
    // Rounds up: 1401 bytes in 1400-byte chunks give 2. A chunk size of 0 gives 0 instead of
    // dividing by zero.
    EXPECT_EQ(ChunkCount(0, 1400), 0u);
    EXPECT_EQ(ChunkCount(1, 1400), 1u);
    EXPECT_EQ(ChunkCount(1400, 1400), 1u);
    EXPECT_EQ(ChunkCount(1401, 1400), 2u);
    EXPECT_EQ(ChunkCount(2800, 1400), 2u);
    EXPECT_EQ(ChunkCount(2801, 1400), 3u);
    EXPECT_EQ(ChunkCount(100, 0), 0u);
}

TEST(ProtocolFirmwareChunks, HeaderText) {
    // The checksum is printed in decimal: 0x9D3B is 36864 + 3328 + 59 = 40251.
    EXPECT_EQ(BuildChunkHeaderText(2, 0, 1400, 0x9D3B), "2;0;1400;40251");
    EXPECT_EQ(BuildChunkHeaderText(2, 1, 1, 0xFFFF), "2;1;1;65535");
    EXPECT_EQ(BuildChunkHeaderText(3, 4, 1400, 0), "3;4;1400;0");  // cancel chunk
}

}  // namespace
}  // namespace travik::protocol
