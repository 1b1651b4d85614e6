#include "video/receiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"
#include "support/free_port.h"
#include "support/scripted_peer.h"
#include "video/pipeline_fixture.h"

namespace travik::video {
namespace {

using test::PeerScript;
using test::ScriptedPeer;
using test::ScriptStep;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

constexpr std::size_t kSlot = kSocketSlotSize;

Bytes Pattern(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) {
        b[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    return b;
}

// The peer's stream cut into pieces of the given sizes (the rest in one piece).
std::vector<ScriptStep> Pieces(const Bytes& stream, std::initializer_list<std::size_t> sizes) {
    std::vector<ScriptStep> steps;
    std::size_t at = 0;
    for (std::size_t size : sizes) {
        steps.push_back({Bytes(stream.begin() + at, stream.begin() + at + size)});
        at += size;
    }
    if (at < stream.size()) {
        steps.push_back({Bytes(stream.begin() + at, stream.end())});
    }
    return steps;
}

// A recorder whose stream the test sends burst by burst, when it chooses:
// it takes the receiver's connection and request, then sends what it is
// given and nothing else.
class BurstPeer {
  public:
    BurstPeer() : listen_(test::BindLoopback(SOCK_STREAM, port_)) {
        if (listen_ >= 0 && ::listen(listen_, 1) != 0) {
            ::close(listen_);
            listen_ = -1;
        }
    }
    ~BurstPeer() {
        for (int fd : {listen_, connection_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    BurstPeer(const BurstPeer&) = delete;
    BurstPeer& operator=(const BurstPeer&) = delete;

    std::uint16_t port() const { return port_; }

    // The receiver's connection and its 96-byte request, within 5 s.
    bool Accept() {
        if (!Ready(listen_)) {
            return false;
        }
        connection_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        std::uint8_t request[96];
        std::size_t got = 0;
        while (connection_ >= 0 && got < sizeof request && Ready(connection_)) {
            const ssize_t n = ::recv(connection_, request + got, sizeof request - got, 0);
            if (n <= 0) {
                return false;
            }
            got += static_cast<std::size_t>(n);
        }
        return got == sizeof request;
    }

    // One send; the loopback socket takes the whole burst at once.
    bool Send(const Bytes& burst) {
        return ::send(connection_, burst.data(), burst.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(burst.size());
    }

  private:
    static bool Ready(int fd) {
        pollfd p{fd, POLLIN, 0};
        return fd >= 0 && ::poll(&p, 1, 5000) == 1;
    }

    std::uint16_t port_ = 0;
    int listen_ = -1;
    int connection_ = -1;
};

class ReceiverThreaded : public test::PipelineTest {
  protected:
    void Use(std::uint16_t port) {
        g_Globals.streamAddress = "127.0.0.1";
        g_Globals.serverPort = port;
    }

    void StartReceiver() {
        kernel().h_GetJpegImageThread =
            platform::CreateThread(Get_Image_Data_Thread, kStackGetImageData, "GetImage");
        ASSERT_NE(kernel().h_GetJpegImageThread.load(), platform::kNoHandle);
        platform::SetEvent(kernel().h_StartToGetJpegImageEvent);
    }

    // True once the stream request went out and the show thread was started.
    bool Streaming() {
        return platform::WaitOne(kernel().h_StartToShowImageEvent, Real(5000)) == 0;
    }

    // Plays the assembler: takes the published buffers in ring order, each
    // with its fill length, until `total` bytes have come (or a buffer is
    // not there within `ms`), and frees each at once.
    Bytes TakePublished(std::size_t total, std::uint32_t ms = 5000) {
        AppKernelObject& k = kernel();
        Bytes got;
        while (got.size() < total && platform::WaitOne(k.h_SocketBufferFilledSemaphore, ms) == 0) {
            const std::uint16_t fill = k.w_SocketSlotFill[readIndex_].load();
            EXPECT_GE(fill, 1u);
            EXPECT_LE(fill, kSlot);
            const std::uint8_t* slot = k.lpb_SocketBufferRing.get() + readIndex_ * kSlot;
            got.insert(got.end(), slot, slot + std::min<std::size_t>(fill, kSlot));
            fills_.push_back(fill);
            readIndex_ = (readIndex_ + 1) % kSocketSlotCount;
            ++published_;
            platform::ReleaseSemaphore(k.h_ImageSocketBufferSemaphore, 1);
        }
        return got;
    }

    std::vector<std::atomic<Handle>*> PipelineSemaphores() {
        AppKernelObject& k = kernel();
        return {&k.h_ImageSocketBufferSemaphore, &k.h_SocketBufferFilledSemaphore,
                &k.h_JPEGImageBufferSemaphore,   &k.h_JPEGImageBufferRelSemaphore,
                &k.h_ShowImageDoneSemaphore,     &k.h_ShowImageAckSemaphore};
    }

    std::optional<std::uint32_t> ReceiverExit(std::uint32_t ms = 5000) {
        return ExitCode(kernel().h_GetJpegImageThread, ms);
    }

    void ExpectFlagsCleared() {
        EXPECT_EQ(kernel().f_ImageStreamOpen.load(), 0u);
        EXPECT_EQ(kernel().f_ImageDataReceiving.load(), 0u);
    }

    std::size_t readIndex_ = 0;
    std::size_t published_ = 0;
    std::vector<std::size_t> fills_;  // of each published buffer, in order
};

TEST_F(ReceiverThreaded, SendsTheStreamRequestAndPublishesEveryByteInOrderWithItsLength) {
    SessionToken token{};
    for (int i = 0; i < 15; ++i) {
        token[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    kernel().ab_SessionToken = token;
    kernel().l_ShownFrameCount = 7;
    // Stale answers of an earlier stream must not survive its start.
    platform::SetEvent(kernel().h_FeedBackForResetEvent);
    platform::SetEvent(kernel().h_NotifyGetJPEGImageThreadResetEvent);

    // Twelve buffers and 100 bytes, in pieces that straddle buffer ends,
    // some after a pause (a buffer ends early there).
    const Bytes stream = Pattern(12 * kSlot + 100);
    std::vector<ScriptStep> steps = Pieces(stream, {3000, 5000, 9000, 1, 8191, 20000});
    steps[2].pauseBefore = steps[4].pauseBefore = steps.back().pauseBefore = milliseconds(100);
    ScriptedPeer peer({96, steps, false});
    Use(peer.port());
    const std::uint32_t before = platform::GetTickCount();
    StartReceiver();
    ASSERT_TRUE(Streaming());

    const Bytes
        expected = {'p',  'e',  'l',  'v',  'o',  'r',  'd',  'a',  'n',  'u',  'x', 0,  // keyword
                    0x01, 0x00, 0x00, 0x00,                                              // code 1
                    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9,          // token
                    0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0x00, 0,    0,    0,    0,    0,   0, 0, 0, 0,
                    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,   0, 0, 0, 0,
                    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,   0, 0, 0, 0,
                    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,   0, 0, 0, 0,
                    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};  // no payload
    ASSERT_EQ(expected.size(), 96u);
    EXPECT_EQ(peer.Received().at(0), expected);

    AppKernelObject& k = kernel();
    EXPECT_EQ(platform::WaitOne(k.h_FeedBackForResetEvent, 0), platform::kWaitTimeout);
    EXPECT_EQ(k.f_ImageStreamOpen.load(), 1u);

    // Every byte arrives, the last 100 too: a buffer is handed on when the
    // socket has nothing more, not only when it is full. The pauses end
    // buffers early, so there are more than thirteen and the write index
    // wraps.
    const Bytes got = TakePublished(stream.size());
    EXPECT_TRUE(got == stream) << got.size() << " of " << stream.size() << " bytes";
    EXPECT_GT(published_, 13u);
    // The statistics window started with the stream (before the first buffer).
    EXPECT_EQ(k.l_ShownFrameCount.load(), 0);
    EXPECT_LE(k.dw_StatisticStartTick.load() - before, 5000u);
    EXPECT_EQ(platform::WaitOne(k.h_SocketBufferFilledSemaphore, 200), platform::kWaitTimeout);
    // The index moves just after the publish.
    EXPECT_EQ(k.w_ImageSocketBufferWriteIndex.load(), published_ % kSocketSlotCount);
    EXPECT_EQ(k.l_ReceivedByteCount.load(), static_cast<std::int32_t>(stream.size()));
    EXPECT_EQ(k.f_ImageDataReceiving.load(), 1u);
    EXPECT_FALSE(MailboxCode());
}

TEST_F(ReceiverThreaded, ABurstFillsEveryBufferToTheBrimAndHandsOnOnlyItsRestEarly) {
    // One write of three buffers and a bit: the receiver must not end a
    // buffer early while bytes are waiting (each publish wakes the
    // assembler), and the rest goes on at once, not when more comes.
    const Bytes stream = Pattern(3 * kSlot + 100);
    ScriptedPeer peer({96, {{stream}}, false});
    Use(peer.port());
    StartReceiver();
    ASSERT_TRUE(Streaming());
    EXPECT_TRUE(TakePublished(stream.size()) == stream);
    EXPECT_EQ(fills_, (std::vector<std::size_t>{kSlot, kSlot, kSlot, 100}));
}

TEST_F(ReceiverThreaded, EveryBurstIsHandedOnWholeBeforeTheNextComes) {
    // The buffers of a burst go on together once the socket is empty, so
    // each burst must arrive while the peer says nothing more: also one
    // that ends exactly at a buffer's end (the buffer taken next stays
    // empty and gets the next burst), one that needs more buffers than are
    // free (the filled ones go on before the receiver waits for more) and
    // one that wraps the ring.
    struct Case {
        const char* name;
        int free;                  // free buffers at the start
        std::uint16_t firstIndex;  // the write index at the start
        std::vector<std::size_t> bursts;
        std::vector<std::size_t> fills;
    } cases[] = {
        {"ends at a buffer end", 10, 0, {2 * kSlot, 300, kSlot}, {kSlot, kSlot, 300, kSlot}},
        {"fills the free buffers exactly", 3, 0, {3 * kSlot, 300}, {kSlot, kSlot, kSlot, 300}},
        {"outgrows the free buffers",
         2,
         0,
         {5 * kSlot + 100, 2 * kSlot},
         {kSlot, kSlot, kSlot, kSlot, kSlot, 100, kSlot, kSlot}},
        {"wraps the ring", 10, 9, {3 * kSlot + 10, kSlot}, {kSlot, kSlot, kSlot, 10, kSlot}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppKernelObject& k = kernel();
        // Fresh units and indexes per case.
        for (auto* field : PipelineSemaphores()) {
            platform::CloseAndClear(*field);
        }
        ASSERT_TRUE(CreatePipelineSemaphores());
        for (int i = c.free; i < kSocketSlotCount - 1; ++i) {
            ASSERT_EQ(platform::WaitOne(k.h_ImageSocketBufferSemaphore, 0), 0u);
        }
        k.w_ImageSocketBufferWriteIndex = c.firstIndex;
        readIndex_ = c.firstIndex;
        published_ = 0;
        fills_.clear();
        BurstPeer peer;
        Use(peer.port());
        StartReceiver();
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(Streaming());

        Bytes sent;
        for (std::size_t size : c.bursts) {
            const Bytes burst = Pattern(sent.size() + size);
            const Bytes part(burst.begin() + static_cast<std::ptrdiff_t>(sent.size()), burst.end());
            ASSERT_TRUE(peer.Send(part));
            const Bytes got = TakePublished(size);
            EXPECT_TRUE(got == part) << got.size() << " of " << size << " bytes";
            sent = burst;
        }
        EXPECT_EQ(fills_, c.fills);
        EXPECT_EQ(Count(k.h_SocketBufferFilledSemaphore), 0);  // nothing more, no empty buffer
        // The index moves just after the publish.
        const std::size_t index = (c.firstIndex + published_) % kSocketSlotCount;
        for (int i = 0; i < 200 && k.w_ImageSocketBufferWriteIndex.load() != index; ++i) {
            platform::Sleep(Real(10));
        }
        EXPECT_EQ(k.w_ImageSocketBufferWriteIndex.load(), index);
        // Every buffer came back but the one the receiver waits to fill.
        EXPECT_EQ(SettledFreeSlots(c.free - 1), c.free - 1);
        EXPECT_FALSE(MailboxCode());
        platform::StopThread(k.h_GetJpegImageThread, 0);
    }
}

TEST_F(ReceiverThreaded, BrokenOrSilentConnectionAsksForReLogin) {
    struct Case {
        bool peerCloses;
        std::uint32_t expectedBroken;
    } cases[] = {
        {true, 1},   // "Receive": the server closed the connection
        {false, 0},  // "Receive timeout": ten seconds without data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peerCloses ? "peer closes" : "peer silent");
        kernel().f_ReceiveBroken = 0;
        platform::ScopedTimeScale fast(0.01);  // 10 s take 0.1 s
        ScriptedPeer peer({96, {{Pattern(1000)}}, c.peerCloses});
        Use(peer.port());
        StartReceiver();
        ASSERT_TRUE(Streaming());
        EXPECT_EQ(ReceiverExit(), 1u);
        EXPECT_EQ(MailboxCode(), 1u);
        EXPECT_EQ(kernel().f_ReceiveBroken.load(), c.expectedBroken);
        EXPECT_EQ(kernel().l_ReceivedByteCount.load(), 1000);
        // What came before the end is handed on, though less than a buffer.
        EXPECT_EQ(TakePublished(1000, 0), Bytes(Pattern(1000)));
        ExpectFlagsCleared();
        platform::StopThread(kernel().h_GetJpegImageThread, 0);
        platform::ReleaseSemaphore(kernel().h_FeedBackMessageTriggerSemaphore, 1);
    }
}

TEST_F(ReceiverThreaded, RefusedConnectionAsksForReLoginBeforeStreaming) {
    const test::ReservedPort nobody(test::ReservedPort::kTcp);  // nobody listens there
    Use(nobody.port());

    StartReceiver();
    EXPECT_EQ(ReceiverExit(), 0u);
    EXPECT_EQ(MailboxCode(), 1u);
    EXPECT_EQ(platform::WaitOne(kernel().h_StartToShowImageEvent, 0), platform::kWaitTimeout);
    ExpectFlagsCleared();
}

TEST_F(ReceiverThreaded, AStopEndsTheTenSecondReceiveOnASilentConnectionAtOnce) {
    ScriptedPeer silent({96, {}, false});
    Use(silent.port());
    StartReceiver();
    ASSERT_TRUE(Streaming());
    ASSERT_EQ(silent.Received(1).size(), 1u);
    platform::Sleep(50);  // in the receive now
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::StopThread(kernel().h_GetJpegImageThread, 30));
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(30 + 500));
    EXPECT_EQ(kernel().h_GetJpegImageThread.load(), platform::kNoHandle);
    // Stopped, not failed: no re-login is asked for.
    EXPECT_EQ(MailboxCode(), std::nullopt);
}

TEST_F(ReceiverThreaded, AFilledBufferTheRingCannotTakeEndsTheStreamWithAReLogin) {
    // The assembler side already counts every buffer filled: one more
    // would be lost and leave the assembler a buffer behind for good.
    AppKernelObject& k = kernel();
    platform::CloseAndClear(k.h_SocketBufferFilledSemaphore);
    k.h_SocketBufferFilledSemaphore = platform::CreateSemaphore(1, 1);
    ScriptedPeer peer({96, {{Pattern(kSlot)}}, false});
    Use(peer.port());
    StartReceiver();
    ASSERT_TRUE(Streaming());
    EXPECT_EQ(ReceiverExit(), 1u);
    EXPECT_EQ(MailboxCode(), 1u);
    EXPECT_EQ(Count(k.h_SocketBufferFilledSemaphore), 1);  // still only the old one
    ExpectFlagsCleared();
    platform::ReleaseSemaphore(k.h_FeedBackMessageTriggerSemaphore, 1);
}

TEST_F(ReceiverThreaded, StopRequestIsAnsweredWithTheFeedbackEvent) {
    // A buffer at a time with pauses, so the request is seen between buffers.
    std::vector<ScriptStep> steps;
    for (int i = 0; i < 6; ++i) {
        steps.push_back({Pattern(kSlot), milliseconds(i == 0 ? 0 : 300)});
    }
    ScriptedPeer peer({96, steps, false});
    Use(peer.port());
    StartReceiver();
    ASSERT_TRUE(Streaming());
    platform::SetEvent(kernel().h_NotifyGetJPEGImageThreadResetEvent);
    EXPECT_EQ(platform::WaitOne(kernel().h_FeedBackForNotifyResetEvent, 2000), 0u);
    EXPECT_EQ(ReceiverExit(), 1u);
    EXPECT_FALSE(MailboxCode());
    EXPECT_EQ(kernel().f_ReceiveBroken.load(), 0u);
    ExpectFlagsCleared();
}

TEST_F(ReceiverThreaded, EndEventWhileWaitingForAFreeBufferEndsWithoutReLogin) {
    // The assembler holds every buffer.
    AppKernelObject& k = kernel();
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(platform::WaitOne(k.h_ImageSocketBufferSemaphore, 0), 0u);
    }
    ScriptedPeer peer({96, {{Pattern(kSlot)}}, false});
    Use(peer.port());
    StartReceiver();
    ASSERT_TRUE(Streaming());
    platform::Sleep(50);
    EXPECT_FALSE(ReceiverExit(0));  // still waiting
    platform::SetEvent(k.h_EndofGetJpegImageEvent);
    EXPECT_EQ(ReceiverExit(), 1u);
    EXPECT_FALSE(MailboxCode());
    EXPECT_EQ(Count(k.h_SocketBufferFilledSemaphore), 0);
    ExpectFlagsCleared();
}

TEST_F(ReceiverThreaded, NoFreeBufferFor100SecondsAsksForReLogin) {
    platform::ScopedTimeScale fast(0.01);  // 100 s take 1 s
    // More than the ring takes while nobody consumes.
    ScriptedPeer peer({96, {{Pattern(11 * kSlot)}}, false});
    Use(peer.port());
    StartReceiver();
    ASSERT_TRUE(Streaming());
    EXPECT_EQ(ReceiverExit(10000), 1u);
    EXPECT_EQ(MailboxCode(), 1u);
    EXPECT_EQ(kernel().f_ReceiveBroken.load(), 0u);
    // Ten buffers were published before the receiver waited in vain.
    EXPECT_EQ(Count(kernel().h_SocketBufferFilledSemaphore), 10);
    EXPECT_EQ(kernel().w_ImageSocketBufferWriteIndex.load(), 10);
    ExpectFlagsCleared();
}

}  // namespace
}  // namespace travik::video
