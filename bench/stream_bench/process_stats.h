// What the stream benchmark reads about its own process: resident memory,
// CPU time (all threads, and per thread), and processor pinning.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace travik::bench {

// VmRSS of this process in KiB; nothing when /proc cannot be read.
std::optional<long> ResidentKiB();

// User plus system time of every thread of this process, in seconds.
double ProcessCpuSeconds();

// User plus system time of the calling thread, in seconds.
double ThreadCpuSeconds();

struct ThreadCpu {
    int tid = 0;
    std::string name;
    double seconds = 0;  // user plus system
};
// Every thread of this process (clock-tick resolution).
std::vector<ThreadCpu> ThreadCpuTimes();

// The processors this process may run on.
std::vector<int> AllowedCpus();

// Pins the calling thread (and the threads it creates later) to `cpu`.
bool PinCallingThread(int cpu);

// Pins the calling process to `cpu`; for a forked child before exec.
bool PinProcess(int cpu);

}  // namespace travik::bench
