/*
 * Ties one record file to its Playback and to the decoded picture on show. Opening can run in two
 * steps. BeginOpen or Adopt takes the file with only its first picture known and loads a timeline
 * for it. IndexJob builds a closure that indexes a duplicated descriptor, possibly on another
 * thread, and FinishOpen takes that index, reloads the timeline and returns to the picture that
 * was on show. Current decodes lazily and caches by frame number in shownFrame_; LoadTimeline and
 * SaveSnapshot reset that cache. Text for the user comes from the string table with "%1".."%9"
 * filled in.
 */
#include "player_session.h"

#include <cstring>

#include "capture/snapshot.h"
#include "resources/player_string_ids.h"
#include "resources/string_table.h"
#include "video/double_lines.h"
#include "video/draw.h"

namespace travik::player {
namespace {

// Room for a 704×288 field with its lines doubled to 576, at three bytes a pixel.
constexpr std::size_t kDoubledSize = 704 * 576 * 3;

// With the language's separator between groups of three digits.
std::string Thousands(std::uint64_t n) {
    const std::string separator = resources::LoadString(msg::kPlayerDigitGroup);
    std::string digits = std::to_string(n);
    // Separators are inserted from the right so that earlier positions stay valid. For 1234567
    // with separator s: at=4 gives "1234s567", then at=1 gives "1s234s567".
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), separator);
    }
    return digits;
}

// The text of `id` with "%1".."%9" replaced by `args`, in one pass so that an
// argument holding "%2" stays as it is.
std::string Text(std::uint32_t id, std::initializer_list<std::string> args = {}) {
    const std::string text = resources::LoadString(id);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // A "%" whose digit has no argument, such as "%3" with two arguments, is copied as it
        // stands.
        if (text[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < args.size()) {
            out += *(args.begin() + (next - '1'));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// Joins one line per finding with newlines: a cut-off tail, damaged places, repaired pictures, and
// a header count that disagrees with the index.
std::string DamageMessage(const capture::RecordIndex& index) {
    std::string message;
    const auto add = [&](const std::string& line) {
        message += (message.empty() ? "" : "\n") + line;
    };
    if (index.cutTailBytes > 0) {
        add(Text(msg::kPlayerCutOff,
                 {Thousands(index.cutTailBytes), Thousands(index.frames.size())}));
    }
    if (!index.damaged.empty()) {
        add(Text(
            index.damaged.size() == 1 ? msg::kPlayerDamagedOnePlace : msg::kPlayerDamagedPlaces,
            {Thousands(index.DamagedBytes()), Thousands(index.damaged.size())}));
    }
    if (!index.repaired.empty()) {
        add(Thousands(index.repaired.size()) +
            (index.repaired.size() == 1 ? " picture has" : " pictures have") +
            " a damaged frame record; rebuilt from its copy, they play.");
    }
    // The header mismatch is reported only when no cut tail or damage already accounts for it.
    if (!index.HeaderAgrees() && index.cutTailBytes == 0 && index.damaged.empty()) {
        add(Text(msg::kPlayerNotClosed,
                 {Thousands(index.header.frameCount), Thousands(index.frames.size())}));
    }
    return message;
}

ShownShape ShapeOf(int width, int height) {
    // The viewer's rule names the fields; any other size is shown as it is.
    if (const auto plan = video::PlanDraw(width, height);
        plan && plan->doubleLines && plan->height == 2 * height) {
        return {plan->width, plan->height, true};
    }
    return {width, height, false};
}

PlayerSession::PlayerSession() : doubled_(new std::uint8_t[kDoubledSize]) {}

namespace {

std::string IndexErrorText(const capture::IndexResult& result) {
    switch (result.error) {
        case capture::IndexError::kCannotOpen:
            return Text(msg::kPlayerCannotRead, {std::strerror(result.sysError)});
        case capture::IndexError::kNotRecordFile:
            return Text(msg::kPlayerNotRecordFile);
        case capture::IndexError::kNone:
            break;
    }
    return capture::DescribeIndexError(result);
}

OpenReport Refusal(const capture::IndexResult& result) {
    if (!result.ok()) {
        return {false, Text(msg::kPlayerCannotPlay, {IndexErrorText(result)})};
    }
    const std::uint64_t rest = result.index.fileSize > capture::kRecordHeaderSize
                                   ? result.index.fileSize - capture::kRecordHeaderSize
                                   : 0;
    return {false,
            Text(msg::kPlayerNoCompletePicture) +
                (rest > 0 ? Text(msg::kPlayerUnreadableRest, {Thousands(rest)}) : std::string())};
}

}  // namespace

OpenReport PlayerSession::Open(const std::string& path) {
    const OpenReport first = BeginOpen(path);
    // When BeginOpen already found the whole file indexed, nothing is left to do.
    if (!first.opened || indexed_) {
        return first;
    }
    // Runs the job at once on this thread; a default stop_token can never be stopped.
    return FinishOpen(IndexJob()({}));
}

OpenReport PlayerSession::BeginOpen(const std::string& path) {
    capture::RecordFile candidate;
    const capture::IndexResult result = candidate.OpenFirst(path);
    return Adopt(std::move(candidate), result);
}

OpenReport PlayerSession::Adopt(capture::RecordFile candidate, const capture::IndexResult& result) {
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

std::function<capture::IndexResult(std::stop_token)> PlayerSession::IndexJob(
    IndexFunction index) const {
    // The job gets its own duplicate of the descriptor, so it does not depend on file_. The
    // shared_ptr lets the closure be copied, as std::function requires.
    auto fd = std::make_shared<capture::FileDescriptor>(file_.Duplicate());
    if (!index) {
        index = [](int descriptor, std::stop_token stop) {
            return capture::IndexRecordFd(descriptor, {}, std::move(stop));
        };
    }
    return [fd, index = std::move(index)](std::stop_token stop) {
        // If duplication failed, the job reports kCannotOpen instead of indexing.
        if (!fd->valid()) {
            capture::IndexResult failed;
            failed.error = capture::IndexError::kCannotOpen;
            return failed;
        }
        return index(fd->get(), std::move(stop));
    };
}

OpenReport PlayerSession::FinishOpen(const capture::IndexResult& result) {
    if (!result.ok() || result.index.frames.empty()) {
        return Refusal(result);  // the first picture stays
    }
    // The frame is taken before LoadTimeline, because Playback::Load goes back to the first
    // picture.
    const std::size_t frame = playback_.Frame();
    file_.AdoptIndex(result.index);
    indexed_ = true;
    LoadTimeline();
    // Frames are non-empty here, so FrameCount() - 1 cannot wrap. A picture beyond the new index
    // is clamped to the last one.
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
    // SIZE_MAX matches no frame, so the next Current decodes again.
    shownFrame_ = SIZE_MAX;
}

bool PlayerSession::ReadCurrent() {
    return file_.ReadPicture(playback_.Frame(), jpeg_) && picture_.Decode(jpeg_);
}

const ShownPicture* PlayerSession::Current() {
    if (!open_) {
        return nullptr;
    }
    // A frame that failed to read or decode is cached as failed too, and it is not retried until
    // the frame changes.
    if (shownFrame_ == playback_.Frame()) {
        return shownValid_ ? &shown_ : nullptr;
    }
    shownFrame_ = playback_.Frame();
    shownValid_ = false;
    if (!ReadCurrent()) {
        return nullptr;
    }
    shown_ = {picture_.Pixels(), picture_.Width(), picture_.Height(), picture_.Width() * 3};
    const ShownShape shape = ShapeOf(picture_.Width(), picture_.Height());
    if (shape.doubled) {
        const std::size_t needed = static_cast<std::size_t>(shape.width) * shape.height * 3;
        // If the buffer is too small or DoubleLinesSimd does not return 1, the undoubled picture
        // set just above stays on show.
        if (needed <= kDoubledSize &&
            video::DoubleLinesSimd(picture_.Pixels(), doubled_.get(), picture_.Width(),
                                   picture_.Height(), shape.width, shape.height) == 1) {
            shown_ = {doubled_.get(), shape.width, shape.height, shape.width * 3};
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
    // No resolution code: the saved size follows the picture, whatever its
    // record's code says.
    const capture::SnapshotInput in{jpeg_, &picture_, 0, buffer.data(), buffer.size(), true};
    // picture_ now holds this decode, not necessarily the cached one, so Current must decode
    // again.
    shownFrame_ = SIZE_MAX;  // the decoder was used again
    return capture::SaveSnapshot(in, path) == capture::SnapshotResult::kSaved;
}

}  // namespace travik::player
