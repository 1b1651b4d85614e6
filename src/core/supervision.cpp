/*
 * Supervises the image pipeline and the account's life time. Process_Control_Thread waits on the
 * reset event that RequestPipelineReset sets. It then ends and stops the workers, closes and
 * re-creates their events and semaphores, restarts the threads and answers through the feedback
 * event. Life_Time_Thread counts seconds after the timer event and ends the program when the life
 * time is used up. The reset, notify and feedback events are not rebuilt, because they carry these
 * hand-shakes.
 */
#include "core/supervision.h"

#include "core/app_kernel_object.h"
#include "core/exit.h"
#include "core/ports.h"
#include "platform/sync.h"
#include "platform/trace.h"

namespace travik {
namespace {

using platform::CloseAndClear;
using platform::StopThread;

bool Restart(std::atomic<Handle>& field, const platform::ThreadBody& body, std::size_t stack,
             const char* name) {
    // An empty body counts as success and leaves the handle as the stop left it, so a partial
    // pipeline can still be rebuilt.
    if (!body) {
        return true;  // a pipeline without that stage (tests)
    }
    return platform::CreateThreadInto(field, body, stack, name);
}

}  // namespace

std::uint32_t Process_Control_Thread(const ThreadBodies& bodies) {
    AppKernelObject& k = *g_lpAppKernelObject;
    for (;;) {
        // Zero means the event was signalled.
        if (platform::WaitOne(k.h_ResetGetJPEGImageEvent, platform::kInfinite) != 0) {
            // A failed wait (the event is gone): look again a little later.
            platform::Sleep(10);
            continue;
        }
        TRACE("Process_Control_Thread : pipeline reset\n");
        // The end and stop events are set first so each worker can leave its loop by itself before
        // the bounded stops below.
        platform::SetEvent(k.h_EndofShowImageEvent);
        platform::SetEvent(k.h_EndofGetJpegImageEvent);
        platform::SetEvent(k.h_LifeTimeEndEvent);
        platform::SetEvent(k.h_StopAlarmRecordEvent);

        // Stopped from the display end back to the receiver and the connection thread; show and
        // compose get the longest waits.
        StopThread(k.h_AlarmRecordThread, 50);
        StopThread(k.h_ShowImageDataThread, 500);
        StopThread(k.h_ComposeImageDataThread, 500);
        platform::Sleep(50);
        StopThread(k.h_GetJpegImageThread, 30);
        StopThread(k.h_ConnectionThread, 30);

        for (auto* field :
             {&k.h_StartToGetJpegImageEvent, &k.h_EndofGetJpegImageEvent,
              &k.h_StartToShowImageEvent, &k.h_EndofShowImageEvent, &k.h_FinishShowImageJobEvent,
              &k.h_TimerEvent, &k.h_LifeTimeEndEvent, &k.h_StopAlarmRecordEvent,
              &k.h_ImageSocketBufferSemaphore, &k.h_SocketBufferFilledSemaphore,
              &k.h_JPEGImageBufferSemaphore, &k.h_JPEGImageBufferRelSemaphore,
              &k.h_ShowImageDoneSemaphore, &k.h_ShowImageAckSemaphore}) {
            CloseAndClear(*field);
        }
        if (RecordingPort* recording = k.lpRecording.load()) {
            recording->DeleteAlarmWriter();
        }

        for (auto* field :
             {&k.h_StartToGetJpegImageEvent, &k.h_EndofGetJpegImageEvent,
              &k.h_StartToShowImageEvent, &k.h_EndofShowImageEvent, &k.h_FinishShowImageJobEvent,
              &k.h_TimerEvent, &k.h_LifeTimeEndEvent, &k.h_StopAlarmRecordEvent}) {
            // Any failure ends the supervisor with the pipeline partly built, and later reset
            // requests then end by their time-out.
            if (!platform::CreateEventInto(*field)) {
                TRACE("Process_Control_Thread : an event can't be created\n");
                return 0;
            }
        }
        // The same semaphores as at start-up, ring indexes included: one socket
        // slot fewer than the ring holds is free, so that the slot the
        // assembler keeps for the start of the next record is never written.
        if (!CreatePipelineSemaphores()) {
            // This also sets the ring indexes back to 0, so the new threads start on an empty
            // ring.
            return 0;
        }
        if (!Restart(k.h_GetJpegImageThread, bodies.getImageData, kStackGetImageData,
                     "GetImageData") ||
            !Restart(k.h_ComposeImageDataThread, bodies.composeImageData, kStackComposeImageData,
                     "ComposeImage") ||
            !Restart(k.h_ShowImageDataThread, bodies.showImageData, kStackShowImageData,
                     "ShowImageData") ||
            !Restart(k.h_AlarmRecordThread, bodies.alarmRecord, kStackAlarmRecord, "AlarmRecord") ||
            !Restart(k.h_ConnectionThread, bodies.lifeTime, kStackLifeTime, "LifeTime")) {
            return 0;
        }
        // Cleared before the answer, so a stop request from before the reset is not seen by the
        // new receiver.
        platform::ResetEvent(k.h_NotifyGetJPEGImageThreadResetEvent);
        platform::SetEvent(k.h_FeedBackForResetEvent);
    }
}

std::uint32_t Life_Time_Thread() {
    AppKernelObject& k = *g_lpAppKernelObject;
    // Cleared first, so a restarted thread counts from zero.
    k.dw_LifeTimeElapsed = 0;
    if (platform::WaitOne(k.h_TimerEvent, platform::kInfinite) != 0) {
        return 0;
    }
    platform::Sleep(kLifeTimeGraceMs);
    if (k.dw_LifeTimeSeconds == kUnlimitedLifeTime) {
        return 0;
    }
    // Starts at 10 to count the ten seconds of grace already slept.
    k.dw_LifeTimeElapsed = 10;
    for (;;) {
        // The end event, set on each pipeline reset, ends the count without shutting the program
        // down.
        if (platform::WaitOne(k.h_LifeTimeEndEvent, 1000) == 0) {
            return 0;
        }
        const std::uint32_t elapsed = ++k.dw_LifeTimeElapsed;
        // Ends only when both limits are met: a 20 s life time still runs to 30, after 20 ticks
        // from 10; a 60 s one after 50 ticks.
        if (elapsed >= k.dw_LifeTimeSeconds && elapsed >= kLifeTimeMinimumSeconds) {
            break;
        }
    }
    platform::SetEvent(k.h_NotifyGetJPEGImageThreadResetEvent);
    // The program ends whether or not the receiver answers within 15 s.
    platform::WaitOne(k.h_FeedBackForNotifyResetEvent, 15000);
    if (WindowPort* window = k.lpMainWindow.load()) {
        window->SetStatusText("");
        window->SetStatusText("Life time is Up.Application shutdown later");
    }
    platform::Sleep(5000);
    platform::Sleep(1000);
    ExitProgram(0);
    return 0;
}

bool RequestPipelineReset(std::uint32_t milliseconds) {
    AppKernelObject& k = *g_lpAppKernelObject;
    platform::SetEvent(k.h_ResetGetJPEGImageEvent);
    // False when the rebuild takes longer than milliseconds, even though it may still finish
    // later.
    return platform::WaitOne(k.h_FeedBackForResetEvent, milliseconds) == 0;
}

}  // namespace travik
