// The tool tip of the bars that pick a frame by its x position (the timeline
// and the export range): the label of the frame under the pointer, both while
// the pointer moves and when Qt asks for a tool tip.
#pragma once

#include <QPoint>
#include <QString>
#include <cstddef>
#include <functional>

class QEvent;
class QWidget;

namespace travik::player {

using FrameLabel = std::function<QString(std::size_t frame)>;
using FrameAtX = std::function<std::size_t(int x)>;

// Shows label(frameAt(x)) as `bar`'s tool tip at `globalPos`; nothing without
// a label or without frames.
void ShowFrameTip(QWidget* bar, QPoint globalPos, int x, const FrameLabel& label, bool haveFrames,
                  const FrameAtX& frameAt);

// For the bar's event(): answers a tool-tip request with the frame under the
// pointer. True when `event` was one (it is taken, with or without a tip).
bool AnswerFrameTipRequest(QWidget* bar, QEvent* event, const FrameLabel& label, bool haveFrames,
                           const FrameAtX& frameAt);

}  // namespace travik::player
