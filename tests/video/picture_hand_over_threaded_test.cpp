// The receiver and the frame assembler together, as the real threads they
// are, behind a loopback peer that plays the recorder one picture at a time:
// a picture must reach the presentation as soon as its last byte is in,
// without waiting for the bytes of the next one.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/globals.h"
#include "support/free_port.h"
#include "video/assembler.h"
#include "video/pipeline_fixture.h"
#include "video/receiver.h"

namespace travik::video {
namespace {

using Buffer = std::vector<std::uint8_t>;

constexpr std::size_t kSlot = kSocketSlotSize;

// A frame record of `size` bytes with the 32-byte header: channel 1, 320x240,
// a JPEG stand-in whose bytes follow `seed` and never form a record mark.
Buffer Record(std::size_t size, std::uint8_t seed) {
    const std::size_t length = size - 32;
    Buffer r(size, 0);
    std::memcpy(r.data(), "****", 4);
    r[4] = static_cast<std::uint8_t>(length);
    r[5] = static_cast<std::uint8_t>(length >> 8);
    r[8] = 240;
    r[10] = 64;
    r[11] = 1;
    r[30] = 1;
    r[31] = 'K';
    r[32] = 0xFF;
    r[33] = 0xD8;
    for (std::size_t i = 34; i < size; ++i) {
        r[i] = static_cast<std::uint8_t>(seed + i * 13);
    }
    return r;
}

Buffer JpegOf(const Buffer& record) {
    return Buffer(record.begin() + 32, record.end());
}

class PictureHandOverThreaded : public test::PipelineTest {
  protected:
    void SetUp() override {
        PipelineTest::SetUp();
        kernel().lpMainWindow = &port_;
        std::uint16_t port = 0;
        listener_ = test::BindLoopback(SOCK_STREAM, port);
        ASSERT_GE(listener_, 0);
        ASSERT_EQ(::listen(listener_, 1), 0);
        g_Globals.streamAddress = "127.0.0.1";
        g_Globals.serverPort = port;
    }

    void TearDown() override {
        if (peer_ >= 0) {
            ::close(peer_);
        }
        ::close(listener_);
        PipelineTest::TearDown();
    }

    // Starts both threads and takes the stream request; false when the
    // receiver did not connect and ask within five seconds.
    bool Connect() {
        AppKernelObject& k = kernel();
        k.h_ComposeImageDataThread =
            platform::CreateThread(Compose_Image_Data_Thread, kStackComposeImageData, "Compose");
        k.h_GetJpegImageThread =
            platform::CreateThread(Get_Image_Data_Thread, kStackGetImageData, "GetImage");
        platform::SetEvent(k.h_StartToGetJpegImageEvent);
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) {
            return false;
        }
        peer_ = ::accept(listener_, nullptr, nullptr);
        if (peer_ < 0) {
            return false;
        }
        const int on = 1;
        ::setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::uint8_t request[96];
        std::size_t got = 0;
        while (got < sizeof request) {
            pollfd r{peer_, POLLIN, 0};
            if (::poll(&r, 1, 5000) != 1) {
                return false;
            }
            const ssize_t n = ::recv(peer_, request + got, sizeof request - got, 0);
            if (n <= 0) {
                return false;
            }
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool Send(const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(peer_, data, size, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // The next picture handed to the presentation, within five seconds (a
    // bound for "never", not a timing); its slot is given back.
    std::optional<Buffer> NextPicture(std::uint32_t milliseconds = 5000) {
        AppKernelObject& k = kernel();
        if (platform::WaitOne(k.h_JPEGImageBufferRelSemaphore, milliseconds) != 0) {
            return std::nullopt;
        }
        const std::uint8_t* show = k.lpb_ShowImageBuffer.get();
        Buffer picture(show, show + k.dw_JPEGImageBufferLength.load());
        platform::ReleaseSemaphore(k.h_JPEGImageBufferSemaphore, 1);
        return picture;
    }

    test::LayoutPort port_;
    int listener_ = -1;
    int peer_ = -1;
};

TEST_F(PictureHandOverThreaded, EachPictureWrittenAloneReachesThePresentationBeforeTheNextIsSent) {
    ASSERT_TRUE(Connect());
    // Sizes around the socket buffer's: inside one, exactly one, one byte
    // less and more, several; the last one is followed by silence, so
    // nothing but its own bytes can bring it.
    const std::size_t sizes[] = {1000,      kSlot, kSlot - 1,  kSlot + 1, 200, 3 * kSlot + 500,
                                 2 * kSlot, 40000, kSlot - 32, 600};
    std::uint8_t seed = 1;
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const Buffer record = Record(size, seed++);
        ASSERT_TRUE(Send(record.data(), record.size()));
        const auto picture = NextPicture();
        ASSERT_TRUE(picture.has_value()) << "the picture waited for more bytes";
        EXPECT_TRUE(*picture == JpegOf(record));
        platform::Sleep(20);  // a pause, as between pictures at a low rate
    }
    EXPECT_FALSE(NextPicture(100));
    // Every buffer is back but the one the receiver holds for the next bytes.
    EXPECT_EQ(SettledFreeSlots(9), 9);
}

TEST_F(PictureHandOverThreaded, APictureDribbledInPiecesIsWholeAndNotLate) {
    ASSERT_TRUE(Connect());
    // Pieces with pauses between them: each ends a socket buffer early. The
    // header is cut too, and the next record's first bytes come with the
    // last piece of this one.
    const Buffer first = Record(5000, 3);
    const Buffer second = Record(3000, 4);
    Buffer stream = first;
    stream.insert(stream.end(), second.begin(), second.end());
    const std::size_t cuts[] = {0, 10, 33, 1500, 4990, 5020, stream.size()};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
        ASSERT_TRUE(Send(stream.data() + cuts[i], cuts[i + 1] - cuts[i]));
        if (cuts[i + 1] == 5020) {
            const auto picture = NextPicture();
            ASSERT_TRUE(picture.has_value());
            EXPECT_TRUE(*picture == JpegOf(first));
        }
        platform::Sleep(20);
    }
    const auto picture = NextPicture();
    ASSERT_TRUE(picture.has_value());
    EXPECT_TRUE(*picture == JpegOf(second));
    EXPECT_EQ(SettledFreeSlots(9), 9);
}

}  // namespace
}  // namespace travik::video
