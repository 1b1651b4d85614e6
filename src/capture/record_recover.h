// Bringing a record file that was not closed normally back in order: an
// unfinished picture at the end is cut off and the header is rewritten from
// the pictures actually present. A complete picture is never cut: damage is
// left where it is (pictures after it, or rebuilt from their records' copies,
// stay readable). A file a writer holds (being recorded) is not touched.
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
    bool busy = false;     // a writer holds the file: nothing was done
    bool ok() const { return !busy && scan.ok() && writeError == 0; }
};

// With `dryRun` nothing is written.
RecoverResult RecoverRecordFile(const std::string& path, bool dryRun);

}  // namespace travik::capture
