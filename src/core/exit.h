// Ends the program at once with an exit code, skipping the shutdown (the
// login time-out and the end of the account's life time do this). Tests
// replace the hook to observe the exit instead.
#pragma once

#include <functional>

namespace travik {

using ExitHook = std::function<void(int code)>;

void ExitProgram(int code);
// Installs a hook; an empty one restores the real exit.
void SetExitHook(ExitHook hook);

}  // namespace travik
