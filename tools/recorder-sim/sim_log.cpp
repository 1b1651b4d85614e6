/*
 * Keeps the last kCapacity lines under a mutex and prints each on standard error when verbose;
 * errors are printed even when not verbose.
 */
#include "sim_log.h"

#include <cstdio>

namespace travik::sim {

void SimLog::Add(const char* prefix, const std::string& line) {
    std::string text = std::string(prefix) + line;
    std::lock_guard lock(mutex_);
    if (verbose_) {
        std::fprintf(stderr, "recorder-sim: %s\n", text.c_str());
    }
    if (lines_.size() == kCapacity) {
        lines_.pop_front();
    }
    lines_.push_back(std::move(text));
}

void SimLog::Error(const std::string& line) {
    // When verbose, Add already prints the line, so this avoids printing it twice.
    if (!verbose_) {
        std::fprintf(stderr, "recorder-sim: error: %s\n", line.c_str());
    }
    Add("error: ", line);
}

std::vector<std::string> SimLog::Lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

}  // namespace travik::sim
