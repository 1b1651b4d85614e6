// vsrtool: record files from a shell. The commands run in-process so that
// tests call them with their output captured.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace travik::vsrtool {

// Exit statuses.
inline constexpr int kExitOk = 0;       // done; for verify: the file is sound
inline constexpr int kExitUnsound = 1;  // verify: problems found; check-export: a file differs
inline constexpr int kExitUsage = 2;    // unknown command or option
inline constexpr int kExitUnreadable =
    3;  // a file can't be read, is missing or is not a record file
inline constexpr int kExitWriteFailed = 4;  // recover, extract or export could not write
inline constexpr int kExitNoEncoder = 5;    // export to MP4: no H.264 encoder on this system

// `args` without the program name.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace travik::vsrtool
