// travikctl: the command-line companion of the viewer.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "interrupt.h"
#include "travikctl.h"

int main(int argc, char** argv) {
    travik::ctl::InstallInterruptHandler();
    std::vector<std::string> args(argv + 1, argv + argc);
    travik::ctl::Io io{std::cout, std::cerr, std::cin, isatty(STDOUT_FILENO) == 1,
                       isatty(STDIN_FILENO) == 1};
    return travik::ctl::RunTravikctl(args, io);
}
