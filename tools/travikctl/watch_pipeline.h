// The viewer's picture pipeline without a window: the start-up's buffers,
// semaphores, events and mailbox, and its five threads (receiver, frame
// assembler, show thread, alarm-record hand-shake, message thread). Stopping
// ends every thread before the presenter they use goes away.
#pragma once

#include "video/presentation.h"

namespace travik::ctl {

class WatchPipeline {
  public:
    // `presenter` must outlive the pipeline.
    explicit WatchPipeline(video::Presenter& presenter) : presenter_(presenter) {}
    ~WatchPipeline() { Stop(); }
    WatchPipeline(const WatchPipeline&) = delete;
    WatchPipeline& operator=(const WatchPipeline&) = delete;

    // Everything created and the threads started, waiting for the stream's
    // start signal. False when something could not be created.
    bool Start();
    // The stream starts (after the login).
    void StartStream();
    // Stops the threads, newest user of the presenter first. Idempotent.
    void Stop();

  private:
    video::Presenter& presenter_;
    video::AlarmSoundHooks sound_;  // no sound on a command line
    bool started_ = false;
};

}  // namespace travik::ctl
