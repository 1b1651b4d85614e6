// The simulator's log: kept (bounded) for tests, printed on standard error
// only when asked to.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace travik::sim {

class SimLog {
  public:
    static constexpr std::size_t kCapacity = 4000;  // oldest lines go first

    explicit SimLog(bool verbose) : verbose_(verbose) {}

    void Info(const std::string& line) { Add("", line); }
    // Something the client sent that was refused or cut off.
    void Refused(const std::string& line) { Add("refused: ", line); }
    // A failure of the simulator itself (binding, encoding); always printed.
    void Error(const std::string& line);

    std::vector<std::string> Lines() const;

  private:
    void Add(const char* prefix, const std::string& line);

    const bool verbose_;
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;  // guarded by mutex_
};

}  // namespace travik::sim
