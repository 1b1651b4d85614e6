#include "capture/manual_recording.h"

#include <unistd.h>

#include <cerrno>

#include "capture/record_names.h"
#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "resources/string_ids.h"

namespace travik::capture {
namespace {

std::string RecordFolder() {
    return g_lpAppKernelObject->s_RecordPath.Get();
}

}  // namespace

ManualRecording::StartResult ManualRecording::Start() {
    std::lock_guard guard(lock_);
    writer_.reset();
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
    writer_.reset();
    state_ = State::kIdle;
    return OpenLocked(ManualRecordName(RecordFolder(), LocalTimeNow()));
}

bool ManualRecording::OpenLocked(const std::string& name) {
    if (RecordFolder().empty()) {
        return false;  // no folder: the name would land in the root folder
    }
    auto writer = std::make_unique<RecordFileWriter>(name, g_Globals.serverAddress.Get());
    if (!writer->OpenAppend()) {
        return false;
    }
    writer_ = std::move(writer);
    fileName_ = name;
    state_ = State::kRecording;
    return true;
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

void ManualRecording::Stop() {
    std::lock_guard guard(lock_);
    writer_.reset();
    state_ = State::kIdle;
}

void ManualRecording::Suspend() {
    std::lock_guard guard(lock_);
    writer_.reset();
    if (state_ == State::kRecording) {
        state_ = State::kSuspended;
    }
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
    if (state_ == State::kSuspended && !OpenLocked(fileName_)) {
        return StopLocked(msg::kCreateRecordFileFailed, AppendResult::kStopped, stopMessage);
    }
    if (CheckRecordingSpace(space_, RecordFolder()) == SpaceCheck::kTooLittle) {
        return StopLocked(msg::kDiskSpaceLow, AppendResult::kStopped, stopMessage);
    }
    if (writer_->frameCount() >= kFramesPerRecordFile) {
        writer_.reset();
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
    writer_.reset();
    state_ = State::kIdle;
    stopMessage = message;
    return result;
}

}  // namespace travik::capture
