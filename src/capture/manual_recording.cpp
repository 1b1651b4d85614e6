#include "capture/manual_recording.h"

#include <unistd.h>

#include <cerrno>

#include "capture/record_names.h"
#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "platform/trace.h"
#include "resources/string_ids.h"

namespace travik::capture {
namespace {

std::string RecordFolder() {
    return g_lpAppKernelObject->s_RecordPath.Get();
}

}  // namespace

ManualRecording::ManualRecording(DiskSpaceSource space, RecordFlusher* flusher, Notify notify,
                                 std::uint32_t framesPerFile)
    : space_(std::move(space)),
      flusher_(flusher),
      notify_(std::move(notify)),
      framesPerFile_(framesPerFile > 0 ? framesPerFile : 1) {}

ManualRecording::~ManualRecording() {
    {
        std::lock_guard guard(lock_);
        writer_.reset();  // closes on this thread
    }
    // Flushes handed over earlier report back to this object.
    if (flusher_ != nullptr) {
        flusher_->Drain();
    }
}

ManualRecording::StartResult ManualRecording::Start() {
    std::lock_guard guard(lock_);
    recording_ = false;  // before the close: its flush reports to notify_
    if (const std::uint32_t message = EndLocked(State::kIdle, CloseLocked(true));
        message != 0 && notify_) {
        notify_(message);
    }
    const std::string folder = RecordFolder();
    if (CheckRecordingSpace(space_, folder) == SpaceCheck::kTooLittle) {
        return StartResult::kTooLittleSpace;
    }
    return OpenLocked(ManualRecordName(folder, LocalTimeNow())) ? StartResult::kStarted
                                                                : StartResult::kCreateFailed;
}

bool ManualRecording::OpenNew() {
    std::lock_guard guard(lock_);
    recording_ = false;  // before the close: its flush reports to notify_
    if (const std::uint32_t message = EndLocked(State::kIdle, CloseLocked(true));
        message != 0 && notify_) {
        notify_(message);
    }
    return OpenLocked(ManualRecordName(RecordFolder(), LocalTimeNow()));
}

bool ManualRecording::OpenLocked(const std::string& name, const RecordResumePoint* resume) {
    if (RecordFolder().empty()) {
        return false;  // no folder: the name would land in the root folder
    }
    for (unsigned n = 0; n < kNameCandidates; ++n) {
        const std::string candidate = NumberedName(name, n);
        if (flusher_ != nullptr) {
            // Our own file still being flushed (a suspend a moment ago) is
            // continued, not taken for another writer's.
            flusher_->WaitUntilClosed(candidate);
        }
        auto writer = std::make_unique<RecordFileWriter>(candidate, g_Globals.serverAddress.Get());
        writer->SetFlusher(flusher_);
        if (writer->OpenAppend(n == 0 ? resume : nullptr)) {
            if (writer->damagedBytesFound() > 0) {
                // Left in place: the pictures around it stay readable.
                TRACE("ManualRecording : %s continues after %llu damaged bytes\n",
                      candidate.c_str(),
                      static_cast<unsigned long long>(writer->damagedBytesFound()));
            }
            writer_ = std::move(writer);
            fileName_ = candidate;
            state_ = State::kRecording;
            recording_ = true;
            resume_.reset();
            return true;
        }
        // Held by another writer (another instance on the same folder):
        // both recordings must stay whole, so this one takes another name.
        if (writer->error() != EWOULDBLOCK) {
            return false;
        }
    }
    return false;
}

std::uint32_t ManualRecording::CloseLocked(bool report) {
    if (!writer_) {
        return 0;
    }
    bool closed = false;
    if (flusher_ != nullptr) {
        RecordFlusher::CloseFailed failed;
        if (report) {
            failed = [this](int error) { OnFlushFailed(error); };
        }
        closed = writer_->HandOverClose(*flusher_, std::move(failed));
    } else {
        closed = writer_->Close();
    }
    const int error = writer_->error();
    if (closed) {
        resume_ = writer_->resumePoint();
    } else {
        resume_.reset();
    }
    writer_.reset();
    return closed ? 0 : MessageForWriteError(error);
}

void ManualRecording::OnFlushFailed(int error) {
    std::uint32_t none = 0;
    if (!failedFlush_.compare_exchange_strong(none, MessageForWriteError(error))) {
        return;  // one is waiting to be shown: the stop it causes shows one message
    }
    // Whoever takes the message out shows it: the next picture or stop of a
    // running recording, else this thread.
    if (!recording_.load()) {
        if (const std::uint32_t message = failedFlush_.exchange(0); message != 0 && notify_) {
            notify_(message);
        }
    }
}

std::uint32_t ManualRecording::EndLocked(State next, std::uint32_t message) {
    state_ = next;
    recording_ = false;
    const std::uint32_t failed = failedFlush_.exchange(0);
    return message != 0 ? message : failed;
}

std::string ManualRecording::NextNameLocked() const {
    const std::string name = ManualRecordName(RecordFolder(), LocalTimeNow());
    // A file that exists is a full one of the same second (or another
    // writer's): continuing it would run it past its picture limit.
    for (unsigned n = 0; n < kNameCandidates; ++n) {
        const std::string candidate = NumberedName(name, n);
        if (candidate != fileName_ && ::access(candidate.c_str(), F_OK) != 0) {
            return candidate;
        }
    }
    return name;
}

std::uint32_t ManualRecording::Stop() {
    std::lock_guard guard(lock_);
    recording_ = false;  // before the close: its flush reports to notify_
    return EndLocked(State::kIdle, CloseLocked(true));
}

std::uint32_t ManualRecording::Suspend() {
    std::lock_guard guard(lock_);
    recording_ = false;  // before the close: its flush reports to notify_
    const std::uint32_t message = CloseLocked(true);
    return EndLocked(state_ == State::kIdle ? State::kIdle : State::kSuspended, message);
}

bool ManualRecording::HasWriter() const {
    std::lock_guard guard(lock_);
    return writer_ != nullptr;
}

std::string ManualRecording::FileName() const {
    std::lock_guard guard(lock_);
    return fileName_;
}

ManualRecording::AppendResult ManualRecording::Append(ConstBytes picture, std::uint8_t resolution,
                                                      std::uint8_t quality, std::uint8_t channel,
                                                      std::uint32_t& stopMessage) {
    std::lock_guard guard(lock_);
    if (state_ == State::kIdle) {
        return AppendResult::kNotRecording;
    }
    // A file handed to the flusher failed to reach the disk: the recording
    // stops as for a failing write.
    if (const std::uint32_t failed = failedFlush_.exchange(0); failed != 0) {
        return StopLocked(failed, AppendResult::kStopped, stopMessage);
    }
    // A stream that broke keeps the recording across the re-login: the same
    // file goes on (its writer went with the pipeline reset).
    if (state_ == State::kSuspended && !OpenLocked(fileName_, resume_ ? &*resume_ : nullptr)) {
        return StopLocked(msg::kCreateRecordFileFailed, AppendResult::kStopped, stopMessage);
    }
    if (CheckRecordingSpace(space_, RecordFolder()) == SpaceCheck::kTooLittle) {
        return StopLocked(msg::kDiskSpaceLow, AppendResult::kStopped, stopMessage);
    }
    if (writer_->frameCount() >= framesPerFile_) {
        if (const std::uint32_t message = CloseLocked(true); message != 0) {
            return StopLocked(message, AppendResult::kStopped, stopMessage);
        }
        if (!OpenLocked(NextNameLocked())) {
            return StopLocked(msg::kCreateRecordFileFailed, AppendResult::kStoppedSkipFrame,
                              stopMessage);
        }
    }
    if (!writer_->WriteFrameNow(picture, resolution, quality, channel)) {
        return StopLocked(MessageForWriteError(writer_->error()), AppendResult::kStopped,
                          stopMessage);
    }
    return AppendResult::kWritten;
}

ManualRecording::AppendResult ManualRecording::StopLocked(std::uint32_t message,
                                                          AppendResult result,
                                                          std::uint32_t& stopMessage) {
    recording_ = false;
    const std::uint32_t closeMessage = CloseLocked(false);
    stopMessage = EndLocked(State::kIdle, message != 0 ? message : closeMessage);
    return result;
}

}  // namespace travik::capture
