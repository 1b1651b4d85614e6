// Checks an export against its manifest: the SHA-256 of the export and of
// every source record file computed again and compared. The export is
// looked for beside the manifest; the record files beside it too, or in a
// folder given.
#pragma once

#include <string>
#include <vector>

#include "export_manifest.h"

namespace travik::exporting {

enum class CheckVerdict {
    kMatches,
    kDiffers,
    kMissing,     // not found
    kUnreadable,  // found, but it can't be read
};

struct CheckedFile {
    bool source = false;  // a record file, else the export
    HashedFile expected;
    std::string path;  // where it was looked for (the last place tried)
    CheckVerdict verdict = CheckVerdict::kMissing;
    HashedFile actual;
    int error = 0;  // errno when unreadable
};

struct ExportCheck {
    std::string manifestPath;
    std::string manifestError;  // the manifest can't be read or is no manifest
    std::vector<CheckedFile> files;

    bool AnyDiffers() const;
    // Everything found and matching.
    bool AllMatch() const;
};

// `path` is the manifest or the export (its manifest is then found by name);
// `sourceFolder` may be empty.
ExportCheck CheckExport(const std::string& path, const std::string& sourceFolder);

}  // namespace travik::exporting
