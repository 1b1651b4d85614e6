// "Play last record": the newest record file of the record folder, and the
// record player started on it as a process of its own.
#pragma once

#include <optional>
#include <string>

namespace travik::capture {

// The ".vsr" file of `folder` with the latest modification time; nothing
// when there is none.
std::optional<std::string> NewestRecordFile(const std::string& folder);

// Starts `program` with `file` as its one argument (none without a file),
// in a new process group and with default signal handling, by an argument
// vector (no shell). False when it can't be started.
bool StartPlayer(const std::string& program, const std::optional<std::string>& file);

// The player beside the program: "TravikPlayer" in `moduleDirectory`.
std::string PlayerProgram(const std::string& moduleDirectory);

}  // namespace travik::capture
