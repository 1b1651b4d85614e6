// A file that shows under its name only once it is complete: it is written
// as a hidden file beside the target and renamed into place at the end, so
// that a cancelled or failed export leaves nothing behind, and an existing
// file is replaced only when that was asked for.
#pragma once

#include <string>

#include "capture/file_descriptor.h"

namespace travik::exporting {

class PendingFile {
  public:
    PendingFile() = default;
    // Removes the hidden file unless it was committed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the hidden file in the target's folder; 0 or errno.
    int Create(const std::string& path);
    int fd() const { return fd_.get(); }
    // Flushes to the disk, closes and gives the file its name; an existing
    // file of that name is replaced only when `replace` (else EEXIST).
    // 0 or errno; on failure the hidden file is removed.
    int Commit(bool replace);
    const std::string& path() const { return path_; }

  private:
    void Discard();

    std::string path_;
    std::string hidden_;
    capture::FileDescriptor fd_;
};

}  // namespace travik::exporting
