// The last stage of the live image pipeline: Show_Image_Data_Thread hands
// each assembled picture to the alarm recorder and then to the window's
// message thread, whose presenter decodes it, prepares it for the widget and
// updates the frame and data rates; and the message thread itself with its
// mailbox codes.
#pragma once

#include <cstdint>
#include <functional>

#include "video/draw.h"
#include "video/picture.h"

namespace travik::video {

// What the capture side adds to a presented frame.
struct CaptureHooks {
    // A pending snapshot of the decoded frame; false ends the presentation of
    // this frame (nothing is drawn).
    std::function<bool(Picture& decoded)> takeSnapshot;
    // The frame appended to a running manual recording; false ends the
    // presentation of this frame.
    std::function<bool()> appendManualRecording;
};

// Sound of the alarm (the capture side fills it).
struct AlarmSoundHooks {
    std::function<bool()> start;  // false: message 4096
    std::function<void()> stop;
};

// The picture rectangle of each window layout (left, top, width, height).
Rect LayoutPictureRect(std::uint16_t windowMode);

class Presenter {
  public:
    explicit Presenter(CaptureHooks capture = {});
    // SQShowImage: called on the message thread for mailbox code 2. Gives
    // the show buffer back (h_JPEGImageBufferSemaphore) on every way out.
    void SQShowImage();
    // Where pictures go (default: the picture rectangle of w_WindowMode).
    void SetTarget(std::function<Rect()> target) { target_ = std::move(target); }
    // Sees every picture taken from the show buffer, before it is drawn: its
    // JPEG bytes and the decoded picture, or nullptr when it did not decode.
    // Called on the message thread; for front ends without a window.
    using Observer = std::function<void(ConstBytes jpeg, const Picture* decoded)>;
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

  private:
    // Doubles, marks and places the decoded picture for the window.
    bool Prepare(HotPoint& hotPoint, PresentedPicture& prepared);
    void UpdateStatistics();

    Picture picture_;
    CaptureHooks capture_;
    std::function<Rect()> target_;
    Observer observer_;
};

std::uint32_t Show_Image_Data_Thread();

// The alarm record thread's side of the picture hand-shake: each offered
// picture is taken and released; ends on h_StopAlarmRecordEvent.
std::uint32_t Alarm_Record_Thread();

// PalladDlgMessageThread: serves the mailbox until the program ends.
std::uint32_t PalladDlgMessageThread(Presenter& presenter, const AlarmSoundHooks& sound);

}  // namespace travik::video
