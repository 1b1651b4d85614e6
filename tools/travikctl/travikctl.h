// travikctl: the engine of the viewer driven from a shell.
#pragma once

#include <string>
#include <vector>

#include "output.h"

namespace travik::ctl {

// Runs one command line (without the program name) and returns the exit
// status. Only one run at a time per process: the engine's record is global.
int RunTravikctl(const std::vector<std::string>& args, Io& io);

}  // namespace travik::ctl
