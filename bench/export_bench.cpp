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

#include "exporter.h"
#include "sample_recording.h"
#include "sha256.h"

namespace {

using namespace travik;
using bench::FileBytes;

constexpr int kFrames = 1500;  // a minute at 25 pictures a second

const std::string kFolder = "/tmp/travik-export-bench-" + std::to_string(::getpid()) + "/";

std::string Recording(int frames) {
    const std::string file = kFolder + "r" + std::to_string(frames) + ".vsr";
    if (::access(file.c_str(), F_OK) == 0) {
        return file;
    }
    ::mkdir(kFolder.c_str(), 0755);
    bench::WriteSampleRecording(file, frames);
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
