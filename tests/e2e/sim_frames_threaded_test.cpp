// The simulated recorder's picture stream, read byte by byte.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <array>
#include <cstring>
#include <string>

#include "e2e/sim_raw_client.h"
#include "recorder_sim.h"

namespace travik::test {
namespace {

using std::chrono::milliseconds;

// One stream record: the fixed 32-byte header, then the JPEG body whose byte count sits
// little-endian in header bytes 4 and 5.
struct Frame {
    std::array<std::uint8_t, 32> header{};
    std::vector<std::uint8_t> jpeg;
};

// Reads the header first, because only its length field says how much body follows. If either read
// times out or the peer closes, the result is nullopt, so a caller never gets half a frame.
// Example: header bytes 4 and 5 of 0x34 and 0x12 give a body of 0x1234 = 4660 bytes.
std::optional<Frame> ReadFrame(RawConnection& c) {
    const auto header = c.Read(32);
    if (!header) {
        return std::nullopt;
    }
    Frame f;
    std::memcpy(f.header.data(), header->data(), 32);
    const auto jpeg = c.Read(Le16(f.header.data() + 4));
    if (!jpeg) {
        return std::nullopt;
    }
    f.jpeg = *jpeg;
    return f;
}

// Width and height of a picture that TurboJPEG decodes whole.
std::optional<std::pair<int, int>> DecodedSize(const std::vector<std::uint8_t>& jpeg) {
    tjhandle h = tjInitDecompress();
    int w = 0, height = 0, sub = 0, colour = 0;
    std::optional<std::pair<int, int>> size;
    // The size is set only when the header parses and the full decode also succeeds. A picture
    // whose header reads but whose body is cut or broken therefore still gives nullopt.
    if (tjDecompressHeader3(h, jpeg.data(), jpeg.size(), &w, &height, &sub, &colour) == 0) {
        // TJPF_RGB takes three bytes per pixel. The pitch of 0 in the next call means rows are
        // packed at w * 3 bytes.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * height * 3);
        if (tjDecompress2(h, jpeg.data(), jpeg.size(), pixels.data(), w, 0, height, TJPF_RGB, 0) ==
            0) {
            size = std::make_pair(w, height);
        }
    }
    // No path returns early, so the handle is destroyed whether the decode worked or not.
    tjDestroy(h);
    return size;
}

// The header a frame must carry, written out field by field.
std::array<std::uint8_t, 32> ExpectedHeader(std::uint16_t jpegLength, std::uint16_t height,
                                            std::uint16_t width, const char* statusText,
                                            std::uint8_t flags, std::uint8_t detail,
                                            std::uint8_t channel, char quality) {
    // Value-initialised, so bytes 6 and 7 and the unused tail of the 16-byte text field stay zero.
    // A 15-character text such as "F0000000001 CH1" fills bytes 12 to 26 and leaves byte 27 as its
    // terminator.
    std::array<std::uint8_t, 32> h{};
    h[0] = h[1] = h[2] = h[3] = '*';
    // Little-endian length, for example 1000 = 0x03E8 gives h[4] = 0xE8 and h[5] = 0x03. Height
    // and width below are laid out the same way.
    h[4] = static_cast<std::uint8_t>(jpegLength & 0xFF);
    h[5] = static_cast<std::uint8_t>(jpegLength >> 8);
    h[6] = 0;
    h[7] = 0;
    h[8] = static_cast<std::uint8_t>(height & 0xFF);
    h[9] = static_cast<std::uint8_t>(height >> 8);
    h[10] = static_cast<std::uint8_t>(width & 0xFF);
    h[11] = static_cast<std::uint8_t>(width >> 8);
    // statusText must be at most 16 characters, or the copy runs on into the flag bytes at 28 and
    // later.
    std::memcpy(h.data() + 12, statusText, std::strlen(statusText));  // zero-padded to 16
    h[28] = flags;
    h[29] = detail;
    h[30] = channel;
    h[31] = static_cast<std::uint8_t>(quality);
    return h;
}

class SimFrames : public ::testing::Test {
  protected:
    void Start(sim::Options options) {
        recorder_ = std::make_unique<sim::Recorder>(std::move(options));
        ASSERT_TRUE(recorder_->Start());
        // LoopbackOptions asks for port 0, so the port the recorder actually bound is read back
        // here.
        port_ = recorder_->commandPort();
        ASSERT_NE(port_, 0);
    }
    void SetUp() override { Start(LoopbackOptions("viewer", "Pw-3x!")); }

    // Logs in, sends `setup` commands, then opens the stream.
    std::unique_ptr<RawConnection> OpenStream(
        std::vector<std::pair<std::uint32_t, std::string>> setup = {}) {
        // Each setup command goes over its own short connection through Transact, and all of them
        // reuse this one login token.
        const auto token = HandLogin(port_, "viewer", "Pw-3x!");
        EXPECT_TRUE(token);
        if (!token) {
            return nullptr;
        }
        for (const auto& [code, payload] : setup) {
            EXPECT_EQ(Transact(port_, HandPacket(code, *token, payload)).code(), 0) << code;
        }
        // The stream uses a further connection that stays open after command 1 is sent, so
        // ReadFrame can pull records from it. A failed login returns nullptr, which is why callers
        // assert on the result.
        auto c = std::make_unique<RawConnection>(port_);
        const Bytes96 request = HandPacket(1, *token);
        EXPECT_TRUE(c->Send(request.data(), request.size()));
        return c;
    }

    std::unique_ptr<sim::Recorder> recorder_;
    std::uint16_t port_ = 0;
};

// With default settings the first three frames must carry 640x240, channel 1, quality 'U', zero
// flag and detail bytes, and frame numbers counting from 1.
TEST_F(SimFrames, RecordsCarryHandWrittenHeadersAndDecodableJpegs) {
    auto stream = OpenStream();
    ASSERT_TRUE(stream);
    const char* texts[] = {"F0000000001 CH1", "F0000000002 CH1", "F0000000003 CH1"};
    for (const char* text : texts) {
        const auto frame = ReadFrame(*stream);
        ASSERT_TRUE(frame) << text;
        // The length comes from the body just read, which ReadFrame sized from these same header
        // bytes.
        const auto length = static_cast<std::uint16_t>(frame->jpeg.size());
        EXPECT_EQ(frame->header, ExpectedHeader(length, 240, 640, text, 0, 0, 1, 'U')) << text;
        // Needs at least four bytes so the two index reads are in range. FF D8 is the JPEG
        // start-of-image marker.
        ASSERT_GE(frame->jpeg.size(), 4u);
        EXPECT_EQ(frame->jpeg[0], 0xFF);
        EXPECT_EQ(frame->jpeg[1], 0xD8);
        EXPECT_EQ(DecodedSize(frame->jpeg), std::make_pair(640, 240)) << text;
    }
}

// Command 3 with a digit payload picks the resolution, and each case opens a new stream on the
// same recorder. Both the header fields and the decoded picture must match the table row.
TEST_F(SimFrames, EveryResolutionGivesItsPictureSize) {
    struct Case {
        const char* resolution;
        std::uint16_t width;
        std::uint16_t height;
    };
    const Case cases[] = {{"1", 640, 240}, {"2", 320, 240}, {"3", 352, 240},
                          {"4", 704, 240}, {"5", 352, 288}, {"6", 704, 288}};
    for (const Case& k : cases) {
        auto stream = OpenStream({{3, k.resolution}});
        ASSERT_TRUE(stream);
        const auto frame = ReadFrame(*stream);
        ASSERT_TRUE(frame) << k.resolution;
        // Height is at offset 8 and width at offset 10, the same order ExpectedHeader writes them.
        EXPECT_EQ(Le16(frame->header.data() + 8), k.height) << k.resolution;
        EXPECT_EQ(Le16(frame->header.data() + 10), k.width) << k.resolution;
        EXPECT_EQ(DecodedSize(frame->jpeg), std::make_pair(int{k.width}, int{k.height}))
            << k.resolution;
    }
}

TEST_F(SimFrames, ChannelQualityAlarmAndRetrReachTheHeader) {
    // Alarm, alarm detail and retr are set before the stream opens. Setup commands 2 and 4 with
    // "2" should then give channel 2, quality 'K', flag byte 0x13 and detail 7.
    recorder_->SetAlarm(true);
    recorder_->SetAlarmDetail(7);
    recorder_->SetRetr(true);
    auto stream = OpenStream({{2, "2"}, {4, "2"}});
    ASSERT_TRUE(stream);
    auto frame = ReadFrame(*stream);
    ASSERT_TRUE(frame);
    const auto length = static_cast<std::uint16_t>(frame->jpeg.size());
    EXPECT_EQ(frame->header, ExpectedHeader(length, 240, 640, "F0000000001 CH2", 0x13, 7, 2, 'K'));

    recorder_->SetAlarm(false);
    recorder_->SetRetr(false);
    // Reassigning the pointer closes the first stream. After alarm and retr are cleared, bytes 28
    // and 29 drop back to zero, and command 4 with "3" gives quality '2'.
    stream = OpenStream({{4, "3"}});
    frame = ReadFrame(*stream);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->header[28], 0x00);
    EXPECT_EQ(frame->header[29], 0x00);
    EXPECT_EQ(frame->header[31], '2');
}

TEST_F(SimFrames, GarbageAndSplitWritesStillCarryEveryRecordInOrder) {
    // 70 junk bytes are expected before every record, including the first. The scan below checks
    // this with its junk counter.
    recorder_->SetGarbage(70);
    recorder_->SetWriteSplit({1, 900});
    auto stream = OpenStream({{3, "2"}});
    ASSERT_TRUE(stream);
    const auto bytes = stream->Read(200'000);
    ASSERT_TRUE(bytes);
    // Resynchronise as a client must: "****" with FF D8 32 bytes on.
    std::vector<std::uint32_t> numbers;
    std::size_t junk = 0;
    // Stops 34 bytes before the end so p[32] and p[33] can be read. A position counts as a record
    // only when "****" is followed 32 bytes later by FF D8; otherwise it advances one byte as
    // junk.
    for (std::size_t i = 0; i + 34 <= bytes->size();) {
        const std::uint8_t* p = bytes->data() + i;
        if (std::memcmp(p, "****", 4) != 0 || p[32] != 0xFF || p[33] != 0xD8) {
            ++junk;
            ++i;
            continue;
        }
        const std::size_t length = Le16(p + 4);
        // The record runs past the 200,000 bytes read, so the scan ends here instead of reading
        // out of range.
        if (i + 32 + length > bytes->size()) {
            break;
        }
        EXPECT_EQ(junk, 70u) << "before record " << numbers.size() + 1;
        junk = 0;
        // Ten digits start at header offset 13, just after the 'F' at offset 12. "0000000001"
        // parses to 1.
        numbers.push_back(static_cast<std::uint32_t>(
            std::stoul(std::string(reinterpret_cast<const char*>(p + 13), 10))));
        EXPECT_EQ(p[32 + length - 2], 0xFF);  // ends with its end-of-image marker
        EXPECT_EQ(p[32 + length - 1], 0xD9);
        // Skipping the whole record keeps the scan from looking for "****" inside JPEG data.
        i += 32 + length;
    }
    // At least three records must be found, numbered 1, 2, 3 and so on with no gap or reordering.
    ASSERT_GE(numbers.size(), 3u);
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        EXPECT_EQ(numbers[k], k + 1);
    }
}

TEST_F(SimFrames, DropEndsTheStreamAfterItsFrames) {
    // This stream must end after exactly three frames. PeerClosed drains anything left and then
    // sees the close.
    recorder_->DropStreamsAfter(3);
    auto stream = OpenStream();
    ASSERT_TRUE(stream);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ReadFrame(*stream)) << i;
    }
    EXPECT_TRUE(stream->PeerClosed(milliseconds(5000)));
    // The drop was a single one: the next stream runs on.
    stream = OpenStream();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ReadFrame(*stream)) << i;
    }
}

TEST_F(SimFrames, CycleModeRepeatsItsPictures) {
    auto options = LoopbackOptions("viewer", "Pw-3x!");
    options.cycleLength = 3;
    // The old recorder is destroyed first, so Start builds a new one with cycleLength 3.
    recorder_.reset();
    Start(options);
    auto stream = OpenStream();
    ASSERT_TRUE(stream);
    std::vector<Frame> frames;
    for (int i = 0; i < 4; ++i) {
        auto frame = ReadFrame(*stream);
        ASSERT_TRUE(frame);
        frames.push_back(*frame);
    }
    // With a cycle of 3, the fourth picture repeats the first, while the second differs from it.
    EXPECT_EQ(frames[3].jpeg, frames[0].jpeg);
    EXPECT_NE(frames[1].jpeg, frames[0].jpeg);
    // The frame number still counts on in the status text.
    EXPECT_EQ(std::memcmp(frames[3].header.data() + 12, "F0000000004 CH1", 16), 0);
}

}  // namespace
}  // namespace travik::test
