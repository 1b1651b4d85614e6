// What the frame assembler makes of the status bytes of every frame header:
// the alarm state of the shared record, the alarm, R.E.T.R. and trigger-time
// messages to the window, and the channel, quality and picture-size changes.
// Runs on the assembler's thread; the window is only posted to.
#pragma once

#include <cstdint>
#include <functional>

#include "video/frame_record.h"

namespace travik::video {

// The assembler's own state that the evaluation reads and updates.
struct FrameStatusState {
    std::uint32_t frameCounter = 0;    // frames published so far
    std::uint32_t soundStopDelay = 0;  // alarm-free frames left before the sound stops
    bool dropPicture = false;          // the frame must not be shown
};

using LocalTimeSource = std::function<LocalTimeFields()>;

// The system's local time.
LocalTimeFields SystemLocalTime();

// The device value that selects the alarm branch: 15 on the selected channel.
inline constexpr std::uint8_t kAlarmChannelDevice = 15;

// Once per frame, when its header has been found. Works on g_lpAppKernelObject
// and posts to its main window (nothing is posted while there is none).
void EvaluateFrameStatus(const FrameHeader& header, FrameStatusState& state,
                         const LocalTimeSource& localTime);

}  // namespace travik::video
