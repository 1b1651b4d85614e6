// Reading a record file: its header and the place of every complete picture,
// found by walking the mirrored frame records. A file that was not closed
// normally (stale header, an unfinished picture at the end) yields every
// complete picture. A picture whose one record is spoilt is rebuilt from the
// other copy (walking backwards from the next intact frame by the trailing
// records); what still cannot be read is listed as damage and stepped over.
// Used by the player, vsrtool, export and the writer's append.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "capture/file_descriptor.h"
#include "capture/record_format.h"

namespace travik::capture {

struct IndexedFrame {
    std::uint64_t offset = 0;  // of the leading frame record
    FrameRecord record;
    std::uint64_t PictureOffset() const { return offset + kFrameRecordSize; }
    std::uint64_t End() const { return offset + 2 * kFrameRecordSize + record.length; }
};

struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct RecordIndex {
    RecordHeader header;
    std::vector<IndexedFrame> frames;
    std::uint64_t fileSize = 0;
    // Bytes at the end that begin a picture the writer did not finish.
    std::uint64_t cutTailBytes = 0;
    // Unreadable stretches, in file order (one at the end when no intact
    // frame follows the damage). Pictures in them are lost.
    std::vector<ByteRange> damaged;
    // Spoilt frame records whose picture was rebuilt from the other copy.
    std::vector<ByteRange> repaired;

    // End of the last complete frame (the header's end when there is none).
    std::uint64_t GoodEnd() const;
    // Where the file ends without its unfinished tail: the end a recovery
    // cuts back to and an append continues from. Damage at the end stays.
    std::uint64_t KeptEnd() const;
    std::uint64_t DamagedBytes() const;
    // The header's frame count and last time match the frames found.
    bool HeaderAgrees() const;
    // Nothing cut, nothing damaged or rebuilt, header current.
    bool Sound() const {
        return cutTailBytes == 0 && damaged.empty() && repaired.empty() && HeaderAgrees();
    }
};

enum class IndexError {
    kNone,
    kCannotOpen,     // the file can't be opened or read (errno in sysError)
    kNotRecordFile,  // too short for a header, or the header's constants are wrong
};

struct IndexResult {
    IndexError error = IndexError::kNone;
    int sysError = 0;
    RecordIndex index;
    bool ok() const { return error == IndexError::kNone; }
};

// Sees every intact frame as the index finds it, with its picture's bytes
// (valid during the call).
using FrameVisitor =
    std::function<void(std::size_t position, const IndexedFrame& frame, ConstBytes picture)>;

// Indexes the file in one sequential pass. A stop request ends the pass
// between frames; the result then holds what was found so far, and only the
// one who asked for the stop knows that it is incomplete.
IndexResult IndexRecordFd(int fd, const FrameVisitor& visit = {}, std::stop_token stop = {});

// An open record file with its index, for reading pictures.
class RecordFile {
  public:
    // Opens and indexes `path`; the result says why it failed.
    IndexResult Open(const std::string& path);
    // Opens `path` and reads only its header and its first picture's records,
    // so that the first picture can show before a long file is indexed: the
    // index then holds that one picture (AdoptIndex brings the rest). A file
    // whose first picture is not intact is indexed whole at once (`stop`
    // ends that early, as for IndexRecordFd).
    IndexResult OpenFirst(const std::string& path, std::stop_token stop = {});
    // A descriptor of its own on the open file, for indexing it on another
    // thread while pictures are read here.
    FileDescriptor Duplicate() const;
    // The whole index, made on a duplicate of this file.
    void AdoptIndex(RecordIndex index) { index_ = std::move(index); }
    const RecordIndex& index() const { return index_; }
    const std::string& path() const { return path_; }
    // The JPEG bytes of picture `i`; false when `i` is out of range or the
    // read fails (the file changed meanwhile).
    bool ReadPicture(std::size_t i, std::vector<std::uint8_t>& out) const;

  private:
    std::string path_;
    FileDescriptor fd_;
    RecordIndex index_;
};

// Text for an index error, for messages to the user.
std::string DescribeIndexError(const IndexResult& result);

}  // namespace travik::capture
