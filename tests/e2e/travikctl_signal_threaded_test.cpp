// travikctl in a process of its own: SIGINT and SIGTERM end every command
// within about a second, with 128 + the signal's number, whatever the
// command waits for.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <optional>

#include "e2e/travikctl_fixture.h"
#include "support/login_reply.h"
#include "support/process_state.h"
#include "support/scripted_peer.h"

// posix_spawn receives the test's environment, so the child sees the password variable set by
// ScopedEnv.
extern char** environ;

namespace travik::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The program, started with its outputs in a file and a standard input that
// stays open without a word (a read of it waits).
class Program {
  public:
    // The child's standard input is the read end of a pipe whose write end the test keeps open. A
    // read of it therefore waits instead of hitting end of file. If any step fails, pid_ stays -1
    // and started() reports false.
    Program(const std::vector<std::string>& args, const std::string& log) {
        int in[2];
        // O_CLOEXEC keeps the write end out of the child. dup2 onto STDIN_FILENO gives the child
        // its own copy without that flag.
        if (::pipe2(in, O_CLOEXEC) != 0) {
            return;
        }
        inWrite_ = in[1];
        // `all` outlives the spawn, because argv points into its strings.
        std::vector<std::string> all = {TRAVIKCTL_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        // Standard output goes to the log file, created with mode 0600. The next action makes
        // standard error a copy of it, so both streams land in one file in order.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
    }
    // Kills and reaps a child that WaitExit has not collected, then closes the write end of the
    // input pipe.
    ~Program() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);  // our own child, by its id
            ::waitpid(pid_, nullptr, 0);
        }
        if (inWrite_ >= 0) {
            ::close(inWrite_);
        }
    }
    // Copies are deleted so that two objects never kill the same child or close the same
    // descriptor.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }

    // True once the program catches SIGINT and SIGTERM (at most 5 s).
    bool CatchesSignals() const {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("SigCgt:", 0) == 0) {
                    // stoull skips the whitespace after "SigCgt:" and parses the hex mask.
                    const auto mask = std::stoull(line.substr(7), nullptr, 16);
                    // Signal n is bit n - 1. SIGINT (2) is bit 1 and SIGTERM (15) is bit 14, so
                    // wanted is 0x4002.
                    const auto wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
                    if ((mask & wanted) == wanted) {
                        return true;
                    }
                }
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        return false;
    }

    void Signal(int number) const { ::kill(pid_, number); }

    // The exit status once the program ended within `limit`; 1000 + the
    // signal when a signal killed it.
    std::optional<int> WaitExit(milliseconds limit) {
        const auto until = Clock::now() + limit;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            }
            if (Clock::now() >= until) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
    }

  private:
    pid_t pid_ = -1;
    int inWrite_ = -1;
    bool ended_ = false;
};

// A recorder's discovery port that takes the search and never answers.
class SilentDevice {
  public:
    // port_ is declared before fd_, so it is already initialized when BindLoopback receives it
    // here.
    SilentDevice() : fd_(BindLoopback(SOCK_DGRAM, port_)) {}
    ~SilentDevice() { ::close(fd_); }
    SilentDevice(const SilentDevice&) = delete;
    SilentDevice& operator=(const SilentDevice&) = delete;

    std::uint16_t port() const { return port_; }
    // Waits up to 5 s for a datagram without reading it. True means the search reached the device.
    bool SearchArrived() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 5000) == 1;
    }

  private:
    std::uint16_t port_ = 0;
    int fd_ = -1;
};

// Each value names what the program is blocked on when the signal arrives.
enum class Waits {
    kLoginAnswer,         // the recorder takes the login and says nothing
    kAfterLogin,          // logged in; the command's own exchange gets no answer
    kDiscoveryAnswer,     // the search gets no answer
    kPasswordOnTheInput,  // standard input stays open and empty
};

struct Row {
    std::vector<std::string> command;
    Waits waits;
    int signal;
};

// Per row: fresh peers, spawn, confirm the handlers are in place and the program is in the named
// wait, then signal. It must exit with 128 + signal within 1.5 s, for example 130 for SIGINT and
// 143 for SIGTERM.
TEST(CtlSignal, EveryCommandEndsWithinASecondOfSigintOrSigterm) {
    const ScopedEnv password(kPasswordVariable, std::string(kCtlPassword));
    TempDir dir;
    const Row rows[] = {
        {{"login"}, Waits::kLoginAnswer, SIGINT},
        {{"users"}, Waits::kLoginAnswer, SIGTERM},
        {{"keys"}, Waits::kLoginAnswer, SIGINT},
        {{"firmware", dir.File("new.bin")}, Waits::kLoginAnswer, SIGTERM},
        {{"config", "dump"}, Waits::kAfterLogin, SIGINT},
        {{"users"}, Waits::kAfterLogin, SIGINT},
        {{"reboot"}, Waits::kAfterLogin, SIGTERM},
        {{"watch"}, Waits::kAfterLogin, SIGTERM},
        {{"discover"}, Waits::kDiscoveryAnswer, SIGINT},
        {{"reset-default", "--mac", "02:00:5e:10:20:30"}, Waits::kDiscoveryAnswer, SIGTERM},
        {{"login"}, Waits::kPasswordOnTheInput, SIGINT},
    };
    int index = 0;
    for (const Row& row : rows) {
        std::string what;
        for (const auto& word : row.command) {
            what += word + " ";
        }
        SCOPED_TRACE(what + (row.signal == SIGINT ? "SIGINT" : "SIGTERM"));
        const PeerScript silent{96, {}, false};
        const PeerScript login{96, {{LoginAccepted(0)}}, true};
        // For kAfterLogin the peer gets the login script followed by the silent one. Every other
        // row gets only the silent script.
        ScriptedPeer peer(ScriptedPeer::PerConnection{}, row.waits == Waits::kAfterLogin
                                                             ? std::vector{login, silent}
                                                             : std::vector{silent});
        SilentDevice device;
        // Free UDP ports for the discovery answer and source, so that rows do not collide.
        const ReservedPort answerPort(ReservedPort::kUdp);
        const ReservedPort sourcePort(ReservedPort::kUdp);

        std::vector<std::string> args = {"--server", "127.0.0.1", "--port",
                                         std::to_string(peer.port())};
        // Without --password-env the program reads the password from standard input, which never
        // gets a line.
        if (row.waits != Waits::kPasswordOnTheInput) {
            args.insert(args.end(), {"--password-env", kPasswordVariable});
        }
        args.insert(args.end(), row.command.begin(), row.command.end());
        if (row.waits == Waits::kDiscoveryAnswer) {
            args.insert(args.end(),
                        {"--target", "127.0.0.1", "--device-port", std::to_string(device.port()),
                         "--answer-port", std::to_string(answerPort.port()), "--source-port",
                         std::to_string(sourcePort.port())});
        }
        // A separate log per row, printed when a row fails.
        const std::string log = dir.File("run" + std::to_string(++index) + ".log");
        Program program(args, log);
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.CatchesSignals());
        switch (row.waits) {
            case Waits::kLoginAnswer:
                // Waits for the login request to reach the peer, so the program is now waiting for
                // an answer.
                ASSERT_EQ(peer.Received(1).size(), 1u);
                break;
            case Waits::kAfterLogin:
                ASSERT_EQ(peer.Received(2).size(), 2u);
                break;
            case Waits::kDiscoveryAnswer:
                ASSERT_TRUE(device.SearchArrived());
                break;
            case Waits::kPasswordOnTheInput:
                break;
        }
        // Lets the program settle into its wait before the signal arrives.
        std::this_thread::sleep_for(milliseconds(200));  // well inside the wait
        program.Signal(row.signal);
        const auto status = program.WaitExit(milliseconds(1500));
        ASSERT_TRUE(status.has_value()) << "still running 1.5 s after the signal\n"
                                        << ReadFile(log);
        EXPECT_EQ(*status, 128 + row.signal) << ReadFile(log);
        if (row.command.front() == "watch") {
            // watch also reports the interruption in its output, which goes to the log.
            EXPECT_THAT(ReadFile(log), ::testing::HasSubstr("(interrupted)"));
        }
    }
}

}  // namespace
}  // namespace travik::test
