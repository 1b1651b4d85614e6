#include "pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace travik::exporting {
namespace {

std::atomic<unsigned> g_serial{0};

// Gives `from` the name `to` unless `to` exists. Not every file system can
// do that in one step (FAT on a memory stick has no hard links).
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return errno;
    }
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) {
        return EEXIST;
    }
    if (::access(to.c_str(), F_OK) == 0) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A rename lasts through a power cut only once its folder is on the disk.
// File systems that can't sync a folder say EINVAL; there is nothing more to do.
int SyncFolderOf(const std::string& path) {
    const capture::FileDescriptor fd(
        ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return errno;
    }
    return ::fsync(fd.get()) == 0 || errno == EINVAL ? 0 : errno;
}

}  // namespace

PendingFile::~PendingFile() {
    Discard();
}

void PendingFile::Discard() {
    fd_.Close();
    finished_ = false;
    if (!hidden_.empty()) {
        ::unlink(hidden_.c_str());
        hidden_.clear();
    }
}

int PendingFile::Create(const std::string& path) {
    Discard();
    path_ = path;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "." + name + "." + std::to_string(::getpid()) + "-" +
                                      std::to_string(g_serial++) + ".part";
        fd_ = capture::FileDescriptor(
            ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd_.valid()) {
            hidden_ = candidate;
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int PendingFile::Finish() {
    if (finished_) {
        return 0;
    }
    if (!fd_.valid() || hidden_.empty()) {
        return EBADF;
    }
    int error = ::fsync(fd_.get()) == 0 ? 0 : errno;
    if (const int closed = fd_.Close(); error == 0) {
        error = closed;
    }
    finished_ = error == 0;
    return error;
}

int PendingFile::Commit(bool replace) {
    if (hidden_.empty()) {
        return EBADF;
    }
    int error = Finish();
    if (error == 0) {
        error = replace ? (::rename(hidden_.c_str(), path_.c_str()) == 0 ? 0 : errno)
                        : RenameNoReplace(hidden_, path_);
    }
    if (error != 0) {
        Discard();
        return error;
    }
    hidden_.clear();
    finished_ = false;
    return 0;
}

int CommitPair(PendingFile& first, PendingFile& second, bool replace) {
    int error = first.Finish();
    if (error == 0) {
        error = second.Finish();
    }
    if (error != 0) {
        return error;  // the pending files go with their owners
    }
    // The first target's old file is kept under a hidden name until the
    // second is in place, so that a failure can put it back.
    std::string backup;
    if (replace && ::access(first.path().c_str(), F_OK) == 0) {
        backup = first.hiddenPath() + ".old";
        if (::link(first.path().c_str(), backup.c_str()) != 0) {
            backup.clear();  // no hard links (FAT): the old one can't be kept
        }
    }
    error = first.Commit(replace);
    if (error == 0) {
        error = second.Commit(replace);
        if (error != 0) {
            if (!backup.empty()) {
                ::rename(backup.c_str(), first.path().c_str());
                backup.clear();
            } else {
                ::unlink(first.path().c_str());
            }
        }
    }
    if (!backup.empty()) {
        ::unlink(backup.c_str());
    }
    if (error == 0) {
        error = SyncFolderOf(first.path());
    }
    if (error == 0 && Folder(second.path()) != Folder(first.path())) {
        error = SyncFolderOf(second.path());
    }
    return error;
}

}  // namespace travik::exporting
