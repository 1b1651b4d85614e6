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
    if (!index.HeaderAgrees() && index.cutTailBytes == 0 && index.damaged.empty()) {
        add("The recording was not closed normally: its header lists " +
            Thousands(index.header.frameCount) + " pictures, " + Thousands(index.frames.size()) +
            " were found and play.");
    }
    return message;
}

PlayerSession::PlayerSession() : doubled_(new std::uint8_t[kDoubledSize]) {}

OpenReport PlayerSession::Open(const std::string& path) {
    capture::RecordFile candidate;
    const capture::IndexResult result = candidate.Open(path);
    if (!result.ok()) {
        return {false, "This file can't be played: " + capture::DescribeIndexError(result) + "."};
    }
    if (candidate.index().frames.empty()) {
        return {false, "This record file holds no complete picture." +
                           std::string(candidate.index().fileSize > capture::kRecordHeaderSize
                                           ? " Its " +
                                                 Thousands(candidate.index().fileSize -
                                                           capture::kRecordHeaderSize) +
                                                 " bytes after the header can't be read."
                                           : "")};
    }
    file_ = std::move(candidate);
    std::vector<std::uint32_t> ticks;
    ticks.reserve(file_.index().frames.size());
    for (const auto& frame : file_.index().frames) {
        ticks.push_back(frame.record.tickMs);
    }
    playback_.Load(PlayTimeline(ticks));
    open_ = true;
    shownFrame_ = SIZE_MAX;
    return {true, DamageMessage(file_.index())};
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
