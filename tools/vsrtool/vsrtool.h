// vsrtool: record files from a shell. The commands run in-process so that
// tests call them with their output captured.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace travik::vsrtool {

// Exit statuses.
inline constexpr int kExitOk = 0;           // done; for verify: the file is sound
inline constexpr int kExitUnsound = 1;      // verify: problems found (listed)
inline constexpr int kExitUsage = 2;        // unknown command or option
inline constexpr int kExitUnreadable = 3;   // the file can't be read or is not a record file
inline constexpr int kExitWriteFailed = 4;  // recover or extract could not write

// `args` without the program name.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace travik::vsrtool
