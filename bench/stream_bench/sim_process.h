// The simulated recorder as a separate program, so that the CPU time of this
// process is the client's alone. It sends a fixed cycle of pre-encoded
// pictures of one size as fast as the client takes them.
#pragma once

#include <cstdint>
#include <string>

#include "child_process.h"

namespace travik::bench {

struct SimSettings {
    std::string program;  // path of recorder-sim
    std::string user;
    std::string passwordFile;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    unsigned cycleLength = 16;
    int cpu = -1;
};

class SimProcess {
  public:
    SimProcess() = default;
    ~SimProcess() { Stop(); }

    // Starts it on a free port and waits until it serves; false (reason on
    // standard error) otherwise.
    bool Start(const SimSettings& settings);
    void Stop();
    std::uint16_t port() const { return port_; }

  private:
    ChildProcess child_;
    int stdoutRead_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace travik::bench
