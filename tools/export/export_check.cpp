/*
 * Checks an export against its manifest by reading the manifest, taking its hashes, then hashing
 * the export and each source record file again. CheckExport finds the manifest path, reads it with
 * ReadSmallFile and passes the text to ReadManifestHashes; a failure at either step sets
 * manifestError and leaves files empty. The export is looked for only beside the manifest, each
 * source beside it and then in the given folder, and the first folder holding the file wins.
 * AnyDiffers and AllMatch then sum up the verdicts of the checked files.
 */
#include "export_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "capture/file_descriptor.h"
#include "sha256.h"

namespace travik::exporting {
namespace {

// A manifest is small; anything much larger is not one.
constexpr std::int64_t kMaxManifestBytes = 16 << 20;

// Keeps the trailing slash so that a file name can be appended directly: "a/b/m.json" gives
// "a/b/", a bare name gives "".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Reads the whole file into text; on failure sets error to an errno value and returns false. A
// file that can't be opened or sized reports the errno left by that failed call.
bool ReadSmallFile(const std::string& path, std::string& text, int& error) {
    capture::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const std::int64_t size = fd.valid() ? capture::FileSize(fd.get()) : -1;
    if (size < 0) {
        error = errno;
        return false;
    }
    // Refused with EFBIG before any memory is allocated for it; kMaxManifestBytes is 16 MiB.
    if (size > kMaxManifestBytes) {
        error = EFBIG;
        return false;
    }
    text.resize(static_cast<std::size_t>(size));
    if (!capture::ReadAt(fd.get(), 0,
                         Bytes(reinterpret_cast<std::uint8_t*>(text.data()), text.size()))) {
        // ReadAt may fail without setting errno; EIO then keeps the caller's strerror text
        // meaningful.
        error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

// The folders are tried in order and the first where the file exists is kept; when none has it,
// path stays the last one tried. A hash error of ENOENT then gives kMissing, and any other error
// means the file was found but can't be read.
CheckedFile Check(const HashedFile& expected, bool source,
                  const std::vector<std::string>& folders) {
    CheckedFile checked;
    checked.source = source;
    checked.expected = expected;
    for (const std::string& folder : folders) {
        checked.path = folder + expected.file;
        if (::access(checked.path.c_str(), F_OK) == 0) {
            break;
        }
    }
    const FileHash hash = HashFile(checked.path);
    if (!hash.ok()) {
        checked.error = hash.error;
        checked.verdict = hash.error == ENOENT ? CheckVerdict::kMissing : CheckVerdict::kUnreadable;
        return checked;
    }
    checked.actual = {expected.file, hash.bytes, hash.hex};
    // Size and digest must both agree: a matching digest with a different byte count still gives
    // kDiffers.
    checked.verdict = hash.hex == expected.sha256 && hash.bytes == expected.bytes
                          ? CheckVerdict::kMatches
                          : CheckVerdict::kDiffers;
    return checked;
}

}  // namespace

bool ExportCheck::AnyDiffers() const {
    return std::any_of(files.begin(), files.end(),
                       [](const CheckedFile& f) { return f.verdict == CheckVerdict::kDiffers; });
}

bool ExportCheck::AllMatch() const {
    // An unreadable manifest or an empty list of files is never a full match, so all_of on no
    // files can't pass.
    return manifestError.empty() && !files.empty() &&
           std::all_of(files.begin(), files.end(),
                       [](const CheckedFile& f) { return f.verdict == CheckVerdict::kMatches; });
}

ExportCheck CheckExport(const std::string& path, const std::string& sourceFolder) {
    ExportCheck check;
    // A path already ending in the manifest suffix is taken as the manifest; anything else is
    // taken as the export and gets the suffix appended.
    check.manifestPath = EndsWith(path, kManifestSuffix) ? path : ManifestPathFor(path);
    std::string text;
    int error = 0;
    if (!ReadSmallFile(check.manifestPath, text, error)) {
        check.manifestError = std::string("can't read it: ") + std::strerror(error);
        return check;
    }
    const auto hashes = ReadManifestHashes(text, check.manifestError);
    if (!hashes) {
        return check;
    }
    const std::string beside = FolderOf(check.manifestPath);
    // The export comes first in files and is looked for only beside the manifest; the sources
    // follow in manifest order.
    check.files.push_back(Check(hashes->exported, false, {beside}));
    std::vector<std::string> folders = {beside};
    if (!sourceFolder.empty()) {
        // The folder is made to end in '/' because Check joins folder and name by plain
        // concatenation.
        folders.push_back(sourceFolder.back() == '/' ? sourceFolder : sourceFolder + "/");
    }
    for (const HashedFile& source : hashes->sources) {
        check.files.push_back(Check(source, true, folders));
    }
    return check;
}

}  // namespace travik::exporting
