// Ctrl-C and SIGTERM: the handler records the signal and requests the stop
// of the command's thread (the main thread, adopted by the platform), which
// wakes every wait of the engine at once and unwinds the command. Commands
// that end themselves in order (watch, firmware) defer the stop and look at
// the flag between their waits.
#pragma once

#include <csignal>

namespace travik::ctl {

// Installs the SIGINT and SIGTERM handlers (the program, not the tests).
void InstallInterruptHandler();
// What the handler does; tests call it to play Ctrl-C.
void RequestInterrupt(int signal = SIGINT);
bool Interrupted();
void ClearInterrupt();
// The exit status of a command ended by the signal: 128 + its number (130
// for SIGINT, 143 for SIGTERM).
int InterruptStatus();

}  // namespace travik::ctl
