// The frame assembler alone: Compose_Image_Data_Thread as a real thread,
// with the benchmark thread playing the receiver (a cycle of pre-built frame
// records written into the socket-buffer ring, one buffer at a time) and a
// second thread playing the presentation (takes each picture and frees the
// slot). Frames per second include the hand-offs; the assembler thread's own
// CPU time per frame is reported beside them.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "core/app_kernel_object.h"
#include "core/startup.h"
#include "platform/sync.h"
#include "video/assembler.h"
#include "video/picture.h"

namespace {

using travik::AppKernelObject;
using travik::platform::Handle;
namespace platform = travik::platform;

// Number of distinct pre-built records in the stream; one benchmark iteration feeds the bytes of
// all of them once.
constexpr int kCycle = 16;
// FeedSlot always writes exactly this many bytes per socket buffer, whatever the record
// boundaries.
constexpr std::size_t kSlot = travik::kSocketSlotSize;

// A camera-like picture: a gradient with noise that differs per picture.
std::vector<std::uint8_t> Jpeg(int w, int h, unsigned seed) {
    // Seeding with the picture's index gives each record different noise, so the 16 JPEGs differ
    // in size and content.
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w * 3; ++x) {
            // x runs over all w*3 bytes of a row, so x*85/w spans about 0..254 across the row. The
            // noise adds -16..15 and the result is clamped; at x=0, y=0 only the noise remains,
            // and negative values become 0.
            const int v = (x * 85 / w + y * 255 / h) / 2 + static_cast<int>(rng() % 32) - 16;
            pixels[static_cast<std::size_t>(y) * w * 3 + x] =
                static_cast<std::uint8_t>(v < 0     ? 0
                                          : v > 255 ? 255
                                                    : v);
        }
    }
    std::vector<std::uint8_t> jpeg;
    // Quality 85. The result can come back empty, which BM_Assembler treats as a skip.
    travik::video::Picture::EncodeBgrToJpeg(pixels.data(), w, h, jpeg, 85);
    return jpeg;
}

// Header as the recorder sends it, then the JPEG.
void AppendRecord(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& jpeg, int w,
                  int h, unsigned frame) {
    // 32-byte header: four '*' markers, and every byte not set below stays zero.
    std::uint8_t header[32] = {'*', '*', '*', '*'};
    // The JPEG length is little-endian in bytes 4 and 5 only, so a record holds at most 0xFFFF
    // bytes of picture; bytes 6 and 7 stay zero.
    header[4] = static_cast<std::uint8_t>(jpeg.size());
    header[5] = static_cast<std::uint8_t>(jpeg.size() >> 8);
    // Height in bytes 8 and 9, width in bytes 10 and 11, both little-endian.
    header[8] = static_cast<std::uint8_t>(h);
    header[9] = static_cast<std::uint8_t>(h >> 8);
    header[10] = static_cast<std::uint8_t>(w);
    header[11] = static_cast<std::uint8_t>(w >> 8);
    char status[17];
    // For frame 3 this gives "F0000000003 CH1": 15 characters plus the terminating NUL, so the
    // 16-byte copy fills bytes 12 to 27 exactly.
    std::snprintf(status, sizeof status, "F%010u CH1", frame);
    std::memcpy(header + 12, status, 16);
    header[30] = 1;    // channel
    header[31] = 'U';  // quality
    out.insert(out.end(), header, header + sizeof header);
    out.insert(out.end(), jpeg.begin(), jpeg.end());
}

// The shared record with the pipeline's buffers and the assembler running.
class AssemblerRig {
  public:
    // Order matters: the kernel object must exist before buffers, semaphores and the end event are
    // placed in it, and all of these before the assembler thread starts using them.
    AssemblerRig() {
        travik::CreateAppKernelObject();
        AppKernelObject& k = *travik::g_lpAppKernelObject;
        ok_ = travik::AllocatePipelineBuffers() && travik::CreatePipelineSemaphores();
        k.h_EndofGetJpegImageEvent = platform::CreateAutoEvent();
        consumerStop_ = platform::CreateAutoEvent();
        k.h_ComposeImageDataThread = platform::CreateThread(
            [this] {
                // The assembler thread publishes its own CPU clock before assembling, so
                // AssemblerCpuSeconds measures that thread alone.
                clockid_t clock;
                if (pthread_getcpuclockid(pthread_self(), &clock) == 0) {
                    clock_ = clock;
                    haveClock_ = true;
                }
                return travik::video::Compose_Image_Data_Thread();
            },
            travik::kStackComposeImageData, "ComposeImage");
        consumer_ = std::thread([this] { Consume(); });
        ok_ = ok_ && k.h_ComposeImageDataThread.load() != platform::kNoHandle;
        // Waits until the clock is published; when setup already failed, the wait is skipped.
        while (ok_ && !haveClock_.load()) {
            std::this_thread::yield();
        }
    }

    ~AssemblerRig() {
        AppKernelObject& k = *travik::g_lpAppKernelObject;
        // The assembler is stopped first and the consumer only afterwards, so picture slots go on
        // being released while the assembler ends.
        platform::SetEvent(k.h_EndofGetJpegImageEvent);
        platform::StopThread(k.h_ComposeImageDataThread, 1000);
        platform::SetEvent(consumerStop_);
        consumer_.join();
        platform::CloseHandle(consumerStop_);
        // Every handle field is closed and cleared before the kernel object itself is deleted.
        for (auto* field : {&k.h_EndofGetJpegImageEvent, &k.h_ImageSocketBufferSemaphore,
                            &k.h_SocketBufferFilledSemaphore, &k.h_JPEGImageBufferSemaphore,
                            &k.h_JPEGImageBufferRelSemaphore, &k.h_ShowImageDoneSemaphore,
                            &k.h_ShowImageAckSemaphore}) {
            platform::CloseAndClear(*field);
        }
        travik::DeleteAppKernelObject();
    }

    bool ok() const { return ok_; }

    // Writes the next socket buffer of the cyclic stream, as the receiver would.
    void FeedSlot(const std::vector<std::uint8_t>& stream) {
        AppKernelObject& k = *travik::g_lpAppKernelObject;
        // Blocks until the assembler has given a socket buffer back.
        platform::WaitOne(k.h_ImageSocketBufferSemaphore, platform::kInfinite);
        std::uint8_t* slot = k.lpb_SocketBufferRing.get() + writeIndex_ * kSlot;
        for (std::size_t done = 0; done < kSlot;) {
            // Copying wraps to the stream's start, so one slot can hold the end of one cycle and
            // the start of the next. Example: with a 1000-byte stream, cursor 900 and a 256-byte
            // slot, 100 bytes come from the end and 156 from the start, leaving cursor 156. The
            // stream must not be empty, or the modulo divides by zero.
            const std::size_t take = std::min(kSlot - done, stream.size() - cursor_);
            std::memcpy(slot + done, stream.data() + cursor_, take);
            done += take;
            cursor_ = (cursor_ + take) % stream.size();
        }
        platform::ReleaseSemaphore(k.h_SocketBufferFilledSemaphore, 1);
        writeIndex_ = (writeIndex_ + 1) % travik::kSocketSlotCount;
    }

    double AssemblerCpuSeconds() const {
        timespec t{};
        // Subtracting two readings gives the assembler thread's CPU seconds.
        clock_gettime(clock_, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
    std::uint64_t consumed() const { return consumed_.load(); }

  private:
    void Consume() {
        AppKernelObject& k = *travik::g_lpAppKernelObject;
        const Handle ready = k.h_JPEGImageBufferRelSemaphore.load();
        const Handle free = k.h_JPEGImageBufferSemaphore.load();
        // Index 0 is a ready picture. The stop event, or any other result, ends the loop.
        while (platform::WaitAny({ready, consumerStop_}, platform::kInfinite) == 0) {
            consumed_.fetch_add(1, std::memory_order_relaxed);
            // Each picture is counted and its slot freed at once, so presentation never holds the
            // assembler back.
            platform::ReleaseSemaphore(free, 1);
        }
    }

    bool ok_ = false;
    Handle consumerStop_ = platform::kNoHandle;
    std::thread consumer_;
    std::atomic<bool> haveClock_{false};
    clockid_t clock_{};
    // Atomic because the consumer thread writes it while the benchmark thread reads it.
    std::atomic<std::uint64_t> consumed_{0};
    // Touched only by FeedSlot on the benchmark thread.
    std::size_t writeIndex_ = 0;
    std::size_t cursor_ = 0;
};

// One iteration feeds one cycle of kCycle records.
void BM_Assembler(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    std::vector<std::uint8_t> stream;
    for (unsigned i = 0; i < kCycle; ++i) {
        const auto jpeg = Jpeg(w, h, i + 1);
        // The header's 16-bit length field cannot hold more than 0xFFFF bytes.
        if (jpeg.empty() || jpeg.size() > 0xFFFF) {
            state.SkipWithError("picture does not fit a record");
            return;
        }
        AppendRecord(stream, jpeg, w, h, i + 1);
    }
    // Built only after every picture is encoded, so a skip happens before any thread starts.
    AssemblerRig rig;
    if (!rig.ok()) {
        state.SkipWithError("pipeline buffers or assembler thread missing");
        return;
    }
    // Warm up: the first pictures pass before timing starts.
    for (int i = 0; i < 16; ++i) {
        // Sixteen slots, not sixteen records.
        rig.FeedSlot(stream);
    }
    const std::uint64_t consumedStart = rig.consumed();
    const double cpuStart = rig.AssemblerCpuSeconds();
    std::uint64_t fed = 0;
    std::uint64_t target = 0;
    for (auto _ : state) {
        // fed grows in whole slots, so feeding overshoots target by less than one slot and the
        // surplus counts toward the next iteration. Example: with 10.5 slots per cycle, the first
        // iteration feeds 11 slots and the second 10.
        target += stream.size();
        while (fed < target) {
            rig.FeedSlot(stream);
            fed += kSlot;
        }
    }
    const double cpu = rig.AssemblerCpuSeconds() - cpuStart;
    // Frames fed. frames_out reports what actually came through, which can lag behind because
    // pictures are still in the pipeline.
    const auto frames = static_cast<double>(state.iterations()) * kCycle;
    state.SetItemsProcessed(state.iterations() * kCycle);
    state.SetBytesProcessed(static_cast<std::int64_t>(fed));
    state.counters["record_bytes"] = static_cast<double>(stream.size()) / kCycle;
    // Guards against dividing by zero when no iteration ran.
    state.counters["asm_cpu_us_per_frame"] = frames > 0 ? cpu * 1e6 / frames : 0;
    state.counters["frames_out"] = static_cast<double>(rig.consumed() - consumedStart);
}

// Real time is used because the work happens on the assembler and consumer threads, not on the
// timed one.
BENCHMARK(BM_Assembler)->Args({352, 240})->Args({704, 240})->Args({704, 288})->UseRealTime();

}  // namespace
