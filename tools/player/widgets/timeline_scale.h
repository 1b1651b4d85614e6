// Where a picture lies on a horizontal track laid out by play time, and
// which picture lies under a position: shared by the player's timeline and
// the export dialog's range bar.
#pragma once

#include <QRect>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace travik::player {

class TimelineScale {
  public:
    void SetTimes(std::vector<std::int64_t> playMs) { playMs_ = std::move(playMs); }
    const std::vector<std::int64_t>& times() const { return playMs_; }
    bool empty() const { return playMs_.empty(); }
    std::size_t size() const { return playMs_.size(); }

    int XOf(std::size_t frame, const QRect& track) const {
        if (playMs_.empty() || playMs_.back() <= 0) {
            return track.left();
        }
        const double f = static_cast<double>(playMs_[std::min(frame, playMs_.size() - 1)]) /
                         static_cast<double>(playMs_.back());
        return track.left() + static_cast<int>(f * track.width());
    }

    // The picture whose play time is nearest to `x`.
    std::size_t FrameAt(int x, const QRect& track) const {
        if (playMs_.empty()) {
            return 0;
        }
        const double f = std::clamp(
            (x - track.left()) / static_cast<double>(std::max(1, track.width())), 0.0, 1.0);
        const auto ms = static_cast<std::int64_t>(f * static_cast<double>(playMs_.back()));
        auto it = std::lower_bound(playMs_.begin(), playMs_.end(), ms);
        if (it == playMs_.end()) {
            return playMs_.size() - 1;
        }
        if (it != playMs_.begin() && ms - *(it - 1) < *it - ms) {
            --it;
        }
        return static_cast<std::size_t>(it - playMs_.begin());
    }

  private:
    std::vector<std::int64_t> playMs_;
};

}  // namespace travik::player
