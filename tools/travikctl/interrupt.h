// Ctrl-C: the program's signal handler only raises a flag; long-running
// commands look at it between their waits and end cleanly.
#pragma once

namespace travik::ctl {

// Installs the SIGINT and SIGTERM handlers (the program, not the tests).
void InstallInterruptHandler();
// What the handler does; tests call it to play Ctrl-C.
void RequestInterrupt();
bool Interrupted();
void ClearInterrupt();

}  // namespace travik::ctl
