/*
 * Checks how command records become 64-byte key payloads, along with the small key decisions,
 * user-level control bytes, built-in camera commands, PTZ model mapping and hot-point clicks.
 * Record builds an input with its placeholder mask, and Payload pads an expected head with zeros.
 * Entry and kContext supply the values that placeholders resolve to. Each expected plain payload
 * reads: length byte, the record's bytes after substitution, the repeat count, then 0x32. The
 * counted form ends after its string instead.
 */
#include "remote/key_payload.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace travik::remote {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A record from its bytes; `placeholders` lists the positions written "0x%c".
CommandRecord Record(Bytes bytes, std::initializer_list<int> placeholders = {}) {
    CommandRecord record;
    // The cast keeps only the low eight bits, so records here stay under 256 bytes; shortBytes
    // below overwrites length on purpose to test a mismatch.
    record.length = static_cast<std::uint8_t>(bytes.size());
    record.bytes = std::move(bytes);
    for (int p : placeholders) {
        // Positions wrap modulo 32 into one 32-bit mask, so marking position 1 also marks 33; the
        // wrap case depends on this.
        record.placeholderMask |= 1u << (p % 32);
    }
    return record;
}

// The expected 64-byte payload: the given head, zeros after it.
KeyPayload Payload(const Bytes& head) {
    // Value-initialised, so every byte past the head is zero; head must hold at most 64 bytes.
    KeyPayload payload{};
    std::copy(head.begin(), head.end(), payload.begin());
    return payload;
}

// The reserved values sit at positions 0, 3, 7, 10 and 15 and differ from each other, so an
// expected byte shows which position a placeholder read: %0 gives 0x11, %3 0x33, %7 0x77, %A 0xAA
// and %F 0xF5.
DeviceEntry Entry() {
    DeviceEntry entry;
    entry.reserved[0] = 0x11;
    entry.reserved[3] = 0x33;
    entry.reserved[7] = 0x77;
    entry.reserved[10] = 0xAA;
    entry.reserved[15] = 0xF5;
    return entry;
}

// The tables expect %D to become deviceId 3, %1 controlByte 60 and %B ptzNumber 2; retrEnabled
// false selects the second alternative of an 0x0A record.
constexpr KeyContext kContext{
    .deviceId = 3, .controlByte = 60, .ptzNumber = 2, .retrEnabled = false};

TEST(BuildKeyPayload, PlainFormTable) {
    struct Case {
        const char* what;
        CommandRecord record;
        std::uint8_t repeat;
        Bytes expected;
    };
    // Forty 0x10 bytes with only position 1 marked; position 33 shares bit 1, so both 0x0D bytes
    // are expected as device id 3.
    CommandRecord wide = Record(Bytes(40, 0x10), {1});
    wide.bytes[1] = 0x0D;
    wide.bytes[33] = 0x0D;  // bit 33 mod 32 = bit 1: a placeholder too
    Bytes wideExpected = {40};
    for (int i = 0; i < 40; ++i) {
        wideExpected.push_back(i == 1 || i == 33 ? 3 : 0x10);
    }
    // Repeat 1 and 0x32 close it: 1 + 40 + 2 = 43 bytes.
    wideExpected.insert(wideExpected.end(), {1, 0x32});

    // Worked sums: %2 after FF C0 is the low byte of 0xFF + 0xC0 = 0x1BF, so 0xBF. In the third
    // case the running sum uses substituted bytes: 0x10 + 0x03 = 0x13, then 0x10 + 0x03 + 0x13 =
    // 0x26. Unflagged bytes such as the trailing 0x0D stay literal, and index 0x20 reads 0.
    const Case cases[] = {
        {"template power line, ID 3",
         Record({0xFF, 0xC0, 0x0D, 0x57, 0x7F}, {2}),
         1,
         {5, 0xFF, 0xC0, 0x03, 0x57, 0x7F, 1, 0x32}},
        {"%2 after FF C0", Record({0xFF, 0xC0, 0x02}, {2}), 1, {3, 0xFF, 0xC0, 0xBF, 1, 0x32}},
        {"sum counts substituted bytes",
         Record({0x10, 0x0D, 0x02, 0x02}, {1, 2, 3}),
         4,
         {4, 0x10, 0x03, 0x13, 0x26, 4, 0x32}},
        {"control byte, PTZ number, reserved values",
         Record({0x01, 0x0B, 0x00, 0x07, 0x0F, 0x0D}, {0, 1, 2, 3, 4}),
         2,
         {6, 60, 2, 0x11, 0x77, 0xF5, 0x0D, 2, 0x32}},
        {"placeholder beyond the reserved values gives 0",
         Record({0x20, 0x41}, {0}),
         1,
         {2, 0x00, 0x41, 1, 0x32}},
        {"%A and %3 later in a record are reserved values",
         Record({0x50, 0x0A, 0x03}, {1, 2}),
         1,
         {3, 0x50, 0xAA, 0x33, 1, 0x32}},
        {"placeholder bits wrap at 32", wide, 1, wideExpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Entry and the shared kContext go into every case, so only the record and the
        // repeat count vary.
        const auto payload = BuildKeyPayload(c.record, Entry(), kContext, c.repeat);
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(*payload, Payload(c.expected));
    }
}

// Ties the hand-built first table case to real loading: the template text yields one entry whose
// power record must give the same payload.
TEST(BuildKeyPayload, TemplatePowerLineAsLoaded) {
    const std::string text = CtrlFileTemplateText();
    CtrlFile file;
    // The callback receives a 32-bit code and ignores it; only the entry count is asserted below.
    LoadCtrlFile(std::span<const char>(text.data(), text.size()), file, [](std::uint32_t) {});
    ASSERT_EQ(file.entries.size(), 1u);
    const DeviceEntry& entry = file.entries[0];
    EXPECT_EQ(BuildKeyPayload(entry.power, entry, kContext, 1),
              Payload({5, 0xFF, 0xC0, 0x03, 0x57, 0x7F, 1, 0x32}));
}

// Each record must give no payload; the check after the loop shows exactly where the size limit
// lies.
TEST(BuildKeyPayload, RefusedRecords) {
    CommandRecord shortBytes = Record({0xFF, 0xC0});
    // Claims five bytes while holding two.
    shortBytes.length = 5;
    const CommandRecord refused[] = {
        CommandRecord{},                        // no command: caller shows 4084
        Record(Bytes(62, 0x41)),                // 62 + 3 > 64
        shortBytes,                             // length beyond its bytes
        Record({0x0A}, {0}),                    // alternative without a count
        Record({0x0A, 0x05, 0x01, 0x02}, {0}),  // first alternative too long
        Record({0x03}, {0}),                    // counted without a count
        Record({0x03, 0x40, 0x41}, {0}),        // announced count past the payload
    };
    // With R.E.T.R on, the 0x0A records are read through their first alternative, so those
    // refusals come from that alternative's own count.
    KeyContext retrOn = kContext;
    retrOn.retrEnabled = true;
    for (const CommandRecord& record : refused) {
        // Records have no names, so the trace shows the byte count; two records share count 1.
        SCOPED_TRACE(record.bytes.size());
        EXPECT_FALSE(BuildKeyPayload(record, Entry(), retrOn, 1).has_value());
    }
    // The largest plain record still fits exactly.
    const auto full = BuildKeyPayload(Record(Bytes(61, 0x41)), Entry(), kContext, 1);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ((*full)[0], 61);
    EXPECT_EQ((*full)[61], 0x41);
    EXPECT_EQ((*full)[62], 1);
    EXPECT_EQ((*full)[63], 0x32);
}

// R.E.T.R selects which alternative goes out; each alternative is a count then that many bytes,
// and its placeholders resolve as in the plain form.
TEST(BuildKeyPayload, AlternativeFormFollowsRetr) {
    // %A, count 2: 0x0A, %D (a 0x0A inside the first alternative is data);
    // then 0x0A, count 3: 0x21, 0x22, %2.
    const CommandRecord record =
        Record({0x0A, 0x02, 0x0A, 0x0D, 0x0A, 0x03, 0x21, 0x22, 0x02}, {0, 3, 8});
    KeyContext context = kContext;
    context.retrEnabled = true;
    // First alternative: 0x0A literal, %D as 3, length 2.
    EXPECT_EQ(BuildKeyPayload(record, Entry(), context, 1), Payload({2, 0x0A, 0x03, 1, 0x32}));
    context.retrEnabled = false;
    // Second alternative: %2 sums 0x21 + 0x22 = 0x43, and repeat 5 is carried through.
    EXPECT_EQ(BuildKeyPayload(record, Entry(), context, 5),
              Payload({3, 0x21, 0x22, 0x43, 5, 0x32}));

    // No second alternative: refused while R.E.T.R is off only.
    const CommandRecord single = Record({0x0A, 0x01, 0x44}, {0});
    EXPECT_FALSE(BuildKeyPayload(single, Entry(), context, 1).has_value());
    context.retrEnabled = true;
    EXPECT_EQ(BuildKeyPayload(single, Entry(), context, 1), Payload({1, 0x44, 1, 0x32}));

    // A literal 0x0A first byte is the plain form.
    EXPECT_EQ(BuildKeyPayload(Record({0x0A, 0x01}), Entry(), context, 1),
              Payload({2, 0x0A, 0x01, 1, 0x32}));
}

// A flagged 0x03 first byte starts the counted form: the next byte is the announced count, written
// as the payload's first byte, and string bytes follow.
TEST(BuildKeyPayload, CountedFormTable) {
    struct Case {
        const char* what;
        CommandRecord record;
        Bytes expected;
    };
    // The first two cases show that copying continues past the count up to a zero or the record's
    // end: count 2 still sends 0x41 0x42 0x43. A zero within the count is kept, %5 copies the next
    // byte and stops, and %4 at the end or any other flagged byte writes 0.
    const Case cases[] = {
        {"ends at a zero beyond the count",
         Record({0x03, 0x02, 0x41, 0x42, 0x43, 0x00, 0x44}, {0}),
         {2, 0x41, 0x42, 0x43}},
        {"ends at the record's end",
         Record({0x03, 0x02, 0x41, 0x42, 0x43}, {0}),
         {2, 0x41, 0x42, 0x43}},
        {"zero within the count is data",
         Record({0x03, 0x03, 0x41, 0x00, 0x43, 0x00, 0x99}, {0}),
         {3, 0x41, 0x00, 0x43}},
        {"%5 takes the next byte and ends",
         Record({0x03, 0x04, 0x41, 0x05, 0x7E, 0x42}, {0, 3}),
         {4, 0x41, 0x7E}},
        {"%4 at the end gives 0", Record({0x03, 0x01, 0x41, 0x04}, {0, 3}), {1, 0x41, 0x00}},
        {"other placeholders give 0", Record({0x03, 0x02, 0x0D, 0x41}, {0, 2}), {2, 0x00, 0x41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No repeat count or interval follows the string.
        EXPECT_EQ(BuildKeyPayload(c.record, Entry(), kContext, 7), Payload(c.expected));
    }
    // Count 2 then 68 bytes of 0x41 with no zero: 1 + 68 exceeds 64, so no payload.
    Bytes endless = {0x03, 0x02};
    endless.resize(70, 0x41);
    EXPECT_FALSE(BuildKeyPayload(Record(endless, {0}), Entry(), kContext, 1).has_value());
}

// The guard blocks only when all three hold: the first argument is 0x84, R.E.T.R is on, and the
// key is one such as [PLAY] or [CH1]. [ALARM], 0x8A or 's' is never blocked. RetrGuardActive takes
// only the first two arguments.
TEST(KeyDecisions, RetrGuard) {
    const int play = KeyIndexOf("[PLAY]");
    EXPECT_TRUE(RetrGuardBlocks(0x84, true, play));
    EXPECT_TRUE(RetrGuardBlocks(0x84, true, KeyIndexOf("[CH1]")));
    EXPECT_FALSE(RetrGuardBlocks(0x84, true, KeyIndexOf("[ALARM]")));
    EXPECT_FALSE(RetrGuardBlocks(0x84, false, play));
    EXPECT_FALSE(RetrGuardBlocks(0x8A, true, play));
    EXPECT_FALSE(RetrGuardBlocks('s', true, play));
    EXPECT_TRUE(RetrGuardActive(0x84, true));
    EXPECT_FALSE(RetrGuardActive(0x84, false));
}

// The turbo count applies only to these eight joystick-direction, zoom and focus keys, and only
// with turbo on; otherwise the count is 1.
TEST(KeyDecisions, RepeatCountsWithTurbo) {
    const char* turboKeys[] = {"[JOYSTICK_LEFT]",  "[JOYSTICK_UP]", "[JOYSTICK_DOWN]",
                               "[JOYSTICK_RIGHT]", "[ZOOM_IN]",     "[ZOOM_OUT]",
                               "[FOCUS_IN]",       "[FOCUS_OUT]"};
    for (const char* key : turboKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(RepeatCountFor(KeyIndexOf(key), true, 4), 4);
        EXPECT_EQ(RepeatCountFor(KeyIndexOf(key), false, 4), 1);
    }
    // Names sharing a prefix with a turbo key, such as [ZOOM_IN_MAX] and [ZOOM], must stay at 1.
    const char* plainKeys[] = {"[PLAY]", "[JOYSTICK_MENU]", "[ZOOM_IN_MAX]",
                               "[ZOOM]", "[CH1]",           "[ALARM]"};
    for (const char* key : plainKeys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(RepeatCountFor(KeyIndexOf(key), true, 4), 1);
    }
}

// Indices 2 and 4 both map to 4, so a control byte does not identify one level.
TEST(KeyDecisions, UserLevelControlBytes) {
    EXPECT_EQ(ControlByteForLevelIndex(0), 60);
    EXPECT_EQ(ControlByteForLevelIndex(1), 40);
    EXPECT_EQ(ControlByteForLevelIndex(2), 4);
    EXPECT_EQ(ControlByteForLevelIndex(3), 20);
    EXPECT_EQ(ControlByteForLevelIndex(4), 4);
    EXPECT_EQ(kUserLevels[3].levelCode, 550);
    EXPECT_EQ(kUserLevels[3].caption, "NORMAL USER");
}

// Each built-in command is FF C0, device id, control byte, a command byte, 7F, then the repeat
// count and 0x32; select and leave carry repeat 2, the others 1.
TEST(CameraCommands, BuiltInPayloads) {
    const KeyContext context{
        .deviceId = 7, .controlByte = 40, .ptzNumber = 3, .retrEnabled = false};
    // With ptzNumber 3 the select byte is 0x33; with 1 it is 0x31, as checked below.
    EXPECT_EQ(PtzSelectPayload(context), Payload({6, 0xFF, 0xC0, 0x07, 40, 0x33, 0x7F, 2, 0x32}));
    EXPECT_EQ(PtzLeavePayload(context), Payload({6, 0xFF, 0xC0, 0x07, 40, 0x51, 0x7F, 2, 0x32}));
    EXPECT_EQ(DigitalZoomPayload(context), Payload({6, 0xFF, 0xC0, 0x07, 40, 0x5A, 0x7F, 1, 0x32}));
    EXPECT_EQ(TimedCommandPayload(context),
              Payload({6, 0xFF, 0xC0, 0x07, 40, 0x63, 0x7F, 1, 0x32}));
}

// Only 1 to 4 are accepted, and PtzSelectPayload gives nothing for 0 or 5.
TEST(CameraCommands, PtzNumbersOutsideOneToFourAreRefused) {
    for (int n : {0, 5, -1, 255}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(ValidPtzNumber(n));
    }
    EXPECT_TRUE(ValidPtzNumber(1));
    EXPECT_TRUE(ValidPtzNumber(4));
    KeyContext context = kContext;
    for (std::uint8_t n : {0, 5}) {
        context.ptzNumber = n;
        EXPECT_FALSE(PtzSelectPayload(context).has_value());
    }
    context.ptzNumber = 1;
    ASSERT_TRUE(PtzSelectPayload(context).has_value());
    EXPECT_EQ((*PtzSelectPayload(context))[5], 0x31);
}

TEST(CameraCommands, PtzModelSwitch) {
    // Models 10, 12, 13, 14 and 16 map to 17, model 15 maps to 11, and every other model maps to
    // 8.
    const int expected[18] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 17, 8, 17, 17, 17, 11, 17, 8};
    for (int model = 0; model < 18; ++model) {
        SCOPED_TRACE(model);
        EXPECT_EQ(PtzModelFor(model), expected[model]);
    }
}

TEST(HotPoint, CellsOfAClick) {
    struct Case {
        int x, y;
        PictureRect rect;
        bool fullScreen;
        std::optional<std::uint8_t> cell;
    };
    const PictureRect picture{10, 20, 330, 260};  // 320 x 240: cells of 20 x 20
    // Cell width and height are the rect's size divided by 16 and 12 in integers. The cell byte
    // holds the row in its high four bits and the column's low four bits in its low bits: (30, 40)
    // is column 1, row 1, so 0x11. Right and bottom edges lie outside. Full screen also refuses
    // points within 8 pixels of an edge: x 17 is 7 from 10, and x 322 is 8 from 330.
    const Case cases[] = {
        {10, 20, picture, false, 0x00},
        {29, 39, picture, false, 0x00},
        {30, 40, picture, false, 0x11},
        {329, 259, picture, false, 0xBF},  // column 15, row 11
        {9, 20, picture, false, std::nullopt},
        {330, 20, picture, false, std::nullopt},
        {10, 260, picture, false, std::nullopt},
        {17, 30, picture, true, std::nullopt},  // within 8 pixels of the edge
        {18, 28, picture, true, 0x00},
        {321, 251, picture, true, 0xBF},
        {322, 100, picture, true, std::nullopt},
        // Remainders of the division make columns 16 and 17 and rows up to 17.
        {99, 99, PictureRect{0, 0, 100, 100}, false, 0xC0},  // column 16, row 12
        {30, 11, PictureRect{0, 0, 31, 12}, false, 0xB1},    // column capped at 17
        {5, 11, PictureRect{0, 0, 16, 12}, false, 0xB5},
        {5, 5, PictureRect{0, 0, 15, 100}, false, std::nullopt},  // narrower than 16 cells
    };
    // In 100 x 100 a cell is 6 x 8, so (99, 99) lands in column 99 / 6 = 16 and row 99 / 8 = 12,
    // shown as 0xC0. Width 15 gives zero-width cells and no cell.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(HotPointCell(c.x, c.y, c.rect, c.fullScreen), c.cell);
    }
}

// Model 8 sends D0, device id 5, 52, the cell and 00. Model 11 inserts 02 and 3C (control byte 60)
// after the device id and appends the low byte of the sum. Models 17 and 0 give an all-zero
// payload.
TEST(HotPoint, PayloadByModel) {
    const KeyContext context{
        .deviceId = 5, .controlByte = 60, .ptzNumber = 2, .retrEnabled = false};
    EXPECT_EQ(HotPointPayload(8, 0x23, context),
              Payload({5, 0xD0, 0x05, 0x52, 0x23, 0x00, 1, 0x32}));
    // Sum of D0 05 02 3C 52 23 00 = 0x188.
    EXPECT_EQ(HotPointPayload(11, 0x23, context),
              Payload({8, 0xD0, 0x05, 0x02, 0x3C, 0x52, 0x23, 0x00, 0x88, 1, 0x32}));
    EXPECT_EQ(HotPointPayload(17, 0x23, context), KeyPayload{});
    EXPECT_EQ(HotPointPayload(0, 0x23, context), KeyPayload{});
}

}  // namespace
}  // namespace travik::remote
