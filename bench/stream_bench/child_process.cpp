/*
 * Starts one program with fork and execvp, optionally pinned to a processor and with its standard
 * streams redirected, and keeps its process id in pid_ as the only state. Wait polls that id
 * without blocking until the program ends or the deadline passes. Stop asks it to end, waits, then
 * kills and reaps it, and the destructor runs Stop so that a started program does not outlive the
 * object. Start refuses while a process id is still recorded, so Wait or Stop must clear pid_
 * first.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace travik::bench {

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Start(const SpawnOptions& options) {
    // An empty argv has nothing to run, and a positive pid_ means an earlier child has not been
    // reaped yet.
    if (options.argv.empty() || pid_ > 0) {
        return false;
    }
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls.
    std::vector<char*> argv;
    for (const std::string& arg : options.argv) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (options.cpu >= 0) {
        CPU_SET(options.cpu, &set);
    }

    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        if (options.cpu >= 0) {
            sched_setaffinity(0, sizeof set, &set);
        }
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(options.stdoutFd >= 0 ? options.stdoutFd : null, STDOUT_FILENO);
        if (options.stderrFd >= 0) {
            dup2(options.stderrFd, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        // If execvp returns, the child exits with 127; RunFfmpeg reads that code as the program
        // not being found.
        _exit(127);
    }
    pid_ = pid;
    return true;
}

bool ChildProcess::Wait(std::chrono::milliseconds timeout, int* status, rusage* usage) {
    if (pid_ <= 0) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int st = 0;
        rusage ru{};
        const pid_t done = wait4(pid_, &st, WNOHANG, &ru);
        if (done == pid_) {
            // Clearing pid_ here is what lets Stop return early and Start run again.
            pid_ = -1;
            if (status) {
                *status = st;
            }
            if (usage) {
                *usage = ru;
            }
            return true;
        }
        if (done < 0 || std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void ChildProcess::Stop() {
    if (pid_ <= 0) {
        return;
    }
    const pid_t pid = pid_;
    kill(pid, SIGTERM);
    if (Wait(std::chrono::seconds(5))) {
        return;
    }
    kill(pid, SIGKILL);
    // A blocking waitpid after SIGKILL reaps the child, so no zombie is left behind.
    waitpid(pid, nullptr, 0);
    pid_ = -1;
}

}  // namespace travik::bench
