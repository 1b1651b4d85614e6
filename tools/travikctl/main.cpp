// travikctl: the command-line companion of the viewer.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "interrupt.h"
#include "platform/sync.h"
#include "travikctl.h"

int main(int argc, char** argv) {
    // Commands run on this thread; Ctrl-C stops it like an engine worker.
    travik::platform::AdoptThisThread();
    travik::ctl::InstallInterruptHandler();
    std::vector<std::string> args(argv + 1, argv + argc);
    travik::ctl::Io io{std::cout, std::cerr, std::cin, isatty(STDOUT_FILENO) == 1,
                       isatty(STDIN_FILENO) == 1};
    int status = 0;
    try {
        status = travik::ctl::RunTravikctl(args, io);
    } catch (const travik::platform::ThreadStopped&) {
        // Unwound by the signal; the engine was shut down on the way out.
        std::cerr << "travikctl: interrupted\n";
    }
    std::cout.flush();
    return travik::ctl::Interrupted() ? travik::ctl::InterruptStatus() : status;
}
