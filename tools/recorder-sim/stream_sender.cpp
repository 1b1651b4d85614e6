/*
 * Runs one picture stream from ServeStream until it ends. Each turn, StreamLoop reads the current
 * controls from DeviceState, waits out the frame period, builds a picture request from the
 * session's channel, quality and resolution, and gets the JPEG from FrameSource. It then sends
 * optional garbage, a frame header and the picture, counts the frame and checks the drop fault.
 * Send either gathers the three parts into one write or cuts them into random pieces or dribbled
 * ones.
 */
#include "stream_sender.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "frame_header.h"
#include "frame_source.h"

namespace travik::sim {

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;

// Junk for between records. It holds runs of up to three '*' (to tease the
// client's resynchronisation) but never four, and never FF D8, so that it
// can never pass for the start of a record.
void MakeGarbage(std::mt19937& random, std::size_t size, std::vector<std::uint8_t>& out) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> starRun(0, 7);
    out.clear();
    int stars = 0;
    while (out.size() < size) {
        auto b = static_cast<std::uint8_t>(byte(random));
        if (starRun(random) == 0) {
            b = '*';
        }
        // Each byte has a one-in-eight chance of being forced to '*'. A fourth star in a row
        // becomes '#', so four stars come out as '***#' and the count starts over.
        if (b == '*' && stars == 3) {
            b = '#';
        }
        // Only the second byte of a pair changes, so FF alone still occurs.
        if (b == 0xD8 && !out.empty() && out.back() == 0xFF) {
            b = 0xD7;
        }
        stars = b == '*' ? stars + 1 : 0;
        out.push_back(b);
    }
}

class StreamLoop {
  public:
    // Seeded per stream, so garbage and piece sizes differ between streams.
    StreamLoop(ServerContext& context, int fd, const std::shared_ptr<Session>& session,
               const StopSignal& stop)
        : c_(context),
          fd_(fd),
          session_(session),
          stop_(stop),
          source_(context.options.cycleLength, context.pictures, context.log),
          random_(std::random_device{}()) {}

    // Why the stream ended.
    std::string Run();

  private:
    IoStatus Send(const StreamControls& controls, ConstBytes header, ConstBytes jpeg);

    ServerContext& c_;
    const int fd_;
    const std::shared_ptr<Session>& session_;
    const StopSignal& stop_;
    FrameSource source_;
    std::mt19937 random_;
    std::vector<std::uint8_t> garbage_;
    std::vector<std::uint8_t> joined_;
};

std::string StreamLoop::Run() {
    using Clock = SteadyClock;
    std::uint32_t frame = 0;
    // A new drop epoch restarts the count at the current frame. For example, with dropAfter 10 and
    // a new epoch seen at frame 40, the stream may end after frame 50.
    std::uint64_t dropEpoch = c_.state.Controls().dropEpoch;
    std::uint32_t dropCountFrom = 0;
    auto due = Clock::now();
    for (;;) {
        if (stop_.IsSignalled()) {
            return "recorder stopped";
        }
        const StreamControls controls = c_.state.Controls();
        if (controls.dropEpoch != dropEpoch) {
            dropEpoch = controls.dropEpoch;
            dropCountFrom = frame;
        }
        if (controls.stalled) {
            // Rechecks the stall every 20 ms while watching for the peer's end, then resets `due`
            // so pacing restarts from now.
            const IoStatus st = IdleWait(fd_, Millis(20), stop_);
            if (st != IoStatus::kOk) {
                return IoStatusText(st);
            }
            due = Clock::now();
            continue;
        }
        if (controls.framesPerSecond > 0) {
            const auto now = Clock::now();
            if (due > now) {
                // duration_cast truncates, so 999 µs are added to round up: 12.4 ms left becomes a
                // 13 ms wait.
                const IoStatus st =
                    IdleWait(fd_, duration_cast<Millis>(due - now + microseconds(999)), stop_);
                if (st != IoStatus::kOk) {
                    return IoStatusText(st);
                }
            }
            // At 25 fps a period is 40,000 µs. After a one-second block, `due` is raised to now
            // minus one period, so the next frame goes at once and later ones keep the 40 ms
            // spacing.
            const auto period = microseconds(1'000'000 / controls.framesPerSecond);
            // After a long pause the stream goes on at its rate, not in a burst.
            due = std::max(due + period, Clock::now() - period);
        }

        ++frame;
        const std::uint8_t channel = session_->channel;
        const std::uint8_t quality = session_->quality;
        // A forced size applies to every stream. Otherwise the session's resolution is mapped to a
        // size, with 320x240 when that gives none.
        const PictureSize size = controls.forcedSize.value_or(
            SizeForResolution(c_.options, session_->resolution).value_or(PictureSize{320, 240}));
        PictureRequest request;
        request.size = size;
        // The clamp to 1..3 keeps the index in range, so with the defaults a quality of 0 uses 85
        // and 9 uses 35.
        request.jpegQuality = c_.options.jpegQuality[std::clamp<int>(quality, 1, 3) - 1];
        request.channel = channel;
        request.adjust = controls.adjust;
        request.frameNumber = frame;
        request.alarm = controls.alarm;
        request.retr = controls.retr;
        request.keyText = controls.lastKey;
        request.caption = std::to_string(size.width) + "X" + std::to_string(size.height) + " Q" +
                          std::to_string(quality);
        const ConstBytes jpeg = source_.Picture(request);
        if (jpeg.empty()) {
            return "no picture";
        }
        FrameHeaderFields fields;
        fields.jpegLength = static_cast<std::uint16_t>(jpeg.size());
        fields.height = size.height;
        fields.width = size.width;
        fields.statusText = FrameStatusText(frame, channel);
        fields.flags = static_cast<std::uint8_t>((controls.retr ? kFlagRetr : 0) |
                                                 (controls.alarm ? kFlagAlarm : 0));
        fields.alarmDetail = controls.alarm ? controls.alarmDetail : 0;
        fields.channel = channel;
        fields.qualityLetter = QualityLetter(quality);
        const FrameHeader header = BuildFrameHeader(fields);

        const IoStatus st = Send(controls, header, jpeg);
        if (st != IoStatus::kOk) {
            return IoStatusText(st);
        }
        c_.framesSent.fetch_add(1, std::memory_order_relaxed);

        // The stream ends only if state.ClaimDrop accepts this epoch; otherwise it goes on.
        if (controls.dropAfter > 0 && frame - dropCountFrom >= controls.dropAfter &&
            c_.state.ClaimDrop(controls.dropEpoch)) {
            return "dropped after " + std::to_string(frame - dropCountFrom) + " frames";
        }
    }
}

IoStatus StreamLoop::Send(const StreamControls& controls, ConstBytes header, ConstBytes jpeg) {
    const Millis timeout = c_.options.streamWriteTimeout;
    if (controls.garbage > 0) {
        MakeGarbage(random_, controls.garbage, garbage_);
    } else {
        garbage_.clear();
    }
    // Without a split or dribble, garbage, header and picture leave in one gathered WriteAll.
    if (controls.split.minBytes == 0 && controls.dribble.bytesPerWrite == 0) {
        const std::array<ConstBytes, 3> parts{ConstBytes(garbage_), header, jpeg};
        return WriteAll(fd_, parts, timeout, stop_);
    }
    // The parts are joined into one buffer so that piece boundaries can fall anywhere, inside the
    // header too.
    joined_.assign(garbage_.begin(), garbage_.end());
    joined_.insert(joined_.end(), header.begin(), header.end());
    joined_.insert(joined_.end(), jpeg.begin(), jpeg.end());
    // With split {100, 50}, the range becomes 100..100, so every piece is 100 bytes.
    std::uniform_int_distribution<std::size_t> pieceSize(
        std::max<std::size_t>(controls.split.minBytes, 1),
        std::max(controls.split.maxBytes, controls.split.minBytes));
    std::size_t offset = 0;
    while (offset < joined_.size()) {
        // A dribble size, when set, overrides the split sizes.
        const std::size_t want = controls.dribble.bytesPerWrite > 0 ? controls.dribble.bytesPerWrite
                                                                    : pieceSize(random_);
        const std::size_t n = std::min(want, joined_.size() - offset);
        const IoStatus st = WriteAll(fd_, ConstBytes(joined_).subspan(offset, n), timeout, stop_);
        if (st != IoStatus::kOk) {
            return st;
        }
        offset += n;
        // The pause comes only between pieces, not after the last one.
        if (controls.dribble.bytesPerWrite > 0 && offset < joined_.size()) {
            const IoStatus wait = IdleWait(fd_, controls.dribble.interval, stop_);
            if (wait != IoStatus::kOk) {
                return wait;
            }
        }
    }
    return IoStatus::kOk;
}

}  // namespace

void ServeStream(ServerContext& context, int fd, const std::shared_ptr<Session>& session,
                 const StopSignal& stop) {
    // StreamOpened and StreamClosed bracket Run however the stream ends, and the reason is then
    // logged.
    context.state.StreamOpened(session);
    const std::string why = StreamLoop(context, fd, session, stop).Run();
    context.state.StreamClosed(session);
    context.log.Info("stream of " + session->name + " ended: " + why);
}

}  // namespace travik::sim
