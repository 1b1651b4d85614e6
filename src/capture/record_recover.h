// Bringing a record file that was not closed normally back in order: the
// bytes after the last complete picture are cut off and the header is
// rewritten from the pictures actually present. Damage between pictures is
// left where it is (the pictures after it stay readable).
#pragma once

#include <cstdint>
#include <string>

#include "capture/record_index.h"

namespace travik::capture {

struct RecoverResult {
    IndexResult scan;     // the file as it was found
    RecordHeader header;  // the header as it is (or would be) written
    std::uint64_t cutBytes = 0;
    bool changed = false;  // something was (or would be) changed
    int writeError = 0;    // errno of a failing truncate or write
    bool ok() const { return scan.ok() && writeError == 0; }
};

// With `dryRun` nothing is written.
RecoverResult RecoverRecordFile(const std::string& path, bool dryRun);

}  // namespace travik::capture
