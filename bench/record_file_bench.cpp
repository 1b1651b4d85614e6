// Record files: the player opening a 6,000-picture file and showing its
// first picture, seeking to any picture, moving on to the folder's next file
// while the one on show is still being indexed, and vsrtool's verify against
// reading the file alone. "Cold" runs first drop the file from the page
// cache (posix_fadvise), so the disk is read again; "warm" runs find it in
// memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture/record_verify.h"
#include "model/player_session.h"
#include "model/record_folder.h"
#include "sample_recording.h"

namespace {

using namespace travik;
using bench::FileBytes;

constexpr int kFrames = 6000;
const std::string& SampleFile() {
    static const std::string path = [] {
        const std::string file = "/tmp/travik-record-bench-" + std::to_string(::getpid()) + ".vsr";
        bench::WriteSampleRecording(file, kFrames);
        std::atexit([] { ::unlink(SampleFile().c_str()); });
        return file;
    }();
    return path;
}

void DropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Reads the file once so that a warm run finds it in the page cache whatever
// the run before dropped.
void LoadIntoCache(const std::string& path) {
    std::vector<char> buffer(1 << 20);
    const int fd = ::open(path.c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// Cold runs drop the file before each iteration, warm ones load it once.
class CacheState {
  public:
    CacheState(benchmark::State& state, const std::string& path)
        : path_(path), cold_(state.range(0) != 0) {
        state.SetLabel(cold_ ? "cold" : "warm");
        if (!cold_) {
            LoadIntoCache(path);
        }
    }
    void BeforeIteration(benchmark::State& state) const {
        if (cold_) {
            state.PauseTiming();
            DropFromCache(path_);
            state.ResumeTiming();
        }
    }

  private:
    const std::string& path_;
    bool cold_;
};

void BM_PlayerOpenAndFirstPicture(benchmark::State& state) {
    const std::string& file = SampleFile();
    const CacheState cache(state, file);
    for (auto _ : state) {
        cache.BeforeIteration(state);
        player::PlayerSession session;
        if (!session.BeginOpen(file).opened || session.Current() == nullptr) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(session.Current()->rows);
    }
}
BENCHMARK(BM_PlayerOpenAndFirstPicture)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The index of the whole file, which the player makes on a thread of its own
// after the first picture is on show.
void BM_PlayerIndexWholeFile(benchmark::State& state) {
    const std::string& file = SampleFile();
    const CacheState cache(state, file);
    for (auto _ : state) {
        cache.BeforeIteration(state);
        player::PlayerSession session;
        if (!session.Open(file).opened || session.playback().FrameCount() != kFrames) {
            state.SkipWithError("index incomplete");
            break;
        }
    }
}
BENCHMARK(BM_PlayerIndexWholeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayerSeekToAnyPicture(benchmark::State& state) {
    const std::string& file = SampleFile();
    player::PlayerSession session;
    session.Open(file);
    const CacheState cache(state, file);
    std::mt19937 random(7);
    for (auto _ : state) {
        const std::size_t frame = random() % kFrames;
        cache.BeforeIteration(state);
        session.playback().Seek(frame, 0);
        benchmark::DoNotOptimize(session.Current());
    }
}
BENCHMARK(BM_PlayerSeekToAnyPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerifyRecordFile(benchmark::State& state) {
    const std::string& file = SampleFile();
    const CacheState cache(state, file);
    for (auto _ : state) {
        cache.BeforeIteration(state);
        const auto report = capture::VerifyRecordFile(file);
        if (!report.Sound()) {
            state.SkipWithError("file not sound");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(file));
}
BENCHMARK(BM_VerifyRecordFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The physical limit: the same bytes read in 1 MB pieces and nothing else.
void BM_ReadFileAlone(benchmark::State& state) {
    const std::string& file = SampleFile();
    const CacheState cache(state, file);
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        cache.BeforeIteration(state);
        const int fd = ::open(file.c_str(), O_RDONLY);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes(file));
}
BENCHMARK(BM_ReadFileAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two copies of the sample in a folder of their own (copies, not links, so
// that reading one does not bring the other into the page cache).
const std::pair<std::string, std::string>& NeighbourFiles() {
    static const std::pair<std::string, std::string> files = [] {
        const std::string folder = "/tmp/travik-record-bench-" + std::to_string(::getpid()) + "-d";
        std::filesystem::create_directories(folder);
        const std::string a = folder + "/261213T040000.vsr";
        const std::string b = folder + "/261213T050000.vsr";
        std::filesystem::copy_file(SampleFile(), a);
        std::filesystem::copy_file(SampleFile(), b);
        std::atexit([] {
            std::filesystem::remove_all(
                std::filesystem::path(NeighbourFiles().first).parent_path());
        });
        return std::make_pair(a, b);
    }();
    return files;
}

// Page Down while the file on show is still being indexed, on a cold cache,
// to the next file's first picture decoded: what the player's window does,
// without the window. Arg 0: the indexer is asked to stop and left to end on
// its own; arg 1: it is waited for first, as the player did before.
void BM_PlayerNextFileWhileIndexing(benchmark::State& state) {
    const auto& [first, second] = NeighbourFiles();
    const bool waitForIndexer = state.range(0) != 0;
    state.SetLabel(waitForIndexer ? "cold, waits for the indexer" : "cold, stops the indexer");
    for (auto _ : state) {
        DropFromCache(first);
        DropFromCache(second);
        player::PlayerSession session;
        if (!session.BeginOpen(first).opened) {
            state.SkipWithError("open failed");
            break;
        }
        std::atomic<std::size_t> seen{0};
        std::jthread indexer([&seen, job = session.IndexJob([&seen](int fd, std::stop_token stop) {
            return capture::IndexRecordFd(
                fd, [&seen](std::size_t i, auto&, auto) { seen = i + 1; }, std::move(stop));
        })](std::stop_token stop) { benchmark::DoNotOptimize(job(stop)); });
        // Well into the file, as a user who presses Page Down at once.
        while (seen < 200) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto start = std::chrono::steady_clock::now();
        if (waitForIndexer) {
            indexer.join();
        } else {
            indexer.request_stop();
        }
        const auto next = player::NeighbourFile(first, 1);
        capture::RecordFile file;
        capture::IndexResult opened;
        std::thread opener([&] { opened = file.OpenFirst(*next); });  // the window's worker
        opener.join();
        const bool shown =
            session.Adopt(std::move(file), opened).opened && session.Current() != nullptr;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (!shown || *next != second) {
            state.SkipWithError("the next file did not show");
            break;
        }
    }
}
BENCHMARK(BM_PlayerNextFileWhileIndexing)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

}  // namespace
