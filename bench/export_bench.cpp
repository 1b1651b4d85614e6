// Export speed against copying the record file's bytes, the physical limit:
// pictures per second for a Matroska export (the JPEG pictures copied, the
// manifest's checksums included) and for the copy, both from a file in the
// page cache to a new file flushed to the disk, as the export always does;
// the copy also without the flush. Then the parts: the SHA-256 of the file
// and an H.264 export, for comparison.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture/record_writer.h"
#include "exporter.h"
#include "sha256.h"
#include "video/picture.h"

namespace {

using namespace travik;

constexpr int kFrames = 1500;  // a minute at 25 pictures a second
constexpr int kWidth = 704;
constexpr int kHeight = 288;
constexpr int kDistinctPictures = 50;

const std::string kFolder = "/tmp/travik-export-bench-" + std::to_string(::getpid()) + "/";

// A moving gradient with some detail, so that the pictures compress like
// camera pictures (tens of kilobytes) rather than like flat colour.
std::vector<std::uint8_t> Picture(int n) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &rows[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<std::uint8_t>(x + n * 3);
            p[1] = static_cast<std::uint8_t>((y * 2 + n) ^ (x / 3));
            p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y + n * 5) / 9.0));
        }
    }
    return rows;
}

std::string Recording(int frames) {
    const std::string file = kFolder + "r" + std::to_string(frames) + ".vsr";
    if (::access(file.c_str(), F_OK) == 0) {
        return file;
    }
    ::mkdir(kFolder.c_str(), 0755);
    std::vector<std::vector<std::uint8_t>> jpegs(kDistinctPictures);
    for (int i = 0; i < kDistinctPictures; ++i) {
        video::Picture::EncodeBgrToJpeg(Picture(i).data(), kWidth, kHeight, jpegs[i], 75);
    }
    capture::RecordFileWriter writer(file, "127.0.0.1");
    writer.OpenNew(1'000'000);
    capture::SystemTime t{2026, 12, 0, 13, 4, 0, 0, 0};
    for (int i = 0; i < frames; ++i) {
        t.second = static_cast<std::uint16_t>(i / 25 % 60);
        t.minute = static_cast<std::uint16_t>(i / 1500);
        t.milliseconds = static_cast<std::uint16_t>(i % 25 * 40);
        writer.WriteFrame(jpegs[i % kDistinctPictures], 6, 1, 1,
                          1'000'000 + 40 * static_cast<std::uint32_t>(i), t);
    }
    writer.Close();
    return file;
}

void Remove(const std::string& path) {
    ::unlink(path.c_str());
    ::unlink((path + ".manifest.json").c_str());
}

exporting::ExportRequest Request(
    const std::string& source, const std::string& output,
    exporting::ExportFormat format = exporting::ExportFormat::kMatroska) {
    exporting::ExportRequest request;
    request.sources = {{source}};
    request.output = output;
    request.format = format;
    return request;
}

std::int64_t FileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return size;
}

// Arg 1: flushed to the disk before the copy counts as done.
void BM_CopyRecordFile(benchmark::State& state) {
    const std::string source = Recording(kFrames);
    const std::string target = kFolder + "copy.vsr";
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int in = ::open(source.c_str(), O_RDONLY);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
            if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) {
                state.SkipWithError("write failed");
            }
        }
        if (state.range(0) != 0) {
            ::fsync(out);
        }
        ::close(in);
        ::close(out);
        state.PauseTiming();
        Remove(target);
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) != 0 ? "flushed" : "not flushed");
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * FileBytes(source));
}
BENCHMARK(BM_CopyRecordFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportMatroska(benchmark::State& state) {
    const std::string source = Recording(kFrames);
    const std::string target = kFolder + "export.mkv";
    for (auto _ : state) {
        const auto result = exporting::RunExport(Request(source, target));
        if (!result.ok()) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        state.PauseTiming();
        Remove(target);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.SetBytesProcessed(state.iterations() * FileBytes(source));
}
BENCHMARK(BM_ExportMatroska)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 1: the processor's SHA extensions, 0: the portable block function.
void BM_Sha256(benchmark::State& state) {
    const bool hardware = state.range(0) != 0;
    if (hardware && !exporting::Sha256HardwareAvailable()) {
        state.SkipWithError("no SHA extensions on this processor");
        return;
    }
    std::vector<std::uint8_t> data(8 << 20, 0x5A);
    exporting::Sha256 sha(hardware);
    for (auto _ : state) {
        sha.Update(data);
        benchmark::DoNotOptimize(sha.Final());
    }
    state.SetLabel(hardware ? "SHA extensions" : "portable");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Sha256)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ExportMp4H264(benchmark::State& state) {
    constexpr int kShort = 250;  // ten seconds
    const std::string source = Recording(kShort);
    const std::string target = kFolder + "export.mp4";
    for (auto _ : state) {
        const auto result =
            exporting::RunExport(Request(source, target, exporting::ExportFormat::kMp4H264));
        if (!result.ok()) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        state.PauseTiming();
        Remove(target);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kShort);
}
BENCHMARK(BM_ExportMp4H264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

struct Cleanup {
    ~Cleanup() {
        for (const char* name : {"r1500.vsr", "r250.vsr"}) {
            ::unlink((kFolder + name).c_str());
        }
        ::rmdir(kFolder.c_str());
    }
} g_cleanup;

}  // namespace
