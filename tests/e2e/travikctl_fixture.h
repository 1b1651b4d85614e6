// travikctl run in-process against a simulated recorder on 127.0.0.1: the
// output captured, the password handed over in an environment variable.
#pragma once

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "e2e/sim_raw_client.h"
#include "recorder_sim.h"
#include "support/fakes.h"
#include "support/free_port.h"
#include "support/process_state.h"
#include "travikctl.h"

namespace travik::test {

struct CtlRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline CtlRun RunCtl(const std::vector<std::string>& args, const std::string& input = "") {
    std::ostringstream out, err;
    std::istringstream in(input);
    ctl::Io io{out, err, in};
    CtlRun run;
    run.status = ctl::RunTravikctl(args, io);
    run.out = out.str();
    run.err = err.str();
    return run;
}

inline constexpr char kCtlUser[] = "admin";
// Distinctive, so that any leak into the output is found.
inline constexpr char kCtlPassword[] = "Zq7-Pw!x";
inline constexpr char kPasswordVariable[] = "TRAVIKCTL_TEST_PASSWORD";

class CtlTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (recorder_) {
            recorder_->Stop();
        }
    }

    static sim::Options Options() {
        auto o = LoopbackOptions(kCtlUser, kCtlPassword);
        o.maxUsers = 10;
        // A login's session lives this long without a stream: short, so that
        // the logins of one test do not pile up past ten, but long enough for
        // watch to open its stream after the login under a sanitizer (300 ms
        // was not).
        o.sessionGrace = std::chrono::milliseconds(2000);
        o.cycleLength = 4;
        return o;
    }

    void Start(sim::Options options = Options()) {
        recorder_ = std::make_unique<sim::Recorder>(std::move(options));
        ASSERT_TRUE(recorder_->Start());
    }

    // The recorder's options first, then `args`; `input` is standard input.
    CtlRun Ctl(std::vector<std::string> args, bool json = false, const std::string& input = "") {
        std::vector<std::string> all = {"--server",       "127.0.0.1",
                                        "--port",         std::to_string(recorder_->commandPort()),
                                        "--password-env", kPasswordVariable};
        if (json) {
            all.push_back("--json");
        }
        all.insert(all.end(), args.begin(), args.end());
        return RunCtl(all, input);
    }

    // The recorder counts a reboot once the command's connection is done.
    unsigned RebootsWithin(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (recorder_->rebootCount() == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return recorder_->rebootCount();
    }

    // The password the commands read; the variable is given back afterwards.
    ScopedEnv passwordVariable_{kPasswordVariable, std::string(kCtlPassword)};
    std::unique_ptr<sim::Recorder> recorder_;
};

}  // namespace travik::test
