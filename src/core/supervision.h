// Worker supervision: Process_Control_Thread tears the image pipeline down and
// rebuilds it with fresh events, semaphores and threads on request;
// Life_Time_Thread ends the program when the account's life time is used up.
#pragma once

#include <cstdint>

#include "core/startup.h"

namespace travik {

inline constexpr std::uint32_t kLifeTimeGraceMs = 10000;
inline constexpr std::uint32_t kLifeTimeMinimumSeconds = 30;

// The rebuild loop; `bodies` gives the pipeline threads it re-creates.
std::uint32_t Process_Control_Thread(const ThreadBodies& bodies);

std::uint32_t Life_Time_Thread();

// The pipeline reset hand-shake as a requester: set the reset event and wait
// up to `milliseconds` for the answer; false on a time-out (the caller goes
// on as if answered).
bool RequestPipelineReset(std::uint32_t milliseconds);

}  // namespace travik
