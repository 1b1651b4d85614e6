// How a dialog runs work that waits on the recorder or the disk: `work` runs
// away from the window thread (the connection's command worker) and `done`
// gets its result back on the window thread. A dialog without a runner runs
// the work in place (tools and tests that have no worker).
#pragma once

#include <functional>
#include <utility>

namespace travik::remote {

using CommandRunner =
    std::function<void(std::function<bool()> work, std::function<void(bool)> done)>;

inline void RunCommand(const CommandRunner& runner, std::function<bool()> work,
                       std::function<void(bool)> done) {
    if (runner) {
        runner(std::move(work), std::move(done));
        return;
    }
    const bool result = work();
    if (done) {
        done(result);
    }
}

}  // namespace travik::remote
