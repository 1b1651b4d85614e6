// recorder-sim: the simulated recorder as a program, with control commands
// on standard input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

#include "command_line.h"
#include "control_commands.h"
#include "recorder_sim.h"

namespace {

// Self-pipe: the signal handler writes to end 1 and RunConsole polls end 0, so a signal always
// wakes the poll.
int g_signalPipe[2] = {-1, -1};

// Only write() is called, which is async-signal-safe; if the non-blocking pipe is full the byte is
// lost, but a byte already waiting wakes the loop anyway.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

bool InstallSignals() {
    // O_NONBLOCK keeps the handler from ever blocking on a full pipe; O_CLOEXEC keeps both ends
    // out of programs this process executes.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    // SIGINT and SIGTERM go to OnSignal; SIGPIPE is ignored so writing to a closed connection
    // returns an error instead of ending the process.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

void Print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    // Flushed at once so each reply appears even when stdout is a pipe or file.
    std::fflush(stdout);
}

// Serves control commands until a signal, "quit", or (without a console)
// just a signal.
void RunConsole(travik::sim::Recorder& recorder, bool console) {
    std::string pending;
    bool stdinOpen = console;
    for (;;) {
        // A negative descriptor makes poll skip that entry, so once stdin is closed only the
        // signal pipe is watched.
        std::array<pollfd, 2> fds{{{g_signalPipe[0], POLLIN, 0}, {stdinOpen ? 0 : -1, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The signal pipe is checked first, so a signal ends the loop even while console input is
        // waiting.
        if (fds[0].revents & POLLIN) {
            return;
        }
        // POLLHUP also leads to a read, which then returns 0 and marks stdin closed.
        if (!(fds[1].revents & (POLLIN | POLLHUP))) {
            continue;
        }
        char buffer[512];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) {
            stdinOpen = false;  // keep serving until a signal
            continue;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        // Each complete line runs as one command; an unterminated remainder stays in pending until
        // more input arrives.
        for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            const auto result = travik::sim::ExecuteControlCommand(recorder, line);
            Print(result.text);
            if (result.quit) {
                return;
            }
        }
        // A remainder over 4096 bytes with no newline is discarded, bounding memory against
        // endless unterminated input.
        if (pending.size() > 4096) {
            pending.clear();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto cl = travik::sim::ParseCommandLine(argc, argv);
    if (cl.help) {
        Print(travik::sim::CommandLineHelp());
        return 0;
    }
    if (!cl.error.empty()) {
        std::fprintf(stderr, "recorder-sim: %s\n", cl.error.c_str());
        return 2;
    }
    if (!InstallSignals()) {
        std::fprintf(stderr, "recorder-sim: cannot set up signal handling\n");
        return 1;
    }
    travik::sim::Recorder recorder(cl.options);
    if (!recorder.Start()) {
        return 1;  // the reason is already on stderr
    }
    // Start commands run only once the recorder is serving; the first failure stops it and exits
    // with 2, the same code as a command-line error.
    for (const auto& command : cl.startCommands) {
        const auto result = travik::sim::ExecuteControlCommand(recorder, command);
        if (!result.ok) {
            std::fprintf(stderr, "recorder-sim: %s", result.text.c_str());
            recorder.Stop();
            return 2;
        }
    }
    Print("recorder-sim: serving on " + cl.options.address + " port " +
          std::to_string(recorder.commandPort()) +
          (cl.options.discovery
               ? ", discovery on UDP port " + std::to_string(recorder.discoveryPort())
               : std::string()) +
          "\n");
    // Printed only when the command line generated a password, and it belongs to the first
    // account.
    if (!cl.generatedPassword.empty()) {
        Print("recorder-sim: user " + cl.options.accounts[0].name + ", password " +
              cl.generatedPassword + "\n");
    }
    if (cl.console) {
        Print("recorder-sim: type 'help' for control commands\n");
    }
    // Returns on a signal, on "quit" or on a poll error; in each case the recorder is stopped
    // before exit.
    RunConsole(recorder, cl.console);
    recorder.Stop();
    return 0;
}
