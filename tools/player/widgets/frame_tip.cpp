/*
 * Shared tool-tip helpers for frame-picking bars: the caller's frameAt maps an x position to a
 * frame, and Qt's tool-tip events are routed to the same display.
 */
#include "frame_tip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace travik::player {

void ShowFrameTip(QWidget* bar, QPoint globalPos, int x, const FrameLabel& label, bool haveFrames,
                  const FrameAtX& frameAt) {
    if (label && haveFrames) {
        QToolTip::showText(globalPos, label(frameAt(x)), bar);
    }
}

bool AnswerFrameTipRequest(QWidget* bar, QEvent* event, const FrameLabel& label, bool haveFrames,
                           const FrameAtX& frameAt) {
    if (event->type() != QEvent::ToolTip) {
        return false;
    }
    // The cast is valid only because the type was checked just above; true is returned even when
    // no tip shows.
    const auto* help = static_cast<QHelpEvent*>(event);
    ShowFrameTip(bar, help->globalPos(), help->pos().x(), label, haveFrames, frameAt);
    return true;
}

}  // namespace travik::player
