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

ManualRecording::StartResult ManualRecording::Start() {
    std::lock_guard guard(lock_);
    CloseLocked();
    state_ = State::kIdle;
    const std::string folder = RecordFolder();
    if (CheckRecordingSpace(space_, folder) == SpaceCheck::kTooLittle) {
        return StartResult::kTooLittleSpace;
    }
    return OpenLocked(ManualRecordName(folder, LocalTimeNow())) ? StartResult::kStarted
                                                                : StartResult::kCreateFailed;
}

bool ManualRecording::OpenNew() {
    std::lock_guard guard(lock_);
    CloseLocked();
    state_ = State::kIdle;
    return OpenLocked(ManualRecordName(RecordFolder(), LocalTimeNow()));
}

bool ManualRecording::OpenLocked(const std::string& name, const RecordResumePoint* resume) {
    if (RecordFolder().empty()) {
        return false;  // no folder: the name would land in the root folder
    }
    for (unsigned n = 0; n < kNameCandidates; ++n) {
        const std::string candidate = NumberedName(name, n);
        auto writer = std::make_unique<RecordFileWriter>(candidate, g_Globals.serverAddress.Get());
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

std::uint32_t ManualRecording::CloseLocked() {
    if (!writer_) {
        return 0;
    }
    const bool closed = writer_->Close();
    const int error = writer_->error();
    if (closed) {
        resume_ = writer_->resumePoint();
    } else {
        resume_.reset();
    }
    writer_.reset();
    return closed ? 0 : MessageForWriteError(error);
}

std::string ManualRecording::NextNameLocked() const {
    const std::string name = ManualRecordName(RecordFolder(), LocalTimeNow());
    if (name != fileName_) {
        return name;
    }
    // Within the same second as the full file: it must not be continued.
    for (unsigned n = 1; n < kNameCandidates; ++n) {
        const std::string candidate = NumberedName(name, n);
        if (::access(candidate.c_str(), F_OK) != 0) {
            return candidate;
        }
    }
    return name;
}

std::uint32_t ManualRecording::Stop() {
    std::lock_guard guard(lock_);
    const std::uint32_t message = CloseLocked();
    state_ = State::kIdle;
    return message;
}

std::uint32_t ManualRecording::Suspend() {
    std::lock_guard guard(lock_);
    const std::uint32_t message = CloseLocked();
    if (state_ == State::kRecording) {
        state_ = State::kSuspended;
    }
    return message;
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
    // A stream that broke keeps the recording across the re-login: the same
    // file goes on (its writer went with the pipeline reset).
    if (state_ == State::kSuspended && !OpenLocked(fileName_, resume_ ? &*resume_ : nullptr)) {
        return StopLocked(msg::kCreateRecordFileFailed, AppendResult::kStopped, stopMessage);
    }
    if (CheckRecordingSpace(space_, RecordFolder()) == SpaceCheck::kTooLittle) {
        return StopLocked(msg::kDiskSpaceLow, AppendResult::kStopped, stopMessage);
    }
    if (writer_->frameCount() >= kFramesPerRecordFile) {
        if (const std::uint32_t message = CloseLocked(); message != 0) {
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
    const std::uint32_t closeMessage = CloseLocked();
    state_ = State::kIdle;
    stopMessage = message != 0 ? message : closeMessage;
    return result;
}

}  // namespace travik::capture
