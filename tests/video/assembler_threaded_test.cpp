#include "video/assembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/globals.h"
#include "video/pipeline_fixture.h"

namespace travik::video {
namespace {

using Buffer = std::vector<std::uint8_t>;

constexpr std::size_t kSlot = kSocketSlotSize;

// A frame record as the server sends it, field by field after the header
// table: "****", length, two unused bytes, height, width, 16 bytes of status
// text, flags, alarm detail, channel, quality, then the JPEG.
struct Frame {
    std::uint16_t width = 320;
    std::uint16_t height = 240;
    std::uint8_t flags = 0;
    std::uint8_t detail = 0;
    std::uint8_t channel = 1;
    std::uint8_t quality = 'K';
    Buffer jpeg{};
};

Buffer RecordBytes(const Frame& f) {
    const auto length = static_cast<std::uint16_t>(f.jpeg.size());
    Buffer r(32 + f.jpeg.size(), 0);
    std::memcpy(r.data(), "****", 4);
    r[4] = static_cast<std::uint8_t>(length);
    r[5] = static_cast<std::uint8_t>(length >> 8);
    r[6] = 0x11;  // unused
    r[7] = 0x22;
    r[8] = static_cast<std::uint8_t>(f.height);
    r[9] = static_cast<std::uint8_t>(f.height >> 8);
    r[10] = static_cast<std::uint8_t>(f.width);
    r[11] = static_cast<std::uint8_t>(f.width >> 8);
    std::memcpy(r.data() + 12, "CAM-STATUS", 10);  // 16-byte status text, zero-padded
    r[28] = f.flags;
    r[29] = f.detail;
    r[30] = f.channel;
    r[31] = f.quality;
    std::copy(f.jpeg.begin(), f.jpeg.end(), r.begin() + 32);
    return r;
}

// A JPEG stand-in: the start-of-image marker, then bytes that step by 13 (so
// never FF C0, never "****").
Buffer Jpeg(std::size_t size, std::uint8_t seed) {
    Buffer j(size);
    j[0] = 0xFF;
    j[1] = 0xD8;
    for (std::size_t i = 2; i < size; ++i) {
        j[i] = static_cast<std::uint8_t>(seed + i * 13);
    }
    return j;
}

Buffer Concat(std::initializer_list<Buffer> parts) {
    Buffer all;
    for (const Buffer& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Records that fill exactly one socket buffer each.
Buffer OneSlotRecord(Frame f, std::uint8_t seed) {
    f.jpeg = Jpeg(kSlot - 32, seed);
    return RecordBytes(f);
}

// The test plays the receiver (writes whole socket buffers into the ring in
// order) and the presentation (takes each finished picture and frees the slot).
class AssemblerThreaded : public test::PipelineTest {
  protected:
    void SetUp() override {
        PipelineTest::SetUp();
        kernel().lpMainWindow = &port;
    }
    void TearDown() override {
        PipelineTest::TearDown();
        SetAssemblerClock({});
    }

    void StartAssembler() {
        kernel().h_ComposeImageDataThread =
            platform::CreateThread(Compose_Image_Data_Thread, kStackComposeImageData, "Compose");
        ASSERT_NE(kernel().h_ComposeImageDataThread.load(), platform::kNoHandle);
    }

    // Publishes `bytes` (whole socket buffers) as the receiver would; false
    // when a free buffer was not there within a second.
    bool Feed(const Buffer& bytes) {
        EXPECT_EQ(bytes.size() % kSlot, 0u);
        for (std::size_t at = 0; at + kSlot <= bytes.size(); at += kSlot) {
            if (!FeedSlot(bytes.data() + at, kSlot)) {
                return false;
            }
        }
        return true;
    }

    // Publishes one socket buffer holding `fill` bytes, as the receiver does
    // at the end of a burst.
    bool FeedSlot(const std::uint8_t* bytes, std::size_t fill) {
        AppKernelObject& k = kernel();
        if (platform::WaitOne(k.h_ImageSocketBufferSemaphore, 1000) != 0) {
            return false;
        }
        std::memcpy(k.lpb_SocketBufferRing.get() + writeIndex_ * kSlot, bytes, fill);
        k.w_SocketSlotFill[writeIndex_] = static_cast<std::uint16_t>(fill);
        EXPECT_TRUE(platform::ReleaseSemaphore(k.h_SocketBufferFilledSemaphore, 1));
        writeIndex_ = (writeIndex_ + 1) % kSocketSlotCount;
        return true;
    }

    // The next picture handed to the presentation; the slot is given back.
    std::optional<Buffer> NextPicture(std::uint32_t milliseconds = 2000) {
        AppKernelObject& k = kernel();
        if (platform::WaitOne(k.h_JPEGImageBufferRelSemaphore, milliseconds) != 0) {
            return std::nullopt;
        }
        const std::uint8_t* show = k.lpb_ShowImageBuffer.get();
        Buffer picture(show, show + k.dw_JPEGImageBufferLength.load());
        EXPECT_EQ(k.dw_JPEGImageBufferOffset.load(), 32u);
        platform::ReleaseSemaphore(k.h_JPEGImageBufferSemaphore, 1);
        return picture;
    }

    // Branch A of the status evaluation: level 0, device 15 on channel 1.
    void AlarmChannelDevice(std::uint8_t type) {
        kernel().w_UserLevel = 0;
        kernel().b_SelectedChannel = 1;
        kernel().b_ChannelDevice[0] = 15;
        kernel().b_DeviceType = type;
    }

    test::LayoutPort port;
    std::size_t writeIndex_ = 0;
};

TEST_F(AssemblerThreaded, RecordEndingAtABufferEndReturnsEveryBuffer) {
    StartAssembler();
    const Buffer big = Jpeg(2 * kSlot - 32, 1);
    ASSERT_TRUE(Feed(RecordBytes({.jpeg = big})));
    EXPECT_EQ(NextPicture(), big);
    EXPECT_EQ(SettledFreeSlots(10), 10);

    // The next record starts in a fresh buffer.
    const Buffer next = Jpeg(kSlot - 32, 2);
    ASSERT_TRUE(Feed(RecordBytes({.jpeg = next})));
    EXPECT_EQ(NextPicture(), next);
    EXPECT_EQ(SettledFreeSlots(10), 10);
}

// Buffers that the receiver ended early at the end of a burst: each picture
// is handed on as soon as the buffer with its last byte comes, whatever the
// buffer's length, and the kept buffer's rest is read up to its fill only.
TEST_F(AssemblerThreaded, PartlyFilledBuffersHandOnEachPictureWithItsLastByte) {
    struct Case {
        const char* what;
        std::vector<std::size_t> records;  // sizes with the 32-byte header
        std::vector<std::size_t> fills;    // the buffers, in order
    } cases[] = {
        {"ending exactly at a full buffer's end", {kSlot}, {kSlot}},
        {"ending one byte before a full buffer's end", {kSlot - 1, 1000}, {kSlot, 999}},
        {"ending one byte after a full buffer's end", {kSlot + 1}, {kSlot, 1}},
        {"ending exactly at a short buffer's end", {3000}, {3000}},
        {"one byte in a short buffer, then the rest", {500}, {1, 499}},
        {"larger than several buffers of mixed lengths",
         {5 * kSlot + 300},
         {kSlot, 100, kSlot, 40, kSlot, kSlot, 7000, 5 * kSlot + 300 - 4 * kSlot - 7140}},
        {"two records sharing a short buffer", {1000, 2000}, {1500, 1500}},
        {"the next record's start left in a short kept buffer", {500, 4000, 200}, {2000, 2700}},
        {"a header cut in a short buffer", {40, 700}, {50, 10, 680}},
    };
    StartAssembler();
    std::uint8_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Buffer stream;
        std::vector<std::pair<std::size_t, Buffer>> ends;  // stream offset of each end, picture
        for (std::size_t size : c.records) {
            const Buffer jpeg = Jpeg(size - 32, seed++);
            const Buffer r = RecordBytes({.jpeg = jpeg});
            stream.insert(stream.end(), r.begin(), r.end());
            ends.emplace_back(stream.size(), jpeg);
        }
        std::size_t fed = 0, next = 0;
        for (std::size_t fill : c.fills) {
            ASSERT_LE(fed + fill, stream.size());
            ASSERT_TRUE(FeedSlot(stream.data() + fed, fill));
            fed += fill;
            // Every picture that ends in the bytes so far is there now.
            for (; next < ends.size() && ends[next].first <= fed; ++next) {
                const auto picture = NextPicture();
                ASSERT_TRUE(picture.has_value()) << "picture " << next << " after " << fed;
                EXPECT_TRUE(*picture == ends[next].second) << "picture " << next;
            }
        }
        ASSERT_EQ(fed, stream.size());
        EXPECT_EQ(next, ends.size());
        EXPECT_FALSE(NextPicture(100));
        EXPECT_EQ(SettledFreeSlots(10), 10);
    }
}

TEST_F(AssemblerThreaded, TheLongestRecordInMoreShortBuffersThanTheRingHasComesThrough) {
    // A slow link: every segment ends a burst, so each buffer holds 1448
    // bytes. The record needs 46 of them; the ring has ten free.
    StartAssembler();
    const Buffer longest = Jpeg(0xFFFF, 5);
    const Buffer record = RecordBytes({.jpeg = longest});
    for (std::size_t at = 0; at < record.size(); at += 1448) {
        ASSERT_TRUE(FeedSlot(record.data() + at, std::min<std::size_t>(1448, record.size() - at)))
            << "no free socket buffer at byte " << at;
    }
    const auto picture = NextPicture();
    ASSERT_TRUE(picture.has_value());
    EXPECT_TRUE(*picture == longest);
    EXPECT_EQ(SettledFreeSlots(10), 10);
}

TEST_F(AssemblerThreaded, TheLongestRecordSpansNineBuffersAndEveryBufferComesBack) {
    // 32 + 65535 bytes. Alone it takes eight buffers and 31 bytes of a ninth;
    // after a record that leaves 100 bytes of it in the kept buffer, it takes
    // that buffer and eight more. Short records fill the rest of the last one.
    const Buffer longest = Jpeg(0xFFFF, 7);
    struct Case {
        const char* what;
        std::size_t before;  // bytes of a record ahead of it in the first buffer
    } cases[] = {{"starting a buffer", 0}, {"starting in the kept buffer", kSlot - 100}};
    StartAssembler();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Buffer> pictures;
        Buffer stream;
        if (c.before > 0) {
            pictures.push_back(Jpeg(c.before - 32, 1));
            stream = RecordBytes({.jpeg = pictures.back()});
        }
        pictures.push_back(longest);
        const Buffer record = RecordBytes({.jpeg = longest});
        stream.insert(stream.end(), record.begin(), record.end());
        pictures.push_back(Jpeg(kSlot - stream.size() % kSlot - 32, 2));
        const Buffer tail = RecordBytes({.jpeg = pictures.back()});
        stream.insert(stream.end(), tail.begin(), tail.end());
        ASSERT_EQ(stream.size(), 9 * kSlot);
        ASSERT_TRUE(Feed(stream));
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const auto picture = NextPicture();
            ASSERT_TRUE(picture.has_value()) << i;
            EXPECT_TRUE(*picture == pictures[i]) << i;  // 64 KB: no dump on failure
        }
        EXPECT_EQ(SettledFreeSlots(10), 10);
    }
}

TEST_F(AssemblerThreaded, SeveralRecordsInOneBufferComeFromTheKeptBuffer) {
    StartAssembler();
    const Buffer j1 = Jpeg(1000, 1), j2 = Jpeg(2000, 2), j3 = Jpeg(3000, 3);
    // Records 1..3 take 6096 bytes; record 4 fills the rest and one more buffer.
    const Buffer j4 = Jpeg(2 * kSlot - 6096 - 32, 4);
    const Buffer stream = Concat({RecordBytes({.jpeg = j1}), RecordBytes({.jpeg = j2}),
                                  RecordBytes({.jpeg = j3}), RecordBytes({.jpeg = j4})});
    ASSERT_EQ(stream.size(), 2 * kSlot);

    ASSERT_TRUE(Feed(Buffer(stream.begin(), stream.begin() + kSlot)));
    EXPECT_EQ(NextPicture(), j1);
    EXPECT_EQ(NextPicture(), j2);
    EXPECT_EQ(NextPicture(), j3);
    // The first buffer is still held: it carries the start of record 4.
    EXPECT_FALSE(NextPicture(200));
    EXPECT_EQ(SettledFreeSlots(9), 9);

    ASSERT_TRUE(Feed(Buffer(stream.begin() + kSlot, stream.end())));
    EXPECT_EQ(NextPicture(), j4);
    EXPECT_EQ(SettledFreeSlots(10), 10);
}

TEST_F(AssemblerThreaded, GarbageBeforeTheFirstRecordIsSkipped) {
    // The stream's two buffers are the last and the first slot of the ring.
    kernel().w_ImageSocketBufferReadIndex = 10;
    writeIndex_ = 10;
    StartAssembler();
    Buffer garbage(500, 'g');
    for (std::size_t at : {3u, 40u, 41u, 200u, 201u, 202u}) {
        garbage[at] = '*';
    }
    // A mark without the start-of-image marker 32 bytes on.
    std::memcpy(garbage.data() + 300, "****", 4);
    garbage[332] = 0xFF;
    garbage[333] = 0xD9;
    const Buffer j1 = Jpeg(300, 1), j2 = Jpeg(400, 2);
    const Buffer j3 = Jpeg(2 * kSlot - 500 - 332 - 432 - 32, 3);
    const Buffer stream = Concat(
        {garbage, RecordBytes({.jpeg = j1}), RecordBytes({.jpeg = j2}), RecordBytes({.jpeg = j3})});
    ASSERT_EQ(stream.size(), 2 * kSlot);

    ASSERT_TRUE(Feed(stream));
    EXPECT_EQ(NextPicture(), j1);
    EXPECT_EQ(NextPicture(), j2);
    EXPECT_EQ(NextPicture(), j3);
    EXPECT_EQ(SettledFreeSlots(10), 10);
}

TEST_F(AssemblerThreaded, HeaderStraddlingTwoBuffersIsFoundWithTheSecond) {
    StartAssembler();
    const Buffer j1 = Jpeg(kSlot - 20 - 32, 1);  // leaves 20 bytes of the next header
    const Buffer j2 = Jpeg(20 + kSlot - 32, 2);
    ASSERT_TRUE(Feed(Concat({RecordBytes({.jpeg = j1}), RecordBytes({.jpeg = j2})})));
    EXPECT_EQ(NextPicture(), j1);
    EXPECT_EQ(NextPicture(), j2);
    EXPECT_EQ(SettledFreeSlots(10), 10);
}

TEST_F(AssemblerThreaded, ChannelZeroPictureIsDroppedAndTheSlotReused) {
    StartAssembler();
    const Buffer r1 = OneSlotRecord({.channel = 1}, 1);
    const Buffer r3 = OneSlotRecord({.channel = 1}, 3);
    ASSERT_TRUE(Feed(Concat({r1, OneSlotRecord({.channel = 0}, 2), r3})));
    EXPECT_EQ(NextPicture(), Buffer(r1.begin() + 32, r1.end()));
    // Nobody gave the slot back for the channel-0 picture; the assembler did.
    EXPECT_EQ(NextPicture(), Buffer(r3.begin() + 32, r3.end()));
    EXPECT_FALSE(NextPicture(200));
    EXPECT_EQ(port.States(WindowButton::ChannelSelect), std::vector<int>{1});
    EXPECT_EQ(kernel().b_CurrentChannel.load(), 1);
    EXPECT_EQ(kernel().b_SelectedChannel.load(), 1);
    EXPECT_EQ(SettledFreeSlots(10), 10);
}

TEST_F(AssemblerThreaded, TheNextRecordIsReadOnlyOnceThePictureSlotIsBack) {
    // The slot comes back when the picture has been presented; the next
    // record, already waiting in the ring, is not cut before that, so its
    // status bytes do not change the state the presented picture goes with.
    AppKernelObject& k = kernel();
    const auto statusText = [&k] { return std::string(k.ab_StatusText.Get().data()); };
    StartAssembler();
    const Buffer r1 = OneSlotRecord({}, 1);
    Buffer r2 = OneSlotRecord({}, 2);
    std::memcpy(r2.data() + 12, "NEXT-STATUS", 11);
    ASSERT_TRUE(Feed(r1));
    ASSERT_EQ(platform::WaitOne(k.h_JPEGImageBufferRelSemaphore, 2000), 0u);  // slot kept
    ASSERT_TRUE(Feed(r2));
    platform::Sleep(100);  // time enough to take the record, were it allowed
    EXPECT_EQ(statusText(), "CAM-STATUS");
    EXPECT_EQ(platform::WaitOne(k.h_JPEGImageBufferRelSemaphore, 0), platform::kWaitTimeout);
    const std::uint8_t* show = k.lpb_ShowImageBuffer.get();
    EXPECT_TRUE(std::equal(r1.begin() + 32, r1.end(), show));

    platform::ReleaseSemaphore(k.h_JPEGImageBufferSemaphore, 1);
    EXPECT_EQ(NextPicture(), Buffer(r2.begin() + 32, r2.end()));
    EXPECT_EQ(statusText(), "NEXT-STATUS");
    EXPECT_EQ(SettledFreeSlots(10), 10);
}

TEST_F(AssemblerThreaded, StartOfFrameGetsTheHeaderSize) {
    StartAssembler();
    // Baseline start-of-frame at 20: FF C0, length 00 11, precision 08,
    // height 00 F0, width 01 40. The header says 480 x 640.
    Buffer sof = Jpeg(kSlot - 32, 1);
    const std::uint8_t segment[] = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0xF0, 0x01, 0x40};
    std::memcpy(sof.data() + 20, segment, sizeof segment);
    Buffer patched = sof;
    const std::uint8_t size[] = {0x01, 0xE0, 0x02, 0x80};
    std::memcpy(patched.data() + 25, size, sizeof size);
    // The same segment beginning at byte 100 is past the search.
    Buffer late = Jpeg(kSlot - 32, 2);
    std::memcpy(late.data() + 100, segment, sizeof segment);

    ASSERT_TRUE(Feed(Concat({RecordBytes({.width = 640, .height = 480, .jpeg = sof}),
                             RecordBytes({.width = 640, .height = 480, .jpeg = late})})));
    EXPECT_EQ(NextPicture(), patched);
    EXPECT_EQ(NextPicture(), late);
}

TEST_F(AssemblerThreaded, WidthChangeFrom640To320SwitchesTheWindowOnce) {
    AppKernelObject& k = kernel();
    // Streaming VGA on channel 1 at middle quality.
    k.b_CurrentChannel = 1;
    k.b_ImageQuality = 2;
    k.b_ResolutionCode = 1;
    k.b_LastResolutionCode = 1;
    k.b_WindowResolution = 1;
    k.w_WindowMode = 0;
    g_Globals.imageResolution = 1;
    StartAssembler();
    ASSERT_TRUE(Feed(Concat({OneSlotRecord({.width = 640, .height = 480}, 1),
                             OneSlotRecord({.width = 320, .height = 240}, 2),
                             OneSlotRecord({.width = 320, .height = 240}, 3),
                             OneSlotRecord({.width = 320, .height = 240}, 4)})));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(NextPicture()) << i;
    }
    EXPECT_EQ(port.States(WindowButton::Resolution), std::vector<int>{1});
    EXPECT_EQ(port.Refreshes(), 1);
    EXPECT_TRUE(port.States(WindowButton::ChannelSelect).empty());
    EXPECT_TRUE(port.States(WindowButton::Quality).empty());
    EXPECT_EQ(k.w_WindowMode.load(), 1);
    EXPECT_EQ(k.b_WindowResolution.load(), 2);
    EXPECT_EQ(g_Globals.imageResolution.load(), 2);
    EXPECT_EQ(k.b_ResolutionCode.load(), 2);
    EXPECT_EQ(k.b_VideoStandard.load(), 1);
}

TEST_F(AssemblerThreaded, AlarmMessagesOfTheAlarmChannelOnTheMpegRecorder) {
    AppKernelObject& k = kernel();
    AlarmChannelDevice(0x84);
    k.f_RETREnable = 1;
    k.b_AlarmRecordEnable = 1;
    k.b_AlarmAudioEnable = 1;
    k.b_AlarmRecordState = 4;
    k.b_TriggerCloseDay = 2;
    StartAssembler();
    // Two alarm frames (R.E.T.R. on, bits 1 and 4), then five quiet ones.
    const std::uint8_t flags[] = {0x13, 0x13, 0x01, 0x01, 0x01, 0x01, 0x01};
    for (std::size_t i = 0; i < std::size(flags); ++i) {
        ASSERT_TRUE(Feed(OneSlotRecord({.flags = flags[i], .detail = 5}, 1)));
        ASSERT_TRUE(NextPicture()) << i;
    }
    // Each "alarm over" names the recording it ends, the first (1).
    const std::vector<test::PostedMessage> expected = {
        {0x405, 0, 0}, {0x403, 0, 0}, {0x402, 0, 0},  // alarm starts
        {0x405, 0, 0},                                // still on: recording and sound run
        {0x406, 1, 2},                                // quiet 1: sound waits 3 frames
        {0x406, 1, 2},                                // quiet 2
        {0x406, 1, 2},                                // quiet 3
        {0x406, 1, 2}, {0x402, 0, 2},                 // quiet 4: the sound stops
        {0x406, 1, 2}, {0x402, 0, 2},                 // until the window has stopped it
    };
    EXPECT_EQ(port.Posted(), expected);
    EXPECT_EQ(k.b_AlarmRecordState.load(), 1);
    EXPECT_EQ(k.f_AlarmRecording.load(), 1u);
    EXPECT_EQ(k.f_AlarmAudioPlaying.load(), 1u);
    EXPECT_EQ(k.f_AlarmSignal.load(), 0u);
    EXPECT_EQ(k.f_AlarmDisplay.load(), 1u);
    EXPECT_EQ(k.b_AlarmDetail.load(), 5);
    EXPECT_EQ(k.b_LastAlarmDetail.load(), 0);
}

TEST_F(AssemblerThreaded, GarbageOnlyStreamKeepsTheRingFlowing) {
    StartAssembler();
    // Forty buffers that never hold a record: stray marks, a mark without the
    // start-of-image marker, and on every other buffer a mark in the last byte.
    for (int n = 0; n < 40; ++n) {
        Buffer garbage(kSlot, static_cast<std::uint8_t>('a' + n % 20));
        garbage[10] = garbage[500] = garbage[4000] = '*';
        std::memcpy(garbage.data() + 6000, "****", 4);
        if (n % 2 == 0) {
            garbage[kSlot - 1] = '*';
        }
        ASSERT_TRUE(Feed(garbage)) << "no free socket buffer for buffer " << n;
    }
    EXPECT_FALSE(NextPicture(0));
    const Buffer r = OneSlotRecord({}, 9);
    ASSERT_TRUE(Feed(r));
    EXPECT_EQ(NextPicture(), Buffer(r.begin() + 32, r.end()));
    EXPECT_EQ(SettledFreeSlots(10), 10);
}

TEST_F(AssemblerThreaded, KeptBufferIsNotOverwrittenWithAllElevenSlotsFree) {
    // The counts the pipeline rebuild creates: every slot free.
    AppKernelObject& k = kernel();
    platform::CloseAndClear(k.h_ImageSocketBufferSemaphore);
    platform::CloseAndClear(k.h_SocketBufferFilledSemaphore);
    k.h_ImageSocketBufferSemaphore = platform::CreateSemaphore(11, 11);
    k.h_SocketBufferFilledSemaphore = platform::CreateSemaphore(0, 11);
    StartAssembler();
    // Record 1 leaves the first 100 bytes of record 2 in the first buffer;
    // record 2 ends with the second buffer, then one record per buffer.
    const Buffer j1 = Jpeg(kSlot - 100 - 32, 1);
    const Buffer j2 = Jpeg(100 + kSlot - 32, 2);
    Buffer stream = Concat({RecordBytes({.jpeg = j1}), RecordBytes({.jpeg = j2})});
    std::vector<Buffer> pictures = {j1, j2};
    for (int n = 2; n < 11; ++n) {
        const Buffer r = OneSlotRecord({}, static_cast<std::uint8_t>(n));
        stream.insert(stream.end(), r.begin(), r.end());
        pictures.emplace_back(r.begin() + 32, r.end());
    }
    // Nobody takes picture 1 yet: the assembler keeps the first buffer while
    // the whole rest of the ring fills.
    ASSERT_TRUE(Feed(stream));
    EXPECT_EQ(platform::WaitOne(k.h_ImageSocketBufferSemaphore, 200), platform::kWaitTimeout);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(NextPicture(), pictures[i]) << i;
    }
    EXPECT_EQ(SettledFreeSlots(11), 11);
}

struct TriggerCase {
    std::uint8_t day;
    int dayOfWeek;  // of the clock
    int expectedPosts;
};

class AssemblerTriggerTime : public AssemblerThreaded,
                             public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(AssemblerTriggerTime, TriggerCloseTimeFollowsTheDayRule) {
    const TriggerCase c = GetParam();
    AppKernelObject& k = kernel();
    AlarmChannelDevice(0x84);
    k.f_RETREnable = 1;
    k.b_TriggerCloseHour = 7;
    k.b_TriggerCloseMinute = 30;
    k.b_TriggerCloseDay = c.day;
    SetAssemblerClock([c] { return LocalTimeFields{7, 30, c.dayOfWeek}; });
    StartAssembler();
    // Sixteen frames: the clock is looked at on frames 8..15.
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(Feed(OneSlotRecord({.flags = 0x01}, static_cast<std::uint8_t>(i))));
        ASSERT_TRUE(NextPicture()) << i;
    }
    EXPECT_EQ(port.CountPosted(0x409), c.expectedPosts);
    EXPECT_EQ(port.Posted().size(), static_cast<std::size_t>(c.expectedPosts));
}

INSTANTIATE_TEST_SUITE_P(AssemblerDays, AssemblerTriggerTime,
                         ::testing::Values(TriggerCase{2, 0, 0},  // 2: never
                                           TriggerCase{2, 3, 0},
                                           TriggerCase{9, 0, 8},  // 9: Sunday only
                                           TriggerCase{9, 1, 0},
                                           TriggerCase{1, 4, 8}));  // 1: every day

}  // namespace
}  // namespace travik::video
