#include "player_session.h"

#include "capture/snapshot.h"
#include "video/double_lines.h"
#include "video/draw.h"

namespace travik::player {
namespace {

constexpr std::size_t kDoubledSize = 704 * 576 * 3;

std::string Thousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return digits;
}

}  // namespace

std::string DamageMessage(const capture::RecordIndex& index) {
    std::string message;
    const auto add = [&](const std::string& line) {
        message += (message.empty() ? "" : "\n") + line;
    };
    if (index.cutTailBytes > 0) {
        add("The recording was cut off: the last " + Thousands(index.cutTailBytes) +
            " bytes hold an unfinished picture and are lost. " + Thousands(index.frames.size()) +
            " complete pictures play.");
    }
    if (!index.damaged.empty()) {
        add(Thousands(index.DamagedBytes()) + " damaged bytes in " +
            Thousands(index.damaged.size()) +
            (index.damaged.size() == 1 ? " place were" : " places were") +
            " skipped; the pictures around them play.");
    }
    if (!index.repaired.empty()) {
        add(Thousands(index.repaired.size()) +
            (index.repaired.size() == 1 ? " picture has" : " pictures have") +
            " a damaged frame record; rebuilt from its copy, they play.");
    }
    if (!index.HeaderAgrees() && index.cutTailBytes == 0 && index.damaged.empty()) {
        add("The recording was not closed normally: its header lists " +
            Thousands(index.header.frameCount) + " pictures, " + Thousands(index.frames.size()) +
            " were found and play.");
    }
    return message;
}

PlayerSession::PlayerSession() : doubled_(new std::uint8_t[kDoubledSize]) {}

namespace {

OpenReport Refusal(const capture::IndexResult& result) {
    if (!result.ok()) {
        return {false, "This file can't be played: " + capture::DescribeIndexError(result) + "."};
    }
    const std::uint64_t rest = result.index.fileSize > capture::kRecordHeaderSize
                                   ? result.index.fileSize - capture::kRecordHeaderSize
                                   : 0;
    return {false,
            "This record file holds no complete picture." +
                (rest > 0 ? " Its " + Thousands(rest) + " bytes after the header can't be read."
                          : std::string())};
}

}  // namespace

OpenReport PlayerSession::Open(const std::string& path) {
    const OpenReport first = BeginOpen(path);
    if (!first.opened || indexed_) {
        return first;
    }
    return FinishOpen(IndexJob()());
}

OpenReport PlayerSession::BeginOpen(const std::string& path) {
    capture::RecordFile candidate;
    const capture::IndexResult result = candidate.OpenFirst(path);
    if (!result.ok() || result.index.frames.empty()) {
        return Refusal(result);
    }
    file_ = std::move(candidate);
    open_ = true;
    // A file whose first picture was damaged has been indexed whole already.
    indexed_ = result.index.frames.size() > 1 || result.index.fileSize == result.index.GoodEnd();
    LoadTimeline();
    return {true, indexed_ ? DamageMessage(file_.index()) : std::string()};
}

std::function<capture::IndexResult()> PlayerSession::IndexJob() const {
    auto fd = std::make_shared<capture::FileDescriptor>(file_.Duplicate());
    return [fd] {
        if (!fd->valid()) {
            capture::IndexResult failed;
            failed.error = capture::IndexError::kCannotOpen;
            return failed;
        }
        return capture::IndexRecordFd(fd->get());
    };
}

OpenReport PlayerSession::FinishOpen(const capture::IndexResult& result) {
    if (!result.ok() || result.index.frames.empty()) {
        return Refusal(result);  // the first picture stays
    }
    const std::size_t frame = playback_.Frame();
    file_.AdoptIndex(result.index);
    indexed_ = true;
    LoadTimeline();
    playback_.Seek(std::min(frame, playback_.FrameCount() - 1), 0);
    return {true, DamageMessage(file_.index())};
}

void PlayerSession::LoadTimeline() {
    std::vector<std::uint32_t> ticks;
    ticks.reserve(file_.index().frames.size());
    for (const auto& frame : file_.index().frames) {
        ticks.push_back(frame.record.tickMs);
    }
    playback_.Load(PlayTimeline(ticks));
    shownFrame_ = SIZE_MAX;
}

bool PlayerSession::ReadCurrent() {
    return file_.ReadPicture(playback_.Frame(), jpeg_) && picture_.Decode(jpeg_);
}

const ShownPicture* PlayerSession::Current() {
    if (!open_) {
        return nullptr;
    }
    if (shownFrame_ == playback_.Frame()) {
        return shownValid_ ? &shown_ : nullptr;
    }
    shownFrame_ = playback_.Frame();
    shownValid_ = false;
    if (!ReadCurrent()) {
        return nullptr;
    }
    shown_ = {picture_.Pixels(), picture_.Width(), picture_.Height(), picture_.Width() * 3};
    const auto plan = video::PlanDraw(picture_.Width(), picture_.Height());
    if (plan && plan->doubleLines) {
        const std::size_t needed = static_cast<std::size_t>(plan->width) * plan->height * 3;
        if (needed <= kDoubledSize &&
            video::DoubleLinesSimd(picture_.Pixels(), doubled_.get(), picture_.Width(),
                                   picture_.Height(), plan->width, plan->height) == 1) {
            shown_ = {doubled_.get(), plan->width, plan->height, plan->width * 3};
        }
    }
    shownValid_ = true;
    return &shown_;
}

bool PlayerSession::SaveSnapshot(const std::string& path) {
    if (!open_ || !ReadCurrent()) {
        return false;
    }
    std::vector<std::uint8_t> buffer(kDoubledSize);
    const capture::SnapshotInput in{jpeg_,         &picture_,     CurrentFrame().record.resolution,
                                    buffer.data(), buffer.size(), true};
    shownFrame_ = SIZE_MAX;  // the decoder was used again
    return capture::SaveSnapshot(in, path) == capture::SnapshotResult::kSaved;
}

}  // namespace travik::player
