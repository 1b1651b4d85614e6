#include "playback.h"

#include <algorithm>
#include <cmath>

namespace travik::player {

PlayTimeline::PlayTimeline(const std::vector<std::uint32_t>& ticks) {
    playMs_.reserve(ticks.size());
    std::int64_t at = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (i > 0) {
            // Tick counts wrap after 49.7 days: the step is taken modulo 2^32.
            const std::int64_t step = static_cast<std::int32_t>(ticks[i] - ticks[i - 1]);
            at += step < 0 ? kUnknownStepMs : std::min(step, kMaxStepMs);
        }
        playMs_.push_back(at);
    }
    // Pictures stamped with the same tick (the recorder's clock is coarser
    // than its picture rate) share the time up to the next picture, so that
    // each of them is on show for a while rather than only the last.
    for (std::size_t first = 0; first < playMs_.size();) {
        std::size_t end = first + 1;
        while (end < playMs_.size() && playMs_[end] == playMs_[first]) {
            ++end;
        }
        const std::size_t run = end - first;
        if (run > 1) {
            // Evenly up to the next picture, no slower than a picture rate
            // that is surely not too fast.
            const std::int64_t step =
                end < playMs_.size()
                    ? std::min((playMs_[end] - playMs_[first]) / static_cast<std::int64_t>(run),
                               kUnknownStepMs)
                    : kUnknownStepMs;
            for (std::size_t k = 1; k < run; ++k) {
                playMs_[first + k] = playMs_[first] + step * static_cast<std::int64_t>(k);
            }
        }
        first = end;
    }
    // Fewer milliseconds than pictures in a run: one each, and what follows
    // moves on by as much.
    std::int64_t carry = 0;
    for (std::size_t k = 1; k < playMs_.size(); ++k) {
        playMs_[k] += carry;
        if (playMs_[k] <= playMs_[k - 1]) {
            carry += playMs_[k - 1] + 1 - playMs_[k];
            playMs_[k] = playMs_[k - 1] + 1;
        }
    }
}

std::size_t PlayTimeline::FrameAt(std::int64_t ms, bool backwards) const {
    if (playMs_.empty()) {
        return 0;
    }
    if (backwards) {
        const auto it = std::lower_bound(playMs_.begin(), playMs_.end(), ms);
        return it == playMs_.end() ? playMs_.size() - 1
                                   : static_cast<std::size_t>(it - playMs_.begin());
    }
    const auto it = std::upper_bound(playMs_.begin(), playMs_.end(), ms);
    return it == playMs_.begin() ? 0 : static_cast<std::size_t>(it - playMs_.begin()) - 1;
}

void Playback::Load(PlayTimeline timeline) {
    timeline_ = std::move(timeline);
    frame_ = 0;
    playing_ = false;
    backwards_ = false;
    speed_ = kNormalSpeed;
    anchorPlayMs_ = 0;
}

double Playback::PositionAt(std::int64_t now) const {
    if (!playing_) {
        return anchorPlayMs_;
    }
    return anchorPlayMs_ + static_cast<double>(now - anchorWall_) * Rate();
}

void Playback::Anchor(std::int64_t now) {
    anchorPlayMs_ = PositionAt(now);
    anchorWall_ = now;
}

void Playback::Play(std::int64_t now) {
    if (timeline_.size() == 0) {
        return;
    }
    // At the end in the playing direction: from the other end again.
    if (!backwards_ && frame_ + 1 >= timeline_.size()) {
        frame_ = 0;
        anchorPlayMs_ = 0;
    } else if (backwards_ && frame_ == 0) {
        frame_ = timeline_.size() - 1;
        anchorPlayMs_ = static_cast<double>(timeline_.Total());
    }
    // Otherwise on from where the pause held, inside the picture on show.
    anchorWall_ = now;
    playing_ = true;
}

void Playback::Pause(std::int64_t now) {
    if (playing_) {
        Update(now);
        if (playing_) {
            // Held where it is: the picture stays, and the part of its time
            // that has passed is not played again.
            anchorPlayMs_ = PositionAt(now);
            playing_ = false;
        }
    }
}

void Playback::SetSpeed(int index, std::int64_t now) {
    Anchor(now);
    speed_ = std::clamp(index, 0, static_cast<int>(kSpeeds.size()) - 1);
}

void Playback::SetBackwards(bool backwards, std::int64_t now) {
    if (backwards == backwards_) {
        return;
    }
    // Carry on from the picture on show, whatever part of its time has passed.
    Update(now);
    anchorPlayMs_ = timeline_.size() ? static_cast<double>(timeline_.At(frame_)) : 0;
    anchorWall_ = now;
    backwards_ = backwards;
}

void Playback::Step(int direction) {
    playing_ = false;
    if (timeline_.size() == 0) {
        return;
    }
    if (direction > 0 && frame_ + 1 < timeline_.size()) {
        ++frame_;
    } else if (direction < 0 && frame_ > 0) {
        --frame_;
    }
    anchorPlayMs_ = static_cast<double>(timeline_.At(frame_));
}

void Playback::Seek(std::size_t frame, std::int64_t now) {
    if (timeline_.size() == 0) {
        return;
    }
    frame_ = std::min(frame, timeline_.size() - 1);
    anchorPlayMs_ = static_cast<double>(timeline_.At(frame_));
    anchorWall_ = now;
}

std::size_t Playback::Update(std::int64_t now) {
    if (!playing_ || timeline_.size() == 0) {
        return frame_;
    }
    const double position = PositionAt(now);
    if (!backwards_ && position >= static_cast<double>(timeline_.Total())) {
        frame_ = timeline_.size() - 1;
        playing_ = false;
        anchorPlayMs_ = static_cast<double>(timeline_.Total());
    } else if (backwards_ && position <= 0) {
        frame_ = 0;
        playing_ = false;
        anchorPlayMs_ = 0;
    } else {
        const auto ms =
            static_cast<std::int64_t>(backwards_ ? std::ceil(position) : std::floor(position));
        frame_ = timeline_.FrameAt(ms, backwards_);
    }
    return frame_;
}

std::optional<std::int64_t> Playback::NextDueIn(std::int64_t now) const {
    if (!playing_ || timeline_.size() == 0) {
        return std::nullopt;
    }
    const double position = PositionAt(now);
    double target = 0;
    if (!backwards_) {
        target = frame_ + 1 < timeline_.size() ? static_cast<double>(timeline_.At(frame_ + 1))
                                               : static_cast<double>(timeline_.Total());
        target -= position;
    } else {
        target = frame_ > 0 ? static_cast<double>(timeline_.At(frame_ - 1)) : 0.0;
        target = position - target;
    }
    return std::max<std::int64_t>(0,
                                  static_cast<std::int64_t>(std::ceil(target / kSpeeds[speed_])));
}

}  // namespace travik::player
