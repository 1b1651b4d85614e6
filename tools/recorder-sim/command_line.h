// The program's command line.
#pragma once

#include <string>
#include <vector>

#include "recorder_sim.h"

namespace travik::sim {

struct CommandLine {
    Options options;
    bool console = true;                     // control commands on standard input
    std::vector<std::string> startCommands;  // control commands run once serving
    bool help = false;
    std::string generatedPassword;  // shown to the person when none was given
    std::string error;              // set when the command line is unusable
};

CommandLine ParseCommandLine(int argc, char** argv);
std::string CommandLineHelp();

}  // namespace travik::sim
