// The timeline of the open file: pictures laid out by their play times,
// pauses in the recording marked, the date and time under the cursor in a
// tool tip, and seeking by a click or a drag. While the user drags, the
// position set by playback is ignored and seeks go out at most every 150 ms,
// and once more on release.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace travik::player {

class TimelineBar : public QWidget {
    Q_OBJECT
  public:
    explicit TimelineBar(QWidget* parent = nullptr);

    // Play time of every picture, and the text shown for a picture.
    void SetFrames(std::vector<std::int64_t> playMs, std::vector<std::size_t> gapsAfter,
                   std::function<QString(std::size_t)> label);
    // The picture on show; ignored while dragging.
    void SetPosition(std::size_t frame);
    std::size_t position() const { return position_; }
    bool dragging() const { return dragging_; }

    static constexpr int kSeekIntervalMs = 150;

    // The picture at a horizontal position of the widget.
    std::size_t FrameAtX(int x) const;

  signals:
    void seekRequested(std::size_t frame);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    QSize sizeHint() const override { return {600, 34}; }

  private:
    QRect Track() const;
    int XOfFrame(std::size_t frame) const;
    void DragTo(int x, bool force);

    std::vector<std::int64_t> playMs_;
    std::vector<std::size_t> gaps_;
    std::function<QString(std::size_t)> label_;
    std::size_t position_ = 0;
    bool dragging_ = false;
    QElapsedTimer lastSeek_;
    QTimer pendingSeek_;  // the last throttled drag position, sent when its time comes
    std::size_t lastSent_ = SIZE_MAX;
};

}  // namespace travik::player
