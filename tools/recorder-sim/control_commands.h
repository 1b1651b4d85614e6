// The text control interface: one command per line (typed by a person on
// standard input), applied to a running recorder.
#pragma once

#include <string>
#include <string_view>

#include "recorder_sim.h"

namespace travik::sim {

struct ControlResult {
    bool ok = true;
    bool quit = false;
    std::string text;  // answer for the person, ends with a line break
};

ControlResult ExecuteControlCommand(Recorder& recorder, std::string_view line);

// The command list shown by "help" and by --help.
std::string ControlCommandHelp();

}  // namespace travik::sim
