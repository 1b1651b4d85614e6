// The picture stream through the receiver and the frame assembler, both as
// the real threads they are. A loopback peer plays the recorder and hands the
// stream over in chunks whose sizes the input chooses; this thread also plays
// the presentation (takes each picture, frees the slot).
//
// Input: byte 0 holds the chunk-table length - 1 (low nibble) and the
// recorder's kind (high nibble); then the chunk table, one byte per chunk:
// the size (1..1400, low seven bits) and whether the peer pauses after it
// (high bit); the rest is the stream. The chunks are used in turn where the
// receiver's work depends on them: at the start of the stream and around
// every socket-buffer boundary, where a buffer fills up exactly or a
// receive that would cross it stops short. Between those windows the
// stream goes in one send. A pause lasts until the receiver has handed
// every byte sent on, so that it ends a buffer early there (the end of a
// burst); without one the next chunk follows at once.
//
// After the stream the peer sends zeros enough to end any record in
// progress, one last record of its own and a buffer of zeros (more when the
// assembler asks for them). That record's picture shows that the assembler
// has seen everything before it. Checks: the request the receiver sends;
// every picture begins with the start-of-image marker; the records that open
// the stream back to back all arrive, in order and unchanged (except the size
// patch, and the pictures of channel 0 that are not shown); the pipeline
// never stalls; every thread and handle is gone afterwards.
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/globals.h"
#include "core/startup.h"
#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "video/assembler.h"
#include "video/receiver.h"

using namespace travik;

namespace {

using Buffer = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSlot = kSocketSlotSize;
constexpr std::size_t kMaxChunk = 1400;
constexpr std::size_t kWindowChunks = 4;
constexpr auto kStallLimit = std::chrono::seconds(20);
constexpr int kPasses = 3;
constexpr auto kLastMoment = std::chrono::seconds(1);

const std::uint8_t kEndPicture[] = {0xFF, 0xD8, 't', 'r', 'a', 'v', 'i', 'k', '-',  'e',
                                    'n',  'd',  '-', 'o', 'f', '-', 's', 't', 0xFF, 0xD9};

struct Record {
    std::size_t at;  // of the JPEG
    std::uint16_t length, height, width;
    std::uint8_t channel;
};

// Where the assembler can take a record to begin: "****" with FF D8 at 32.
bool RecordStartAt(const Buffer& stream, std::size_t p) {
    return p + 34 <= stream.size() && std::memcmp(&stream[p], "****", 4) == 0 &&
           stream[p + 32] == 0xFF && stream[p + 33] == 0xD8;
}

// A whole record at `at`.
bool RecordAt(const Buffer& s, std::size_t at, Record& r) {
    if (!RecordStartAt(s, at)) {
        return false;
    }
    r.length = static_cast<std::uint16_t>(s[at + 4] | s[at + 5] << 8);
    r.height = static_cast<std::uint16_t>(s[at + 8] | s[at + 9] << 8);
    r.width = static_cast<std::uint16_t>(s[at + 10] | s[at + 11] << 8);
    r.channel = s[at + 30];
    r.at = at + 32;
    return r.at + r.length <= s.size();
}

// The picture as the presentation gets it: the baseline start-of-frame
// segment in the first 100 bytes carries the header's size.
Buffer Shown(const Buffer& s, const Record& r) {
    Buffer jpeg(s.begin() + static_cast<std::ptrdiff_t>(r.at),
                s.begin() + static_cast<std::ptrdiff_t>(r.at + r.length));
    for (std::size_t i = 0; i + 1 < jpeg.size() && i < 100; ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            if (i + 8 < jpeg.size()) {
                jpeg[i + 5] = static_cast<std::uint8_t>(r.height >> 8);
                jpeg[i + 6] = static_cast<std::uint8_t>(r.height);
                jpeg[i + 7] = static_cast<std::uint8_t>(r.width >> 8);
                jpeg[i + 8] = static_cast<std::uint8_t>(r.width);
            }
            break;
        }
    }
    return jpeg;
}

// The pictures the records opening the stream must give, channel 0 pictures
// left out as the assembler leaves them out.
std::vector<Buffer> ExpectedOpening(const Buffer& stream) {
    std::vector<Buffer> pictures;
    std::uint8_t current = 0;
    Record r{};
    for (std::size_t at = 0; RecordAt(stream, at, r); at = r.at + r.length) {
        if (r.channel != current) {
            if (r.channel == 1 || r.channel == 2) {
                current = r.channel;
            } else if (r.channel == 0) {
                continue;
            }
        }
        pictures.push_back(Shown(stream, r));
    }
    return pictures;
}

std::size_t RecordStarts(const Buffer& stream) {
    std::size_t count = 0;
    for (std::size_t p = 0; p + 34 <= stream.size(); ++p) {
        count += RecordStartAt(stream, p);
    }
    return count;
}

// Zeros enough to end every record that may be in progress when the stream
// ends.
std::size_t FlushLength(const Buffer& stream) {
    std::size_t flush = 34;  // no end of the stream can join the end record
    for (std::size_t p = 0; p + 34 <= stream.size(); ++p) {
        if (RecordStartAt(stream, p)) {
            const std::size_t end = p + 32 + (stream[p + 4] | stream[p + 5] << 8);
            flush = std::max(flush, end > stream.size() ? end - stream.size() + 34 : 0);
        }
    }
    return flush;
}

void AppendEndRecord(Buffer& out) {
    std::uint8_t header[32] = {'*', '*', '*', '*', sizeof kEndPicture, 0, 0, 0, 240, 0, 64, 1};
    std::memcpy(header + 12, "END", 3);
    header[30] = 1;
    header[31] = 'K';
    out.insert(out.end(), header, header + 32);
    out.insert(out.end(), kEndPicture, kEndPicture + sizeof kEndPicture);
}

// Kept away from the coverage-guided comparisons, so that the fuzzer does
// not learn to forge the end picture.
__attribute__((no_sanitize("coverage"))) bool IsEndPicture(const Buffer& p) {
    if (p.size() != sizeof kEndPicture) {
        return false;
    }
    bool same = true;
    for (std::size_t i = 0; i < p.size(); ++i) {
        same &= p[i] == kEndPicture[i];
    }
    return same;
}

void Nap() {
    const timespec pause{0, 10'000};
    ::nanosleep(&pause, nullptr);
}

// One pass of the stream through freshly started threads. The platform's
// waits run a hundredfold faster, so a receive can time out when this
// process is starved of the processor; such a pass is not complete and is
// repeated. A stall of the pipeline itself repeats every time.
class Pass {
  public:
    explicit Pass(AppKernelObject& k) : k_(k), started_(Clock::now()) {}

    // Takes every picture waiting and frees the slot.
    void Pump() {
        while (platform::WaitOne(k_.h_JPEGImageBufferRelSemaphore, 0) == 0) {
            const std::uint32_t length = k_.dw_JPEGImageBufferLength;
            FUZZ_CHECK(length <= 0xFFFF);
            FUZZ_CHECK(k_.dw_JPEGImageBufferOffset == 32);
            const std::uint8_t* show = k_.lpb_ShowImageBuffer.get();
            pictures.emplace_back(show, show + length);
            platform::ReleaseSemaphore(k_.h_JPEGImageBufferSemaphore, 1);
        }
    }

    bool Ended(const std::atomic<Handle>& thread) { return platform::WaitOne(thread, 0) == 0; }
    bool ReceiverEnded() { return Ended(k_.h_GetJpegImageThread); }

    // Sends without blocking, taking pictures while the socket is full.
    // False when the receiver ended first.
    bool Send(int fd, const std::uint8_t* data, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ||
                ReceiverEnded()) {
                return false;
            }
            Wait();
        }
        return true;
    }

    // Until the receiver has taken `total` bytes in all; false when it ended first.
    bool AwaitReceived(std::size_t total) {
        while (static_cast<std::size_t>(k_.l_ReceivedByteCount.load()) != total) {
            if (ReceiverEnded()) {
                return false;
            }
            Wait();
        }
        return true;
    }

    // Until the receiver has taken `total` bytes and, most likely, handed
    // them on: it does so as soon as it finds the socket empty, so the write
    // index stops moving. Nothing below depends on the last hand-over having
    // happened; a late one only costs another buffer of zeros. False when
    // the receiver ended first.
    bool AwaitPublished(std::size_t total) {
        if (!AwaitReceived(total)) {
            return false;
        }
        std::uint16_t index = k_.w_ImageSocketBufferWriteIndex;
        for (int still = 0; still < 3;) {
            Wait();
            const std::uint16_t now = k_.w_ImageSocketBufferWriteIndex;
            still = now == index ? still + 1 : 0;
            index = now;
        }
        return true;
    }

    // Whether the end picture has come: true as soon as it is there; false
    // once the assembler has taken every filled buffer and still has not
    // given it (it may want another buffer), or after `limit`.
    bool EndPictureSeen(Clock::duration limit) {
        const auto until = Clock::now() + limit;
        for (;;) {
            const bool allTaken = !BufferWaiting();
            Pump();
            if (!pictures.empty() && IsEndPicture(pictures.back())) {
                return true;
            }
            if ((allTaken && limit != kLastMoment) || Clock::now() >= until) {
                return false;
            }
            Nap();
        }
    }

    // Whether a filled socket buffer waits for the assembler. The unit
    // taken to look is given back at once.
    bool BufferWaiting() {
        if (platform::WaitOne(k_.h_SocketBufferFilledSemaphore, 0) != 0) {
            return false;
        }
        platform::ReleaseSemaphore(k_.h_SocketBufferFilledSemaphore, 1);
        return true;
    }

    void AwaitEnd(const std::atomic<Handle>& thread) {
        while (!Ended(thread)) {
            Wait();
        }
        Pump();
    }

    // Takes pictures meanwhile; a pass may not take longer than the stall limit.
    void Wait() {
        Pump();
        FUZZ_CHECK(Clock::now() - started_ < kStallLimit);
        Nap();
    }

    std::vector<Buffer> pictures;

  private:
    AppKernelObject& k_;
    Clock::time_point started_;
};

struct Buffers {
    std::unique_ptr<std::uint8_t[]> ring, assembly, show, bitmap, record;
};

Buffers g_buffers;

fuzz::LoopbackListener& Listener() {
    static fuzz::LoopbackListener listener;
    return listener;
}

// A fresh record holding the buffers of the last one.
AppKernelObject& FreshPipelineKernel() {
    if (g_lpAppKernelObject != nullptr && g_lpAppKernelObject->lpb_SocketBufferRing) {
        AppKernelObject& old = *g_lpAppKernelObject;
        g_buffers = {std::move(old.lpb_SocketBufferRing), std::move(old.lpb_JPEGImageBuffer),
                     std::move(old.lpb_ShowImageBuffer), std::move(old.lpb_BitmapBuffer),
                     std::move(old.lpb_RecordBuffer)};
    }
    AppKernelObject& k = fuzz::FreshKernel();
    if (g_buffers.ring) {
        k.lpb_SocketBufferRing = std::move(g_buffers.ring);
        k.lpb_JPEGImageBuffer = std::move(g_buffers.assembly);
        k.lpb_ShowImageBuffer = std::move(g_buffers.show);
        k.lpb_BitmapBuffer = std::move(g_buffers.bitmap);
        k.lpb_RecordBuffer = std::move(g_buffers.record);
    } else {
        FUZZ_CHECK(AllocatePipelineBuffers());
    }
    return k;
}

std::vector<std::atomic<Handle>*> Events(AppKernelObject& k) {
    return {&k.h_StartToGetJpegImageEvent,
            &k.h_EndofGetJpegImageEvent,
            &k.h_NotifyGetJPEGImageThreadResetEvent,
            &k.h_FeedBackForNotifyResetEvent,
            &k.h_FeedBackForResetEvent,
            &k.h_StartToShowImageEvent};
}

std::vector<std::atomic<Handle>*> Semaphores(AppKernelObject& k) {
    return {&k.h_ImageSocketBufferSemaphore, &k.h_SocketBufferFilledSemaphore,
            &k.h_JPEGImageBufferSemaphore,   &k.h_JPEGImageBufferRelSemaphore,
            &k.h_ShowImageDoneSemaphore,     &k.h_ShowImageAckSemaphore};
}

// The recorder kinds the status evaluation tells apart.
void SetKind(AppKernelObject& k, std::uint8_t kind) {
    static constexpr std::uint8_t kTypes[] = {'2', 0x84, 0x8A, 's', 'q', 'v', 'w', 'r'};
    k.b_DeviceType = kTypes[kind & 7];
    if (kind & 8) {
        k.b_ChannelDevice[0] = video::kAlarmChannelDevice;
        k.f_RETREnable = 1;
        k.f_ChannelAlarmAction[0] = 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Short naps while waiting for the other threads stay short.
    ::prctl(PR_SET_TIMERSLACK, 1000UL);
    // The receiver's start pause and its waits shrink a hundredfold.
    platform::SetTimeScale(0.01);
    // The trigger close time matches at midnight on any day.
    video::SetAssemblerClock([] { return video::LocalTimeFields{0, 0, 3}; });
    Listener();
    return 0;
}

namespace {

struct Chunk {
    std::size_t size;
    bool pauseAfter;
};

struct Input {
    std::uint8_t kind = 0;
    std::vector<Chunk> chunks;
    Buffer stream;  // as the recorder sends it
    Buffer tail;    // the zeros and the end record after it
    // A record found by resynchronising is taken only once the next buffer
    // has been added, so each record of the stream may need one more buffer
    // of zeros.
    std::size_t extraBuffers = 0;

    // Chunk `c`, which starts `into` bytes after the start of the
    // receiver's current buffer: the table's chunks in a window around each
    // buffer boundary (and at the start) as wide as four of them, else a
    // jump to the next window. Chunks may wait for the receiver, so the
    // windows are kept narrow.
    Chunk NextChunk(std::size_t into, std::size_t c) const {
        std::size_t cycle = 0;
        for (std::size_t i = 0; i < chunks.size() && i < kWindowChunks; ++i) {
            cycle += chunks[i].size;
        }
        const std::size_t before = cycle / 2 + 1;  // of the window ahead of a boundary
        into %= kSlot;
        const std::size_t toBoundary = kSlot - into;
        if (toBoundary > before && into + before >= cycle) {
            return {toBoundary - before, false};
        }
        return chunks[c % chunks.size()];
    }
};

Input Split(const std::uint8_t* data, std::size_t size) {
    Input in;
    in.kind = data[0] >> 4;
    const std::size_t tableLength = std::min<std::size_t>((data[0] & 15) + 1, size - 1);
    for (std::size_t i = 0; i < tableLength; ++i) {
        const std::uint8_t b = data[1 + i];
        in.chunks.push_back({1 + (b & 0x7F) * (kMaxChunk - 1) / 0x7F, (b & 0x80) != 0});
    }
    if (in.chunks.empty()) {
        in.chunks.push_back({kMaxChunk, true});
    }
    in.stream.assign(data + 1 + tableLength, data + size);
    in.tail.assign(FlushLength(in.stream), 0);
    AppendEndRecord(in.tail);
    // A buffer of zeros after it, as the end record, found by
    // resynchronising, needs one more buffer.
    in.tail.resize(in.tail.size() + kSlot, 0);
    in.extraBuffers = RecordStarts(in.stream) + 1;
    return in;
}

// One pass; the pictures, or nothing when the pass did not complete.
std::optional<std::vector<Buffer>> RunPass(const Input& in) {
    // A connection left from a pass given up must not pass for this one's.
    for (int stale; (stale = Listener().Accept(0)) >= 0;) {
        ::close(stale);
    }
    AppKernelObject& k = FreshPipelineKernel();
    const std::size_t handlesBefore = platform::OpenHandleCount();
    g_Globals.serverName = "127.0.0.1";
    g_Globals.streamAddress = "127.0.0.1";
    g_Globals.serverPort = Listener().port();
    SessionToken token{};
    for (std::size_t i = 0; i < 15; ++i) {
        token[i] = static_cast<std::uint8_t>(0x30 + i);
    }
    k.ab_SessionToken = token;
    SetKind(k, in.kind);
    FUZZ_CHECK(CreatePipelineSemaphores());
    for (auto* event : Events(k)) {
        FUZZ_CHECK(platform::CreateEventInto(*event));
    }
    FUZZ_CHECK(platform::CreateThreadInto(k.h_ComposeImageDataThread,
                                          video::Compose_Image_Data_Thread, 0, "Compose"));
    FUZZ_CHECK(platform::CreateThreadInto(k.h_GetJpegImageThread, video::Get_Image_Data_Thread, 0,
                                          "Receive"));
    platform::SetEvent(k.h_StartToGetJpegImageEvent);

    Pass pass(k);
    bool complete = false;
    // A connection the system refuses (a port still in use, say) ends the
    // receiver at once; the pass is then repeated.
    int peer = -1;
    while (peer < 0 && !pass.ReceiverEnded()) {
        peer = Listener().Accept(10);
        pass.Wait();
    }
    std::uint8_t request[96];
    if (peer < 0) {
        std::fprintf(stderr, "frame stream: the receiver did not connect\n");
    } else if (fuzz::ReadExactly(peer, request, sizeof request, 10000)) {
        FUZZ_CHECK(std::memcmp(request, "pelvordanux", 12) == 0);
        FUZZ_CHECK(request[12] == 1 && request[13] == 0 && request[14] == 0 && request[15] == 0);
        FUZZ_CHECK(std::memcmp(request + 16, token.data(), token.size()) == 0);
        for (std::size_t i = 32; i < sizeof request; ++i) {
            FUZZ_CHECK(request[i] == 0);
        }
        complete = true;
        std::size_t sent = 0;
        std::size_t bufferStart = 0;  // where the receiver's current buffer began
        for (std::size_t c = 0; complete && sent < in.stream.size(); ++c) {
            const Chunk chunk = in.NextChunk(sent - bufferStart, c);
            const std::size_t n = std::min(chunk.size, in.stream.size() - sent);
            complete = pass.Send(peer, in.stream.data() + sent, n);
            sent += n;
            if (chunk.pauseAfter) {
                complete = complete && pass.AwaitPublished(sent);
                bufferStart = sent;
            }
        }
        complete = complete && pass.Send(peer, in.tail.data(), in.tail.size()) &&
                   pass.AwaitPublished(in.stream.size() + in.tail.size());
        static const Buffer zeros(kSlot, 0);
        std::size_t total = in.stream.size() + in.tail.size();
        // Another buffer as soon as the assembler has taken the last; the
        // last allowed buffer gets a long moment, as the end picture may
        // only be slow in coming.
        for (std::size_t extra = 0; complete; ++extra) {
            const bool last = extra == in.extraBuffers;
            if (pass.EndPictureSeen(last ? kLastMoment : kStallLimit)) {
                break;
            }
            complete = !last && pass.Send(peer, zeros.data(), zeros.size()) &&
                       pass.AwaitPublished(total += kSlot);
        }
    }
    if (peer >= 0) {
        // Reset rather than close: no connection lingers in TIME_WAIT.
        const linger reset{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(peer);
    }
    pass.AwaitEnd(k.h_GetJpegImageThread);
    platform::SetEvent(k.h_EndofGetJpegImageEvent);
    pass.AwaitEnd(k.h_ComposeImageDataThread);

    platform::StopThread(k.h_GetJpegImageThread, 0);
    platform::StopThread(k.h_ComposeImageDataThread, 0);
    for (auto* field : Events(k)) {
        platform::CloseAndClear(*field);
    }
    for (auto* field : Semaphores(k)) {
        platform::CloseAndClear(*field);
    }
    FUZZ_CHECK(platform::OpenHandleCount() == handlesBefore);
    if (!complete) {
        return std::nullopt;
    }
    return std::move(pass.pictures);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const Input in = Split(data, size);
    std::optional<std::vector<Buffer>> pictures;
    for (int attempt = 0; attempt < kPasses && !pictures; ++attempt) {
        pictures = RunPass(in);
    }
    FUZZ_CHECK(pictures.has_value());  // the pipeline stalled on every pass

    for (const Buffer& picture : *pictures) {
        FUZZ_CHECK(picture.size() < 2 || (picture[0] == 0xFF && picture[1] == 0xD8));
    }
    Buffer all = in.stream;
    all.insert(all.end(), in.tail.begin(), in.tail.end());
    const std::vector<Buffer> opening = ExpectedOpening(all);
    FUZZ_CHECK(pictures->size() >= opening.size() + 1);
    for (std::size_t i = 0; i < opening.size(); ++i) {
        FUZZ_CHECK((*pictures)[i] == opening[i]);
    }
    return 0;
}
