/*
 * Builds the viewer's picture pipeline on the global record g_lpAppKernelObject: buffers and
 * semaphores, the start-up events, a mailbox semaphore pair, and then five threads. Start must
 * succeed before StartStream sets the event the pipeline waits on once the login is done. Stop
 * sets the end events and stops the threads in a fixed order, with the message thread, which calls
 * the presenter, going first. The created kernel objects are left for the record's own teardown.
 * The started_ flag makes Stop do nothing before Start or after an earlier Stop, and the
 * destructor relies on this.
 */
#include "watch_pipeline.h"

#include "core/app_kernel_object.h"
#include "core/startup.h"
#include "platform/sync.h"
#include "session/relogin.h"
#include "video/assembler.h"
#include "video/receiver.h"

namespace travik::ctl {

bool WatchPipeline::Start() {
    AppKernelObject& k = *g_lpAppKernelObject;
    // The flag is set before anything is created, so after a Start that fails part-way, Stop still
    // runs its teardown for whatever was made.
    started_ = true;
    // Each step below returns at its first failure, and everything made before it stays in place.
    if (!AllocatePipelineBuffers() || !CreatePipelineSemaphores()) {
        return false;
    }
    // The events of start-up steps 14 and 15.
    for (auto* field :
         {&k.h_StartToGetJpegImageEvent, &k.h_EndofGetJpegImageEvent, &k.h_ResetGetJPEGImageEvent,
          &k.h_FeedBackForResetEvent, &k.h_NotifyGetJPEGImageThreadResetEvent,
          &k.h_FeedBackForNotifyResetEvent, &k.h_TimerEvent, &k.h_LifeTimeEndEvent,
          &k.h_StopAlarmRecordEvent, &k.h_StartToShowImageEvent, &k.h_EndofShowImageEvent,
          &k.h_FinishShowImageJobEvent, &k.h_StartLoginAnimationEvent,
          &k.h_EndLoginAnimationEvent}) {
        if (!platform::CreateEventInto(*field)) {
            return false;
        }
    }
    // The trigger semaphore starts at 0 and the feedback semaphore starts at 1, both with a
    // maximum of 1.
    k.h_MessageTriggerSemaphore = platform::CreateSemaphore(0, 1);
    k.h_FeedBackMessageTriggerSemaphore = platform::CreateSemaphore(1, 1);
    if (!k.h_MessageTriggerSemaphore || !k.h_FeedBackMessageTriggerSemaphore) {
        return false;
    }
    // The && chain creates the threads in this order and stops at the first failure, so later
    // threads are never created. The message thread's lambda captures `this` for presenter_ and
    // sound_, so the pipeline must be stopped before it is destroyed, which the destructor does.
    return platform::CreateThreadInto(k.h_GetJpegImageThread, video::Get_Image_Data_Thread,
                                      kStackGetImageData, "GetImageData") &&
           platform::CreateThreadInto(k.h_ComposeImageDataThread, video::Compose_Image_Data_Thread,
                                      kStackComposeImageData, "ComposeImage") &&
           platform::CreateThreadInto(k.h_ShowImageDataThread, video::Show_Image_Data_Thread,
                                      kStackShowImageData, "ShowImageData") &&
           platform::CreateThreadInto(k.h_AlarmRecordThread, video::Alarm_Record_Thread,
                                      kStackAlarmRecord, "AlarmRecord") &&
           platform::CreateThreadInto(
               k.h_MessageHandleThread,
               [this] { return video::PalladDlgMessageThread(presenter_, sound_); },
               kStackMessageHandler, "MessageThread");
}

// Dereferences the global record without a check, so it must only be called after Start.
void WatchPipeline::StartStream() {
    platform::SetEvent(g_lpAppKernelObject->h_StartToGetJpegImageEvent);
}

void WatchPipeline::Stop() {
    // Returns without doing anything when the pipeline was never started, was already stopped, or
    // the record no longer exists.
    if (!started_ || g_lpAppKernelObject == nullptr) {
        return;
    }
    started_ = false;
    // Every thread is stopped also when the command is being unwound.
    platform::StopDeferral orderly;
    AppKernelObject& k = *g_lpAppKernelObject;
    // The threads that can call the presenter go first; a re-login the
    // message thread may have started for a lost stream goes with them.
    platform::StopThread(k.h_MessageHandleThread, 20);
    session::StopReLoginThread(30, true);
    // The end events for the receiver, show and alarm threads are all set before any of those
    // threads is stopped below.
    platform::SetEvent(k.h_EndofGetJpegImageEvent);
    platform::SetEvent(k.h_EndofShowImageEvent);
    platform::SetEvent(k.h_StopAlarmRecordEvent);
    platform::StopThread(k.h_ShowImageDataThread, 30);
    platform::StopThread(k.h_AlarmRecordThread, 10);
    platform::StopThread(k.h_GetJpegImageThread, 100);
    platform::StopThread(k.h_ComposeImageDataThread, 30);
    // Events, semaphores and buffers go with the record (ExitInstance).
}

}  // namespace travik::ctl
