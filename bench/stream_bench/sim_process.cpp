/*
 * Launches recorder-sim as a child whose standard output is a pipe, then reads that pipe until the
 * child reports its listening port or ten seconds pass. Start must succeed before port() holds
 * anything but 0. Stop ends the child, closes the read end and resets the port. The destructor
 * calls Stop, so a failed or abandoned start leaves no child or descriptor behind.
 */
#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace travik::bench {

bool SimProcess::Start(const SimSettings& s) {
    int fds[2];
    // O_CLOEXEC closes both ends on exec. The write end reaches the child only through stdoutFd.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    // For example, 704 and 288 give "704x288".
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    SpawnOptions options;
    // Both resolutions get the size, whichever the client asks for.
    options.argv = {s.program,
                    "--port",
                    "0",
                    "--no-discovery",
                    "--no-console",
                    "--user",
                    s.user,
                    "--password-file",
                    s.passwordFile,
                    "--large-size",
                    size,
                    "--small-size",
                    size,
                    "--fps",
                    "0",
                    "--cycle",
                    std::to_string(s.cycleLength)};
    options.cpu = s.cpu;
    options.stdoutFd = fds[1];
    const bool started = child_.Start(options);
    // Closing the parent's copy of the write end means read returns 0 once the child exits, so the
    // wait ends then instead of at the deadline.
    close(fds[1]);
    // Kept even when the spawn failed, so that Stop closes it.
    stdoutRead_ = fds[0];
    if (!started) {
        std::fprintf(stderr, "stream_bench: cannot start %s\n", s.program.c_str());
        return false;
    }
    // It prints "recorder-sim: serving on 127.0.0.1 port N" once it listens.
    std::string text;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{stdoutRead_, POLLIN, 0};
        // The 100 ms timeout lets the loop recheck the deadline while the child is silent.
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t n = read(stdoutRead_, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        const auto at = text.find(" port ");
        // Waiting for the newline after " port " avoids parsing a number split across reads, such
        // as "port 80" followed later by "81\n".
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            const long port = std::strtol(text.c_str() + at + 6, nullptr, 10);
            // A port of zero or one above 65535 ends the wait as a failure.
            if (port > 0 && port <= 0xFFFF) {
                port_ = static_cast<std::uint16_t>(port);
                return true;
            }
            break;
        }
    }
    std::fprintf(stderr, "stream_bench: recorder-sim did not start serving\n");
    Stop();
    return false;
}

void SimProcess::Stop() {
    child_.Stop();
    if (stdoutRead_ >= 0) {
        close(stdoutRead_);
        stdoutRead_ = -1;
    }
    port_ = 0;
}

}  // namespace travik::bench
