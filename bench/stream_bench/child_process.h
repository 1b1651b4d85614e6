// A program the benchmark starts (the simulated recorder, ffmpeg): started
// pinned to one processor, stopped by its own process id only.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace travik::bench {

struct SpawnOptions {
    std::vector<std::string> argv;  // argv[0] is looked up in PATH when it has no '/'
    int cpu = -1;                   // -1: not pinned
    int stdoutFd = -1;              // -1: /dev/null
    int stderrFd = -1;              // -1: inherited
};

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const SpawnOptions& options);
    bool Running() const { return pid_ > 0; }

    // Waits up to `timeout` for the program to end; true when it did, with
    // its exit status and resource use.
    bool Wait(std::chrono::milliseconds timeout, int* status = nullptr, rusage* usage = nullptr);

    // SIGTERM, a short grace, then SIGKILL; always reaps.
    void Stop();

  private:
    pid_t pid_ = -1;
};

}  // namespace travik::bench
