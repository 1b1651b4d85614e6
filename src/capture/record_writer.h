// Writes one record file: the header, then for every picture the frame
// record, the JPEG and the record again; the header on disk is brought up to
// date after every 10th picture and when the writer closes. A failing write
// stops the writer: the file is cut back to its last complete picture with a
// header that matches it, and every later write is refused.
//
// One writer is used by one thread at a time (its owner locks around it).
#pragma once

#include <cstdint>
#include <string>

#include "capture/file_descriptor.h"
#include "capture/record_format.h"

namespace travik::capture {

// Sees every picture a writer has reported written: its file, its number in
// the file and its bytes (diagnostics; the fault soak checks afterwards that
// each one is in its file). Any writer thread calls it; set it before the
// first writer runs, or clear it with nullptr once none runs.
using FrameWrittenObserver = void (*)(void* context, const std::string& path, std::uint32_t index,
                                      ConstBytes picture);
void SetFrameWrittenObserver(FrameWrittenObserver observer, void* context);

class RecordFileWriter {
  public:
    // Remembers the path; nothing is opened. `serverAddress` is the dotted
    // address that goes into the header.
    RecordFileWriter(std::string path, std::string serverAddress);
    // Rewrites the header and closes the file.
    ~RecordFileWriter();
    RecordFileWriter(const RecordFileWriter&) = delete;
    RecordFileWriter& operator=(const RecordFileWriter&) = delete;

    enum class Create {
        kReplace,    // an existing file of that name is emptied
        kExclusive,  // an existing file of that name makes the open fail (EEXIST)
    };
    // A new file whose start and last time are startMs / 1000.
    bool OpenNew(std::uint32_t startMs, Create mode = Create::kReplace);
    // Continues an existing record file after its last complete picture (an
    // unfinished picture at its end is cut off); creates the file as OpenNew
    // does, with the current tick count, when there is none. Fails for a file
    // that is not a record file.
    bool OpenAppend();

    bool WriteFrame(ConstBytes picture, std::uint8_t resolution, std::uint8_t quality,
                    std::uint8_t channel, std::uint32_t tickMs, const SystemTime& localTime);
    // The same with the current tick count and local time.
    bool WriteFrameNow(ConstBytes picture, std::uint8_t resolution, std::uint8_t quality,
                       std::uint8_t channel);

    // Rewrites the header and closes; false when that failed. Idempotent.
    bool Close();

    const std::string& path() const { return path_; }
    std::uint32_t frameCount() const { return frames_; }
    bool isOpen() const { return fd_.valid(); }
    // The errno of the failure that stopped the writer, 0 while it is sound.
    int error() const { return error_; }

  private:
    bool RewriteHeader();
    // Cuts the file back to its last complete frame and stops the writer.
    void Fail(int error);

    std::string path_;
    std::string serverAddress_;
    FileDescriptor fd_;
    RecordHeader header_;
    std::uint32_t frames_ = 0;
    std::uint64_t end_ = 0;  // end of the last complete frame
    int error_ = 0;
};

}  // namespace travik::capture
