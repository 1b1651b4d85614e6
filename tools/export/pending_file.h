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

    // Creates the hidden file (private, 0600) in the target's folder; 0 or
    // errno.
    int Create(const std::string& path);
    int fd() const { return fd_.get(); }
    // Flushes to the disk and closes, keeping the hidden name (to be read
    // back before it replaces anything). 0 or errno; idempotent.
    int Finish();
    // Finishes and gives the file its name; an existing file of that name is
    // replaced only when `replace` (else EEXIST). 0 or errno; on failure the
    // hidden file is removed.
    int Commit(bool replace);
    const std::string& path() const { return path_; }
    // Where the file is while it is pending.
    const std::string& hiddenPath() const { return hidden_; }

  private:
    void Discard();

    std::string path_;
    std::string hidden_;
    capture::FileDescriptor fd_;
    bool finished_ = false;
};

// Gives two finished pending files their names as one step for the user: an
// existing file of either name is replaced only when `replace`, and when the
// second rename fails the first target is put back as it was. 0 or errno;
// on failure both pending files are removed and the targets are unchanged,
// except when only syncing the folders after both renames fails: the new
// files are then in place but may not last through a power cut, and that
// error is returned.
int CommitPair(PendingFile& first, PendingFile& second, bool replace);

}  // namespace travik::exporting
