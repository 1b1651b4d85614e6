// startup_bench: time from starting Travik to its login dialog painted with
// the skin, cold and warm. Run under a display (bench/run-startup-bench runs
// it under Xvfb):
//
//   startup_bench [--runs N] [--travik PATH]
//
// Each run starts the program with TRAVIK_REPORT_LOGIN_SHOWN=exit, which
// prints "login-dialog-shown" after the dialog's first paint and then
// cancels, so the program ends by itself. The time runs from just before the
// process is spawned to that line.
//
// "Cold": before each run the files the program reads (the executable, its
// data files, every BMP, the fonts and the shared libraries it maps, as a
// first run lists them in /proc) are dropped from the page cache with
// posix_fadvise. Pages that other running processes still map stay (the C
// library, say), so this is the program's own cold start, not a cold boot.
// "Warm": the same again without dropping anything.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../stream_bench/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

int g_devNull = -1;  // the program's diagnostics are not the benchmark's

struct Run {
    bool ok = false;
    double milliseconds = 0;
    std::set<std::string> mappedFiles;  // with `listMaps`: what it had mapped
};

// The files mapped by the running process whose executable is `exe`.
std::set<std::string> MappedFilesOf(const fs::path& exe) {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) != exe || error) {
            continue;
        }
        std::ifstream maps(entry.path() / "maps");
        std::string line;
        while (std::getline(maps, line)) {
            if (const auto slash = line.find('/'); slash != std::string::npos) {
                files.insert(line.substr(slash));
            }
        }
    }
    return files;
}

// One start; with `listMaps` the program stays up until its mapped files
// have been read, and is then stopped.
Run StartOnce(const std::string& travik, bool listMaps) {
    Run run;
    int out[2];
    if (pipe(out) != 0) {
        return run;
    }
    setenv("TRAVIK_REPORT_LOGIN_SHOWN", listMaps ? "1" : "exit", 1);
    travik::bench::ChildProcess child;
    travik::bench::SpawnOptions options;
    options.argv = {travik};
    options.stdoutFd = out[1];
    options.stderrFd = g_devNull;
    const auto start = Clock::now();
    if (!child.Start(options)) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    close(out[1]);
    std::string seen;
    const auto deadline = start + std::chrono::seconds(60);
    while (Clock::now() < deadline && seen.find("login-dialog-shown\n") == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 1000) > 0) {
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            seen.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (seen.find("login-dialog-shown\n") != std::string::npos) {
        run.ok = true;
        run.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    close(out[0]);
    if (listMaps) {
        run.mappedFiles = MappedFilesOf(fs::canonical(travik));
        child.Stop();
        return run;
    }
    // The hook cancels the dialog; the program ends on its own.
    if (!child.Wait(std::chrono::seconds(10))) {
        child.Stop();
    }
    return run;
}

// The files a run reads: what it maps (libraries, plugins, fonts), and what
// lies in the program's folder (data files, the skin).
std::set<std::string> FilesToDrop(const std::string& travik) {
    std::set<std::string> files = StartOnce(travik, true).mappedFiles;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(travik).parent_path())) {
        if (entry.is_regular_file()) {
            files.insert(entry.path().string());
        }
    }
    for (const auto& entry : fs::directory_iterator("/usr/share/fonts/truetype/dejavu")) {
        files.insert(entry.path().string());
    }
    return files;
}

void Drop(const std::set<std::string>& files) {
    for (const auto& file : files) {
        const int fd = open(file.c_str(), O_RDONLY);
        if (fd >= 0) {
            fdatasync(fd);
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            close(fd);
        }
    }
}

void Report(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-5s no successful run\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-5s runs %zu  median %.1f ms  min %.1f ms  max %.1f ms\n", what, ms.size(),
                ms[ms.size() / 2], ms.front(), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    std::string travik = (fs::path(argv[0]).parent_path() / "Travik").string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--travik" && i + 1 < argc) {
            travik = argv[++i];
        } else {
            std::fprintf(stderr, "usage: startup_bench [--runs N] [--travik PATH]\n");
            return 2;
        }
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "startup_bench: needs a display (bench/run-startup-bench uses Xvfb)\n");
        return 2;
    }
    g_devNull = open("/dev/null", O_WRONLY);
    const std::set<std::string> files = FilesToDrop(travik);
    std::vector<double> cold, warm;
    for (int i = 0; i < runs; ++i) {
        Drop(files);
        if (Run r = StartOnce(travik, false); r.ok) {
            cold.push_back(r.milliseconds);
        }
    }
    StartOnce(travik, false);  // warm everything up
    for (int i = 0; i < runs; ++i) {
        if (Run r = StartOnce(travik, false); r.ok) {
            warm.push_back(r.milliseconds);
        }
    }
    std::printf("start to login dialog painted (%s, %zu files dropped for cold runs)\n",
                travik.c_str(), files.size());
    Report("cold", cold);
    Report("warm", warm);
    return cold.empty() || warm.empty() ? 1 : 0;
}
