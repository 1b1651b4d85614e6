/*
 * Starts a program from an argument vector with posix_spawnp, its standard output sent into a
 * pipe, and collects that output until the program closes it or the time limit runs out. At the
 * limit the program is killed with SIGKILL and its status is left at -1. It is always reaped with
 * waitpid, so no zombie is left behind. HaveProgram searches the PATH folders for an executable
 * file of the given name.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace travik::test {

ProgramOutput RunProgram(const std::vector<std::string>& argv, int timeLimitMs) {
    ProgramOutput result;
    int pipeFds[2];
    // Both pipe ends close on exec, so neither end leaks into the child as is; the dup2 copy on
    // standard output does not carry that flag and survives the exec.
    if (argv.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    result.started = true;
    // The deadline is fixed once, and each poll waits only for the rest: with a 30000 ms limit and
    // 12000 ms gone, poll waits up to 18000 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    char buffer[65536];
    bool killed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{pipeFds[0], POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) == 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A killed child keeps status -1, even though it was reaped.
    if (!killed && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    return result;
}

bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // When PATH is unset, /usr/bin:/bin is searched instead.
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace travik::test
