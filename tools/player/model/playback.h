// Playback of one record file by the pictures' own times: a play-time axis
// built from the tick counts of the frame records (pauses in the recording
// shortened to a second, pictures of one tick spread over the time to the
// next, so that each is shown), and the clock that says which picture is due at a
// given moment at a given signed rate (negative: backwards). Plain C++, no
// widgets; the window only asks it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace travik::player {

class PlayTimeline {
  public:
    // A pause in the recording plays as this long.
    static constexpr std::int64_t kMaxStepMs = 1000;
    // Between pictures whose tick counts go backwards (a file continued
    // after the recorder's clock restarted).
    static constexpr std::int64_t kUnknownStepMs = 40;

    PlayTimeline() = default;
    explicit PlayTimeline(const std::vector<std::uint32_t>& ticksMs);

    std::size_t size() const { return playMs_.size(); }
    // Play time of picture `i` from the first picture.
    std::int64_t At(std::size_t i) const { return playMs_[i]; }
    std::int64_t Total() const { return playMs_.empty() ? 0 : playMs_.back(); }
    // The last picture at or before `ms` (forwards), or the first at or
    // after it (backwards); clamped to the file.
    std::size_t FrameAt(std::int64_t ms, bool backwards) const;

  private:
    std::vector<std::int64_t> playMs_;
};

// Speeds offered, as multiples of the recorded pace.
inline constexpr std::array<double, 8> kSpeeds = {0.125, 0.25, 0.5, 1, 2, 4, 8, 16};
inline constexpr int kNormalSpeed = 3;

class Playback {
  public:
    // Paused at the first picture, normal speed, forwards.
    void Load(PlayTimeline timeline);

    std::size_t Frame() const { return frame_; }
    std::size_t FrameCount() const { return timeline_.size(); }
    const PlayTimeline& timeline() const { return timeline_; }
    bool Playing() const { return playing_; }
    bool Backwards() const { return backwards_; }
    int SpeedIndex() const { return speed_; }
    // Signed rate: negative plays backwards.
    double Rate() const { return (backwards_ ? -1.0 : 1.0) * kSpeeds[speed_]; }

    // `now` is a monotonic clock in milliseconds.
    // Play goes on from where Pause held, inside the picture on show.
    void Play(std::int64_t now);
    void Pause(std::int64_t now);
    void SetSpeed(int index, std::int64_t now);
    void SetBackwards(bool backwards, std::int64_t now);
    // One picture forwards (+1) or backwards (-1); pauses.
    void Step(int direction);
    void Seek(std::size_t frame, std::int64_t now);

    // The picture due at `now`; playing stops at either end of the file.
    std::size_t Update(std::int64_t now);
    // Milliseconds until the next picture is due; nothing while paused.
    std::optional<std::int64_t> NextDueIn(std::int64_t now) const;

  private:
    double PositionAt(std::int64_t now) const;
    void Anchor(std::int64_t now);

    PlayTimeline timeline_;
    std::size_t frame_ = 0;
    bool playing_ = false;
    bool backwards_ = false;
    int speed_ = kNormalSpeed;
    double anchorPlayMs_ = 0;  // play position at anchorWall_
    std::int64_t anchorWall_ = 0;
};

}  // namespace travik::player
