/*
 * Reads resource figures of the running process from Linux /proc, getrusage and clock_gettime, and
 * reads or sets processor affinity. ThreadCpuTimes lists /proc/self/task and hands each thread id
 * to ReadTask, which parses that thread's stat line. A thread that exits between the listing and
 * the read is skipped. The functions share no state and may be called in any order.
 */
#include "process_stats.h"

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>

namespace travik::bench {
namespace {

// For example, {2, 500000} gives 2.5 seconds.
double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// utime and stime of /proc/self/task/<tid>/stat; the name is in parentheses
// and may hold spaces, so the fields are counted from its closing one.
std::optional<ThreadCpu> ReadTask(int tid, double ticks) {
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    const auto open = line.find('(');
    // Using the last ')' keeps a thread name that itself contains ')' intact.
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    ThreadCpu cpu;
    cpu.tid = tid;
    cpu.name = line.substr(open + 1, close - open - 1);
    // After ") ": state(3) ... utime(14) stime(15); field 3 is the first.
    const char* p = line.c_str() + close + 1;
    unsigned long long utime = 0, stime = 0;
    // Each pass skips the spaces before one field and then the field itself; only fields 14 and 15
    // are parsed. If the line ends early, the pointer stays on '\0' and the missing times stay 0.
    for (int field = 3; field <= 15; ++field) {
        char* end = nullptr;
        while (*p == ' ') {
            ++p;
        }
        if (field == 14) {
            utime = std::strtoull(p, &end, 10);
        } else if (field == 15) {
            stime = std::strtoull(p, &end, 10);
        }
        while (*p != ' ' && *p != '\0') {
            ++p;
        }
    }
    // The times are in clock ticks. At 100 ticks per second, utime 250 and stime 50 give 3.0
    // seconds.
    cpu.seconds = static_cast<double>(utime + stime) / ticks;
    return cpu;
}

}  // namespace

std::optional<long> ResidentKiB() {
    std::ifstream file("/proc/self/status");
    std::string line;
    while (std::getline(file, line)) {
        // An rfind at position 0 is a prefix test. strtol skips the spaces after "VmRSS:" and
        // stops at " kB".
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return std::nullopt;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<ThreadCpu> ThreadCpuTimes() {
    std::vector<ThreadCpu> threads;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc/self/task"), closedir);
    if (!dir) {
        return threads;
    }
    while (const dirent* entry = readdir(dir.get())) {
        // atoi gives 0 for "." and "..", so the check below skips those entries.
        const int tid = std::atoi(entry->d_name);
        if (tid <= 0) {
            continue;
        }
        if (auto cpu = ReadTask(tid, ticks)) {
            threads.push_back(std::move(*cpu));
        }
    }
    return threads;
}

std::vector<int> AllowedCpus() {
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    // A pid of 0 means the caller. On failure the list is empty.
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return cpus;
    }
    // Scans every slot of the set, so the result is in ascending order.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            cpus.push_back(cpu);
        }
    }
    return cpus;
}

bool PinCallingThread(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // Only the calling thread changes. On Linux, threads it creates afterwards inherit the mask.
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

bool PinProcess(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // True only when the kernel accepts the one-processor mask.
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

}  // namespace travik::bench
