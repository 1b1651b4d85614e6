// The export dialog's choice of pictures: the open file's timeline, laid
// out by play time with its pauses marked, and two handles for the first
// and the last picture to export. The picture on show in the player is
// marked. A handle is dragged with the mouse, or moved a picture at a time
// with the arrow keys (Tab or a click picks the handle).
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "timeline_scale.h"

namespace travik::player {

class RangeBar : public QWidget {
    Q_OBJECT
  public:
    explicit RangeBar(QWidget* parent = nullptr);

    void SetFrames(std::vector<std::int64_t> playMs, std::vector<std::size_t> gapsAfter,
                   std::function<QString(std::size_t)> label);
    // Ordered and clamped to the file.
    void SetRange(std::size_t first, std::size_t last);
    void SetMarker(std::size_t frame);
    // The last handle can't be moved (the export runs on into the next files).
    void SetLastLocked(bool locked);
    std::size_t first() const { return first_; }
    std::size_t last() const { return last_; }
    std::size_t FrameAtX(int x) const { return scale_.FrameAt(x, Track()); }
    int XOfFrame(std::size_t frame) const { return scale_.XOf(frame, Track()); }

  signals:
    void rangeChanged(std::size_t first, std::size_t last);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    QSize sizeHint() const override { return {560, 46}; }
    QSize minimumSizeHint() const override { return {200, 46}; }

  private:
    enum class Handle { kFirst, kLast };
    QRect Track() const;
    void MoveHandle(Handle handle, std::size_t frame);

    TimelineScale scale_;
    std::vector<std::size_t> gaps_;
    std::function<QString(std::size_t)> label_;
    std::size_t first_ = 0;
    std::size_t last_ = 0;
    std::size_t marker_ = SIZE_MAX;
    Handle active_ = Handle::kFirst;
    bool dragging_ = false;
    bool lastLocked_ = false;
};

}  // namespace travik::player
