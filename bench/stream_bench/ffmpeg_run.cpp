/*
 * Measures ffmpeg doing the same decoding and scaling work on the captured JPEGs. A listening
 * socket is opened on a free loopback port, and a Feeder thread streams the pictures in a loop to
 * the first connection. A ChildProcess runs ffmpeg, which reads that connection as MJPEG and
 * discards its output. RunFfmpeg waits for ffmpeg to end and stops it if it does not, then
 * abandons and joins the feeder. Finally it turns the exit status, the progress file and the
 * resource use into a Throughput, timed from the feeder's connection to ffmpeg's end.
 */
#include "ffmpeg_run.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "process_stats.h"

namespace travik::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Closes its descriptor when it leaves scope, so every early return in RunFfmpeg and Feeder::Run
// releases the socket or file.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// A listening socket on 127.0.0.1 and a free port; -1 on failure.
int Listen(std::uint16_t& port) {
    // The zeroed address has port 0, so bind lets the kernel choose a free port, which getsockname
    // then reads back into `port`.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a peer that closed into an error return instead of SIGPIPE, so a dead
        // ffmpeg only ends the feeder's loop.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The last "frame=N" of ffmpeg's progress output; -1 when there is none.
long LastProgressFrame(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    long frame = -1;
    while (std::getline(file, line)) {
        // rfind at position 0 matches only lines that begin with frame=. Each later match
        // overwrites the earlier one: "frame=120" then "frame=250" gives 250.
        if (line.rfind("frame=", 0) == 0) {
            frame = std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return frame;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Serves the pictures back to back to the first connection for `seconds`
// from the moment it connects.
class Feeder {
  public:
    Feeder(const std::vector<std::vector<std::uint8_t>>& jpegs, int listenFd, double seconds,
           int cpu)
        : jpegs_(jpegs), listenFd_(listenFd), seconds_(seconds), cpu_(cpu) {}

    void Run() {
        if (cpu_ >= 0) {
            PinCallingThread(cpu_);
        }
        Fd client;
        // Polls in 100 ms steps so that Abandon can end the wait even when ffmpeg never connects.
        while (!abandon_.load()) {
            pollfd p{listenFd_, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                client.fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                break;
            }
        }
        if (client.fd < 0) {
            return;
        }
        // start_ is a plain field; RunFfmpeg reads it only after joining this thread.
        start_ = Clock::now();
        connected_ = true;
        const auto until = start_ + std::chrono::duration<double>(seconds_);
        std::size_t next = 0;
        while (!abandon_.load() && Clock::now() < until) {
            const auto& jpeg = jpegs_[next];
            // Cycles through the pictures: with 16 pictures, next runs 0 to 15 and then back to 0.
            next = next + 1 < jpegs_.size() ? next + 1 : 0;
            if (!WriteAll(client.fd, jpeg.data(), jpeg.size())) {
                return;
            }
            ++sent_;
        }
        // Half-closing ends ffmpeg's input, so it can finish the stream and exit on its own.
        shutdown(client.fd, SHUT_WR);
    }

    void Abandon() { abandon_ = true; }
    bool connected() const { return connected_.load(); }
    Clock::time_point start() const { return start_; }
    std::uint64_t sent() const { return sent_.load(); }

  private:
    const std::vector<std::vector<std::uint8_t>>& jpegs_;
    const int listenFd_;
    const double seconds_;
    const int cpu_;
    std::atomic<bool> abandon_{false};
    std::atomic<bool> connected_{false};
    Clock::time_point start_{};
    std::atomic<std::uint64_t> sent_{0};
};

}  // namespace

FfmpegResult RunFfmpeg(const std::vector<std::vector<std::uint8_t>>& jpegs,
                       const FfmpegSettings& s) {
    FfmpegResult result;
    // Feeder indexes jpegs_[next] without checking the size, so an empty list ends here.
    if (jpegs.empty()) {
        result.error = "no pictures";
        return result;
    }
    std::uint16_t port = 0;
    Fd listener;
    listener.fd = Listen(port);
    if (listener.fd < 0) {
        result.error = "cannot listen on 127.0.0.1";
        return result;
    }
    const std::string progressPath = s.workDirectory + "/ffmpeg-progress.txt";
    const std::string errorPath = s.workDirectory + "/ffmpeg-stderr.txt";
    Fd errorFile;
    errorFile.fd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Removing an old progress file keeps a previous run's frame count from being read.
    unlink(progressPath.c_str());

    const std::string scale =
        "scale=" + std::to_string(s.outWidth) + ":" + std::to_string(s.outHeight);
    SpawnOptions options;
    options.argv = {s.program,   "-hide_banner",
                    "-nostdin",  "-loglevel",
                    "error",     "-nostats",
                    "-progress", progressPath,
                    "-f",        "mjpeg",
                    "-i",        "tcp://127.0.0.1:" + std::to_string(port),
                    "-threads",  "1",
                    "-vf",       scale,
                    "-pix_fmt",  "bgr24",
                    "-f",        "null",
                    "-"};
    for (const auto& arg : options.argv) {
        result.command += (result.command.empty() ? "" : " ") + arg;
    }
    options.cpu = s.cpu;
    options.stderrFd = errorFile.fd;

    Feeder feeder(jpegs, listener.fd, s.seconds, s.feederCpu);
    // The feeder starts before ffmpeg. ffmpeg's connection waits in the listen queue until the
    // feeder accepts it.
    std::thread feeding([&feeder] { feeder.Run(); });
    ChildProcess ffmpeg;
    int status = 0;
    rusage usage{};
    bool ended = false;
    if (ffmpeg.Start(options)) {
        // Allows the measured seconds plus one minute for start-up and shutdown; for 5 seconds
        // that is 65000 ms.
        ended = ffmpeg.Wait(std::chrono::milliseconds(static_cast<long>(s.seconds * 1000) + 60'000),
                            &status, &usage);
    }
    const auto end = Clock::now();
    // A feeder blocked on a stuck ffmpeg is freed by ending ffmpeg first.
    ffmpeg.Stop();
    feeder.Abandon();
    feeding.join();

    result.framesSent = feeder.sent();
    if (!ended) {
        result.error = "ffmpeg did not start or did not end";
        return result;
    }
    // Exit code 127 comes from ChildProcess when execvp fails. Any other failure reports ffmpeg's
    // error output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = WIFEXITED(status) && WEXITSTATUS(status) == 127
                           ? s.program + " not found"
                           : "ffmpeg failed: " + FileText(errorPath);
        return result;
    }
    if (!feeder.connected()) {
        result.error = "ffmpeg never connected";
        return result;
    }
    const long reported = LastProgressFrame(progressPath);
    Throughput& t = result.throughput;
    // When ffmpeg wrote no progress line, the count of frames sent is used instead.
    t.frames = reported >= 0 ? static_cast<std::uint64_t>(reported) : result.framesSent;
    // Time runs from the connection, not from the spawn, so ffmpeg's start-up is left out of the
    // rate.
    t.seconds = std::chrono::duration<double>(end - feeder.start()).count();
    // ffmpeg's user plus system time from wait4: 1 s 200000 us of user time and 0 s 300000 us of
    // system time give 1.5 s.
    t.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    t.ok = t.frames > 0;
    return result;
}

}  // namespace travik::bench
