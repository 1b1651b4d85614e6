// stream_bench: the live image pipeline end to end. recorder-sim (another
// process, on another core) sends a fixed cycle of pre-encoded pictures as
// fast as the client takes them; the client runs its real workers with a
// window that presents nothing. In the same run the same pictures are decoded
// and doubled alone on the client's core (the limit of one core) and decoded
// and scaled by ffmpeg on that core, so that the ratios hold however fast the
// shared machine happens to be.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "client_pipeline.h"
#include "ffmpeg_run.h"
#include "one_core_limit.h"
#include "platform/system.h"
#include "process_stats.h"
#include "sim_process.h"
#include "video/draw.h"

namespace travik::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The client logs in with this user and password. The password is also written to the file
// recorder-sim reads, so both sides match.
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "b3nch";

struct Size {
    int width = 0;
    int height = 0;
};

// Command-line settings. The defaults match the usage text, and a limitSeconds of 0 is replaced
// after parsing.
struct Args {
    double seconds = 5;
    double limitSeconds = 0;  // 0: from `seconds`
    std::vector<Size> sizes = {{352, 240}, {704, 240}, {704, 288}};
    unsigned cycle = 16;
    bool pin = true;
    // -1 lets Main pick the last allowed core.
    int cpu = -1;
    bool verbose = false;
    bool ffmpeg = true;
    std::string ffmpegProgram = "ffmpeg";
    std::string simProgram;
};

void Usage() {
    std::printf(
        "Usage: stream_bench [options]\n"
        "  --seconds N        measured seconds of the pipeline and of ffmpeg per size (5)\n"
        "  --limit-seconds N  seconds of each one-core limit measurement (min(N/2, 5), >= 1)\n"
        "  --sizes WxH,...    stream sizes (352x240,704x240,704x288)\n"
        "  --cycle N          pre-encoded pictures in the stream (16)\n"
        "  --cpu N            the client's core (the last allowed one)\n"
        "  --no-pin           pin nothing\n"
        "  --no-ffmpeg        skip the ffmpeg comparison\n"
        "  --ffmpeg PATH      the ffmpeg program (ffmpeg)\n"
        "  --sim PATH         the recorder-sim program (next to this one)\n"
        "  --verbose          CPU time per client thread\n");
}

// Walks the options in order. A later option of the same kind overrides an earlier one, and
// --sizes replaces the default list rather than adding to it. Returns false after printing the
// reason.
bool ParseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        // The value is only peeked at; needs() checks that it exists and advances i past it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needs = [&] {
            if (value == nullptr) {
                std::fprintf(stderr, "stream_bench: %s needs a value\n", opt.c_str());
                return false;
            }
            ++i;
            return true;
        };
        if (opt == "--help" || opt == "-h") {
            Usage();
            // --help prints and exits at once, even when other options came before it.
            std::exit(0);
        } else if (opt == "--seconds" || opt == "--limit-seconds") {
            if (!needs()) {
                return false;
            }
            const double v = std::atof(value);
            // atof gives 0 for text that is not a number, so such text is rejected like an
            // explicit 0.
            if (v <= 0 || v > 3600) {
                std::fprintf(stderr, "stream_bench: %s needs 0 < N <= 3600\n", opt.c_str());
                return false;
            }
            (opt == "--seconds" ? a.seconds : a.limitSeconds) = v;
        } else if (opt == "--sizes") {
            if (!needs()) {
                return false;
            }
            a.sizes.clear();
            std::string list = value;
            // The loop runs while at <= size, so the item after the last comma is read too:
            // "352x240,704x288" gives items starting at 0 and 8. A trailing comma leaves an empty
            // item that fails to parse.
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                Size s;
                char tail = 0;
                const std::string item = list.substr(at, comma - at);
                // %c catches trailing characters: "704x288p" fills tail and returns 3, so only an
                // exact WxH passes, and PlanDraw must also accept the size.
                if (std::sscanf(item.c_str(), "%dx%d%c", &s.width, &s.height, &tail) != 2 ||
                    !video::PlanDraw(s.width, s.height)) {
                    std::fprintf(stderr, "stream_bench: unknown size %s\n", item.c_str());
                    return false;
                }
                a.sizes.push_back(s);
                at = comma + 1;
            }
        } else if (opt == "--cycle") {
            if (!needs()) {
                return false;
            }
            // atoi gives 0 for text, and a negative number converts to a large unsigned value;
            // both fall outside 1..1000.
            a.cycle = static_cast<unsigned>(std::atoi(value));
            if (a.cycle < 1 || a.cycle > 1000) {
                std::fprintf(stderr, "stream_bench: --cycle needs 1..1000\n");
                return false;
            }
        } else if (opt == "--cpu") {
            if (!needs()) {
                return false;
            }
            // Checked against the allowed cores in Main, not here.
            a.cpu = std::atoi(value);
        } else if (opt == "--no-pin") {
            a.pin = false;
        } else if (opt == "--no-ffmpeg") {
            a.ffmpeg = false;
        } else if (opt == "--ffmpeg") {
            if (!needs()) {
                return false;
            }
            a.ffmpegProgram = value;
        } else if (opt == "--sim") {
            if (!needs()) {
                return false;
            }
            a.simProgram = value;
        } else if (opt == "--verbose") {
            a.verbose = true;
        } else {
            std::fprintf(stderr, "stream_bench: unknown option %s (see --help)\n", opt.c_str());
            return false;
        }
    }
    if (a.limitSeconds == 0) {
        // --seconds 5 gives 2.5 s, --seconds 1 gives 1 s, and --seconds 60 gives 5 s.
        a.limitSeconds = std::clamp(a.seconds / 2, 1.0, 5.0);
    }
    return true;
}

// ok is true only when frames were decoded in the measured window. pictures holds the captured
// JPEGs that the limit and ffmpeg runs reuse.
struct PipelineResult {
    bool ok = false;
    Throughput throughput;
    long rssStartKiB = 0;
    long rssEndKiB = 0;
    long rssPeakKiB = 0;
    std::uint64_t failed = 0;
    std::vector<std::vector<std::uint8_t>> pictures;
    std::map<std::string, double> threadSeconds;  // by thread name, over the window
};

struct SizeResult {
    Size size;
    PipelineResult pipeline;
    Throughput limit;
    FfmpegResult ffmpeg;
    double meanJpegBytes = 0;
};

// CPU seconds per thread name between two snapshots (threads that ended in
// between are left out; names repeat for the re-created workers).
std::map<std::string, double> ThreadDelta(const std::vector<ThreadCpu>& before,
                                          const std::vector<ThreadCpu>& after) {
    // A thread missing from `before` counts from zero, so a worker created during the window adds
    // all its CPU time. Before {7: 1.0 s} and after {7 "rx": 1.5 s, 9 "rx": 0.2 s} give rx 0.7 s.
    std::map<int, double> start;
    for (const auto& t : before) {
        start[t.tid] = t.seconds;
    }
    std::map<std::string, double> delta;
    for (const auto& t : after) {
        const auto it = start.find(t.tid);
        delta[t.name] += t.seconds - (it == start.end() ? 0 : it->second);
    }
    return delta;
}

// Starts recorder-sim, then the client from a thread pinned to clientCpu. It waits for one
// captured cycle, warms up, then samples frames, CPU time, RSS and per-thread times over
// `seconds`. Each early return leaves r.ok false, and the client's destructor stops it.
PipelineResult RunPipeline(const Args& a, Size size, int clientCpu, int simCpu,
                           const std::string& passwordFile) {
    PipelineResult r;
    SimProcess sim;
    SimSettings settings;
    settings.program = a.simProgram;
    settings.user = kUser;
    settings.passwordFile = passwordFile;
    settings.width = static_cast<std::uint16_t>(size.width);
    settings.height = static_cast<std::uint16_t>(size.height);
    settings.cycleLength = a.cycle;
    settings.cpu = simCpu;
    if (!sim.Start(settings)) {
        return r;
    }
    // The pipeline's threads inherit the core of the thread that starts them.
    if (clientCpu >= 0) {
        PinCallingThread(clientCpu);
    }
    ClientPipeline client;
    if (!client.Start(sim.port(), kUser, kPassword, a.cycle)) {
        std::fprintf(stderr, "stream_bench: the client did not start (login failed?)\n");
        return r;
    }
    // Capturing a.cycle pictures takes one full cycle of the stream; the limit and ffmpeg runs
    // reuse it.
    if (!client.WaitCaptured(30)) {
        std::fprintf(stderr, "stream_bench: no pictures arrived\n");
        return r;
    }
    // The stream must have the requested size, because the ffmpeg scale and the printed drawn size
    // come from `size`.
    if (client.width() != size.width || client.height() != size.height) {
        std::fprintf(stderr, "stream_bench: pictures are %dx%d, not %dx%d\n", client.width(),
                     client.height(), size.width, size.height);
        return r;
    }
    r.pictures = client.captured();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm-up

    // Every counter is read just before the start time and again right after the end, so they all
    // span the same window.
    const auto threadsBefore = ThreadCpuTimes();
    r.rssStartKiB = ResidentKiB().value_or(0);
    r.rssPeakKiB = r.rssStartKiB;
    const double cpuStart = ProcessCpuSeconds();
    const std::uint64_t framesStart = client.decoded();
    const std::uint64_t failedStart = client.failed();
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(a.seconds));
    while (Clock::now() < until) {
        // Sleeps at most 200 ms and never past `until`, sampling RSS at each step to track the
        // peak.
        std::this_thread::sleep_for(
            std::min<Clock::duration>(std::chrono::milliseconds(200), until - Clock::now()));
        r.rssPeakKiB = std::max(r.rssPeakKiB, ResidentKiB().value_or(0));
    }
    const std::uint64_t framesEnd = client.decoded();
    const auto end = Clock::now();
    const double cpuEnd = ProcessCpuSeconds();
    r.rssEndKiB = ResidentKiB().value_or(0);
    r.rssPeakKiB = std::max(r.rssPeakKiB, r.rssEndKiB);
    r.threadSeconds = ThreadDelta(threadsBefore, ThreadCpuTimes());
    // Failed decodes are counted from the start of the window, like the frames.
    r.failed = client.failed() - failedStart;

    r.throughput.frames = framesEnd - framesStart;
    r.throughput.seconds = std::chrono::duration<double>(end - start).count();
    r.throughput.cpuSeconds = cpuEnd - cpuStart;
    r.throughput.ok = r.throughput.frames > 0;
    r.ok = r.throughput.ok;
    client.Stop();
    sim.Stop();
    return r;
}

// Adds frames, seconds and CPU seconds, so each run weighs in by its length. The result is ok only
// when both runs succeeded.
Throughput Combine(const Throughput& x, const Throughput& y) {
    Throughput t;
    t.ok = x.ok && y.ok;
    t.frames = x.frames + y.frames;
    t.seconds = x.seconds + y.seconds;
    t.cpuSeconds = x.cpuSeconds + y.cpuSeconds;
    return t;
}

// Prints "n/a" for a measurement that failed, so ratios with a failed side are not shown. 32 bytes
// is ample for the short formats used.
std::string Cell(bool ok, double value, const char* format) {
    if (!ok) {
        return "n/a";
    }
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Name(Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Rates in wall time (what the targets are stated in) and CPU time
// per frame (unaffected by other programs taking the core for a while).
void PrintTables(const std::vector<SizeResult>& results) {
    std::printf("\nFrames per second (wall time)\n");
    std::printf("%-9s %9s %9s %9s %9s %9s %10s %10s\n", "stream", "pipeline", "limit", "ffmpeg",
                "pipe/", "pipe/", "RSS start", "RSS end");
    std::printf("%-9s %9s %9s %9s %9s %9s %10s %10s\n", "", "fps", "fps", "fps", "limit", "ffmpeg",
                "MiB", "MiB");
    for (const SizeResult& s : results) {
        const Throughput& p = s.pipeline.throughput;
        const Throughput& f = s.ffmpeg.throughput;
        const bool pok = s.pipeline.ok;
        // Ratios here are the pipeline's rate over the other rate, so a value above 1 means the
        // pipeline was faster.
        std::printf("%-9s %9s %9s %9s %9s %9s %10s %10s\n", Name(s.size).c_str(),
                    Cell(pok, p.Fps(), "%.0f").c_str(),
                    Cell(s.limit.ok, s.limit.Fps(), "%.0f").c_str(),
                    Cell(f.ok, f.Fps(), "%.0f").c_str(),
                    Cell(pok && s.limit.ok, p.Fps() / s.limit.Fps(), "%.2f").c_str(),
                    Cell(pok && f.ok, p.Fps() / f.Fps(), "%.2f").c_str(),
                    Cell(pok, s.pipeline.rssStartKiB / 1024.0, "%.1f").c_str(),
                    Cell(pok, s.pipeline.rssEndKiB / 1024.0, "%.1f").c_str());
    }
    std::printf("\nCPU time per frame (ms; the pipeline: user + system of all client threads)\n");
    std::printf("%-9s %9s %9s %9s %9s %9s\n", "stream", "pipeline", "limit", "ffmpeg", "limit/",
                "ffmpeg/");
    std::printf("%-9s %9s %9s %9s %9s %9s\n", "", "", "", "", "pipe", "pipe");
    for (const SizeResult& s : results) {
        const Throughput& p = s.pipeline.throughput;
        const Throughput& f = s.ffmpeg.throughput;
        const bool pok = s.pipeline.ok;
        // The CPU ratios are inverted, other over pipeline, so a value above 1 again favours the
        // pipeline: it spent less CPU per frame.
        std::printf(
            "%-9s %9s %9s %9s %9s %9s\n", Name(s.size).c_str(),
            Cell(pok, p.CpuMsPerFrame(), "%.3f").c_str(),
            Cell(s.limit.ok, s.limit.CpuMsPerFrame(), "%.3f").c_str(),
            Cell(f.ok, f.CpuMsPerFrame(), "%.3f").c_str(),
            Cell(pok && s.limit.ok, s.limit.CpuMsPerFrame() / p.CpuMsPerFrame(), "%.2f").c_str(),
            Cell(pok && f.ok, f.CpuMsPerFrame() / p.CpuMsPerFrame(), "%.2f").c_str());
    }
}

const char* Verdict(bool met) {
    return met ? "met" : "NOT met";
}

void PrintTarget(const std::vector<SizeResult>& results) {
    for (const SizeResult& s : results) {
        // Only the 704x288 stream has stated targets. It is skipped when --sizes leaves it out or
        // when its pipeline run failed.
        if (s.size.width != 704 || s.size.height != 288 || !s.pipeline.ok) {
            continue;
        }
        const Throughput& p = s.pipeline.throughput;
        std::printf("\nTarget, 704x288 stream:\n");
        if (s.limit.ok) {
            // A pipeline at 850 fps against a limit of 1000 fps gives 0.85, which just meets the
            // target.
            const double wall = p.Fps() / s.limit.Fps();
            const double cpu = s.limit.CpuMsPerFrame() / p.CpuMsPerFrame();
            std::printf(
                "  pipeline/limit  >= 0.85: %.2f by wall time (%s), %.2f by CPU time (%s)\n", wall,
                Verdict(wall >= 0.85), cpu, Verdict(cpu >= 0.85));
        }
        if (const Throughput& f = s.ffmpeg.throughput; f.ok) {
            const double wall = p.Fps() / f.Fps();
            // ffmpeg at 4 ms of CPU per frame against the pipeline at 1.5 ms gives 2.67, which is
            // met.
            const double cpu = f.CpuMsPerFrame() / p.CpuMsPerFrame();
            std::printf(
                "  pipeline/ffmpeg >= 2   : %.2f by wall time (%s), %.2f by CPU time (%s)\n", wall,
                Verdict(wall >= 2), cpu, Verdict(cpu >= 2));
        }
        // %+ld prints the RSS change with its sign, so growth shows as positive.
        std::printf(
            "  memory          : RSS %.1f MiB -> %.1f MiB (%+ld KiB) over %.0f s, peak %.1f MiB\n",
            s.pipeline.rssStartKiB / 1024.0, s.pipeline.rssEndKiB / 1024.0,
            s.pipeline.rssEndKiB - s.pipeline.rssStartKiB, p.seconds,
            s.pipeline.rssPeakKiB / 1024.0);
    }
}

// Parses the options, picks cores and makes a scratch home. For each size it then runs the
// pipeline, the one-core limit, ffmpeg and the limit again, printing each size as it finishes and
// the tables at the end. Returns 2 for bad arguments, 1 when the scratch folder cannot be made or
// any pipeline run failed, and 0 otherwise.
int Main(int argc, char** argv) {
    Args a;
    if (!ParseArgs(argc, argv, a)) {
        return 2;
    }
    if (a.simProgram.empty()) {
        // Unless --sim names it, the simulator is looked for in this program's own folder.
        a.simProgram = platform::ExecutableDirectory() + "recorder-sim";
    }

    // The client's core, and another one for the recorder and the ffmpeg feeder.
    int clientCpu = -1;
    int otherCpu = -1;
    if (a.pin) {
        const std::vector<int> cpus = AllowedCpus();
        if (!cpus.empty()) {
            // Without --cpu the last allowed core is used: allowed {0,1,2,3} gives the client core
            // 3 and otherCpu 0, the first allowed core that differs.
            clientCpu = a.cpu >= 0 ? a.cpu : cpus.back();
            if (std::find(cpus.begin(), cpus.end(), clientCpu) == cpus.end()) {
                std::fprintf(stderr, "stream_bench: core %d is not allowed\n", clientCpu);
                return 2;
            }
            // With a single allowed core, otherCpu stays -1, and the ffmpeg feeder then runs
            // unpinned.
            for (int cpu : cpus) {
                if (cpu != clientCpu) {
                    otherCpu = cpu;
                    break;
                }
            }
        }
    }

    // Settings and profile of the client go to a scratch home.
    char pattern[] = "/tmp/stream_bench.XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so `pattern` then names the new folder.
    if (mkdtemp(pattern) == nullptr) {
        std::perror("stream_bench: mkdtemp");
        return 1;
    }
    const std::string work = pattern;
    // Set before any client starts, so every run's settings land in the scratch folder that is
    // removed at the end.
    setenv("HOME", work.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work + "/.config").c_str(), 1);
    const std::string passwordFile = work + "/password";
    std::ofstream(passwordFile) << kPassword << "\n";

    std::printf(
        "stream_bench: %.0f s per stream, %u pictures in the cycle; client on core %s, "
        "recorder-sim and the ffmpeg feeder on core %s\n",
        a.seconds, a.cycle, clientCpu >= 0 ? std::to_string(clientCpu).c_str() : "any",
        otherCpu >= 0 ? std::to_string(otherCpu).c_str() : "any");
    std::printf(
        "CPU time of the pipeline: getrusage(RUSAGE_SELF) of this process, which runs "
        "only the client (recorder-sim is another process).\n");
    // Flushed so the header appears before the progress lines written to stderr.
    std::fflush(stdout);

    std::vector<SizeResult> results;
    int status = 0;
    for (const Size size : a.sizes) {
        SizeResult s;
        s.size = size;
        std::fprintf(stderr, "%dx%d: pipeline...\n", size.width, size.height);
        s.pipeline = RunPipeline(a, size, clientCpu, otherCpu, passwordFile);
        // A failed pipeline run is kept so the tables show n/a for it. It skips the limit and
        // ffmpeg runs, which need its captured pictures.
        if (!s.pipeline.ok) {
            status = 1;
            results.push_back(std::move(s));
            continue;
        }
        const auto& pictures = s.pipeline.pictures;
        double bytes = 0;
        for (const auto& p : pictures) {
            bytes += static_cast<double>(p.size());
        }
        // pictures is not empty here: the run only succeeded after WaitCaptured saw a.cycle
        // pictures, and a.cycle is at least 1.
        s.meanJpegBytes = bytes / static_cast<double>(pictures.size());

        // The limit before and after ffmpeg, so that a drift in between
        // shows in both ratios alike.
        std::fprintf(stderr, "%dx%d: one-core limit...\n", size.width, size.height);
        const Throughput before = MeasureOneCoreLimit(pictures, a.limitSeconds);
        if (a.ffmpeg) {
            std::fprintf(stderr, "%dx%d: ffmpeg...\n", size.width, size.height);
            const auto plan = video::PlanDraw(size.width, size.height);
            FfmpegSettings f;
            f.program = a.ffmpegProgram;
            f.outWidth = plan->width;
            f.outHeight = plan->height;
            f.seconds = a.seconds;
            // ffmpeg runs on the client's core and its feeder on the other core, as the client and
            // recorder-sim were.
            f.cpu = clientCpu;
            f.feederCpu = otherCpu;
            f.workDirectory = work;
            s.ffmpeg = RunFfmpeg(pictures, f);
            // An ffmpeg error is only reported and does not change the exit status.
            if (!s.ffmpeg.error.empty()) {
                std::fprintf(stderr, "stream_bench: %s\n", s.ffmpeg.error.c_str());
            }
        }
        const Throughput after = MeasureOneCoreLimit(pictures, a.limitSeconds);
        s.limit = Combine(before, after);

        const Throughput& p = s.pipeline.throughput;
        std::printf("\n%dx%d (mean JPEG %.1f KiB, drawn %dx%d)\n", size.width, size.height,
                    s.meanJpegBytes / 1024, video::PlanDraw(size.width, size.height)->width,
                    video::PlanDraw(size.width, size.height)->height);
        std::printf(
            "  pipeline : %llu frames in %.2f s = %.0f fps, CPU %.2f s (%.0f%% of one "
            "core), %.3f ms/frame, %llu not decoded\n",
            static_cast<unsigned long long>(p.frames), p.seconds, p.Fps(), p.cpuSeconds,
            100 * p.cpuSeconds / p.seconds, p.CpuMsPerFrame(),
            static_cast<unsigned long long>(s.pipeline.failed));
        std::printf(
            "  limit    : %.0f fps before, %.0f fps after ffmpeg (decode%s alone)\n", before.Fps(),
            after.Fps(),
            video::PlanDraw(size.width, size.height)->doubleLines ? " + SIMD doubling" : "");
        if (s.ffmpeg.throughput.ok) {
            const Throughput& f = s.ffmpeg.throughput;
            std::printf(
                "  ffmpeg   : %llu frames (%llu sent) in %.2f s = %.0f fps, CPU %.2f s, "
                "%.3f ms/frame\n",
                static_cast<unsigned long long>(f.frames),
                static_cast<unsigned long long>(s.ffmpeg.framesSent), f.seconds, f.Fps(),
                f.cpuSeconds, f.CpuMsPerFrame());
            if (a.verbose) {
                std::printf("  ffmpeg command: %s\n", s.ffmpeg.command.c_str());
            }
        }
        std::printf("  RSS      : %.1f MiB at the start, %.1f MiB at the end, %.1f MiB peak\n",
                    s.pipeline.rssStartKiB / 1024.0, s.pipeline.rssEndKiB / 1024.0,
                    s.pipeline.rssPeakKiB / 1024.0);
        if (a.verbose && p.frames > 0) {
            std::printf("  CPU per client thread (us/frame):");
            for (const auto& [name, seconds] : s.pipeline.threadSeconds) {
                if (seconds > 0) {
                    // Microseconds per frame: 0.5 s over 10000 frames is 50 us.
                    std::printf(" %s %.1f", name.c_str(), seconds * 1e6 / p.frames);
                }
            }
            std::printf("\n");
        }
        std::fflush(stdout);
        // Drops the pictures before the next size; results keep only the numbers.
        s.pipeline.pictures.clear();
        results.push_back(std::move(s));
    }
    PrintTables(results);
    PrintTarget(results);
    std::printf("\nThe machine may be shared: compare the ratios, not the absolute rates.\n");
    // Removes the scratch home with the password file and ffmpeg's progress and error output.
    std::filesystem::remove_all(work);
    return status;
}

}  // namespace
}  // namespace travik::bench

int main(int argc, char** argv) {
    return travik::bench::Main(argc, argv);
}
