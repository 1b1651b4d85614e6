/*
 * Tests the frame record layer one free function at a time, from hand-built byte buffers. A record
 * is a 32-byte header followed by a JPEG. The tests cover reading that header, recognising a
 * record, choosing where to resynchronise in a buffer, and rewriting the JPEG's start-of-frame
 * size. They also cover mapping picture sizes to resolution codes and window settings, decoding
 * quality bytes, and the weekday rule for trigger close times.
 */
#include "video/frame_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace travik::video {
namespace {

using Buffer = std::vector<std::uint8_t>;

// The header is little-endian: mark at 0-3, length at 4-5, height at 8-9, width at 10-11, a
// 16-byte NUL-padded status text at 12-27, then flags at 28, alarm detail at 29, channel at 30 and
// quality at 31. The FF D8 at 32-33 is what lets IsFrameRecord accept it.
TEST(FrameHeader, FieldsOfAHandWrittenHeader) {
    const Buffer header = {'*',  '*',  '*', '*',                    // mark
                           0x34, 0x12,                              // length 0x1234
                           0xEE, 0xEE,                              // unused
                           0xE0, 0x01,                              // height 480
                           0x80, 0x02,                              // width 640
                           'A',  'L',  'A', 'R', 'M', ' ', '3', 0,  // status text ...
                           0,    0,    0,   0,   0,   0,   0,   0,  // ... 16 bytes
                           0x13,                                    // flags
                           0x07,                                    // alarm detail
                           0x02,                                    // channel
                           'U',                                     // quality
                           0xFF, 0xD8};                             // start of the JPEG
    ASSERT_TRUE(IsFrameRecord(header));
    const FrameHeader h = ParseFrameHeader(header);
    EXPECT_EQ(h.length, 0x1234);
    EXPECT_EQ(h.height, 480);
    EXPECT_EQ(h.width, 640);
    EXPECT_STREQ(h.statusText.data(), "ALARM 3");
    EXPECT_EQ(h.flags, 0x13);
    EXPECT_EQ(h.alarmDetail, 7);
    EXPECT_EQ(h.channel, 2);
    EXPECT_EQ(h.quality, 'U');
    // Flags 0x13 hold bit 0x01, which RetrOn reads, and both bits 0x02 and 0x10, which Alarm
    // needs.
    EXPECT_TRUE(h.RetrOn());
    EXPECT_TRUE(h.Alarm());
}

TEST(FrameHeader, AlarmNeedsBothBits) {
    // Each value lacks 0x02 or 0x10: 0xED has every bit except those two, so either bit alone, or
    // neither, gives no alarm.
    for (std::uint8_t flags : {0x02, 0x10, 0x01, 0xED}) {
        FrameHeader h;
        h.flags = flags;
        EXPECT_FALSE(h.Alarm()) << int(flags);
    }
    // 0xFE has both alarm bits but not 0x01, so Alarm is true while RetrOn is false.
    FrameHeader h;
    h.flags = 0xFE;
    EXPECT_TRUE(h.Alarm());
    EXPECT_FALSE(h.RetrOn());
}

// The smallest buffer IsFrameRecord accepts: 34 bytes, four '*' at 0 and FF D8 at 32, everything
// else zero.
Buffer Probe() {
    Buffer b(34, 0);
    std::memcpy(b.data(), "****", 4);
    b[32] = 0xFF;
    b[33] = 0xD8;
    return b;
}

TEST(FrameRecord, RecognisedOnlyWithMarkAndStartOfImage) {
    EXPECT_TRUE(IsFrameRecord(Probe()));
    Buffer b = Probe();
    // One wrong mark byte is enough to reject the buffer.
    b[3] = '+';
    EXPECT_FALSE(IsFrameRecord(b));
    b = Probe();
    // FF D9 is the JPEG end-of-image marker, not start-of-image.
    b[33] = 0xD9;
    EXPECT_FALSE(IsFrameRecord(b));
    b = Probe();
    // With 33 bytes the second start-of-image byte is missing, so the check fails rather than
    // reading past the end.
    EXPECT_FALSE(IsFrameRecord(ConstBytes(b).first(33)));
}

// In a 100-byte buffer, a full record (mark plus FF D8 32 bytes later) is taken at its offset. A
// single '*' is also returned when it sits at offset 66 or later, the last 34 bytes, but not at
// 65. A record earlier in the buffer wins over such a tail mark.
TEST(FrameRecord, ResynchronisationPoint) {
    struct Case {
        const char* name;
        Buffer bytes;
        std::optional<std::size_t> start;
    };
    // Builds a buffer of 'g' filler, which is neither '*' nor FF, and copies each byte run in at
    // its offset.
    auto with = [](std::size_t size, std::initializer_list<std::pair<std::size_t, Buffer>> at) {
        Buffer b(size, 'g');
        for (const auto& [offset, bytes] : at) {
            std::copy(bytes.begin(), bytes.end(), b.begin() + offset);
        }
        return b;
    };
    const Buffer mark = {'*', '*', '*', '*'};
    const Buffer soi = {0xFF, 0xD8};
    const Case cases[] = {
        {"no mark at all", with(100, {}), std::nullopt},
        {"marks that start no record", with(100, {{5, mark}, {40, {'*'}}, {37, {0xFF, 0xD9}}}),
         std::nullopt},
        {"a record after stray marks", with(100, {{3, {'*'}}, {10, mark}, {42, soi}}), 10},
        {"a mark in the last 34 bytes", with(100, {{66, {'*'}}}), 66},
        {"the last byte", with(100, {{99, {'*'}}}), 99},
        {"a record beats a later tail mark", with(100, {{1, mark}, {33, soi}, {80, {'*'}}}), 1},
        {"a mark just before the tail", with(100, {{65, {'*'}}}), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindRecordStart(c.bytes), c.start) << c.name;
    }
}

// PatchStartOfFrame finds FF C0 and writes height then width big-endian at 5-8 bytes past it. It
// returns false and leaves the buffer as it was when there is no marker, or when the segment runs
// past the end.
TEST(FrameRecord, StartOfFrameSizePatch) {
    // FF C0, segment length, precision, height 00 F0, width 01 40.
    const Buffer segment = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0xF0, 0x01, 0x40};
    // Filler 0x55 contains no FF, so the only marker is the copied segment. Its copy is cut short
    // at the buffer's end (size - at bytes).
    auto jpeg = [&](std::size_t size, std::size_t at) {
        Buffer b(size, 0x55);
        b[0] = 0xFF;
        b[1] = 0xD8;
        std::copy(segment.begin(), segment.begin() + std::min(segment.size(), size - at),
                  b.begin() + at);
        return b;
    };
    // Marker at 2: 480 lines, 640 pixels.
    Buffer b = jpeg(200, 2);
    EXPECT_TRUE(PatchStartOfFrame(b, 480, 640));
    // Bytes 7-8 become 01 E0 (480) and bytes 9-10 become 02 80 (640). The segment length and
    // precision stay as they were.
    const Buffer patched = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x55};
    EXPECT_EQ(Buffer(b.begin(), b.begin() + 12), patched);

    // Marker beginning at byte 99 is still searched; at 100 it is not.
    b = jpeg(200, 99);
    // With the marker at 99 the four size bytes land at 104-107.
    EXPECT_TRUE(PatchStartOfFrame(b, 0x0102, 0x0304));
    EXPECT_EQ(Buffer(b.begin() + 104, b.begin() + 108), (Buffer{0x01, 0x02, 0x03, 0x04}));
    b = jpeg(200, 100);
    const Buffer late = b;
    EXPECT_FALSE(PatchStartOfFrame(b, 480, 640));
    EXPECT_EQ(b, late);

    // A picture that ends inside the segment is left alone.
    b = jpeg(10, 2);
    const Buffer shortPicture = b;
    // With size 10 and the marker at 2, only 8 of the 9 segment bytes fit; the width's low byte
    // would be at 10.
    EXPECT_FALSE(PatchStartOfFrame(b, 480, 640));
    EXPECT_EQ(b, shortPicture);
}

// Sizes map to codes 1-6. Standard 1 goes with 240 or 480 lines and 2 with 288 or 576. Widths 640
// and 704 get window resolution 1 and button 0; 320 and 352 get 2 and 1. WindowSwitchFor accepts
// only codes 1-6.
TEST(FrameRecord, PictureSizesAndWindowModes) {
    struct Case {
        std::uint16_t width, height;
        std::uint8_t code, standard, windowResolution;
        std::uint16_t mode;
        int button;
    } cases[] = {
        {640, 480, 1, 1, 1, 0, 0}, {320, 240, 2, 1, 2, 1, 1}, {352, 240, 3, 1, 2, 1, 1},
        {704, 240, 4, 1, 1, 0, 0}, {352, 288, 5, 2, 2, 3, 1}, {704, 576, 6, 2, 1, 2, 0},
    };
    for (const Case& c : cases) {
        const auto size = PictureSizeFor(c.width, c.height);
        ASSERT_TRUE(size) << c.width;
        EXPECT_EQ(size->resolutionCode, c.code) << c.width << "x" << c.height;
        EXPECT_EQ(size->videoStandard, c.standard) << c.width << "x" << c.height;
        const auto change = WindowSwitchFor(c.code);
        ASSERT_TRUE(change);
        EXPECT_EQ(change->windowResolution, c.windowResolution) << int(c.code);
        EXPECT_EQ(change->windowMode, c.mode) << int(c.code);
        EXPECT_EQ(change->resolutionButton, c.button) << int(c.code);
    }
    EXPECT_FALSE(PictureSizeFor(720, 480));
    EXPECT_FALSE(WindowSwitchFor(0));
    EXPECT_FALSE(WindowSwitchFor(7));
}

// Only these three bytes are known, and case matters: 'u' is refused.
TEST(FrameRecord, QualityCodes) {
    EXPECT_EQ(QualityFromCode('U'), 1);
    EXPECT_EQ(QualityFromCode('K'), 2);
    EXPECT_EQ(QualityFromCode('2'), 3);
    EXPECT_FALSE(QualityFromCode('u'));
    EXPECT_FALSE(QualityFromCode(0));
}

// Day 1 matches every weekday and days 0, 2 and 10 match none. Days 3-9 run Monday through Sunday:
// day 3 gives weekday 1 and day 9 gives weekday 0.
TEST(FrameRecord, TriggerCloseTimeDayRule) {
    // Local time 07:30; day of week 0 Sunday .. 6 Saturday.
    struct Case {
        std::uint8_t day;
        std::vector<int> matchingDays;
    } cases[] = {
        {1, {0, 1, 2, 3, 4, 5, 6}},
        {2, {}},
        {3, {1}},
        {4, {2}},
        {5, {3}},
        {6, {4}},
        {7, {5}},
        {8, {6}},
        {9, {0}},
        {0, {}},
        {10, {}},
    };
    for (const Case& c : cases) {
        // Each day value is checked against all seven weekdays, so a single extra match fails.
        for (int weekday = 0; weekday < 7; ++weekday) {
            const bool expected = std::find(c.matchingDays.begin(), c.matchingDays.end(),
                                            weekday) != c.matchingDays.end();
            EXPECT_EQ(TriggerCloseTimeMatches(c.day, 7, 30, {7, 30, weekday}), expected)
                << "day value " << int(c.day) << ", weekday " << weekday;
        }
    }
    // Hour and minute must both equal the current time exactly.
    EXPECT_FALSE(TriggerCloseTimeMatches(1, 7, 30, {7, 31, 3}));
    EXPECT_FALSE(TriggerCloseTimeMatches(1, 7, 30, {8, 30, 3}));
}

}  // namespace
}  // namespace travik::video
