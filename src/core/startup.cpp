#include "core/startup.h"

#include <csignal>
#include <new>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/ports.h"
#include "core/settings.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "resources/string_table.h"

namespace travik {
namespace {

using platform::CloseAndClear;
using platform::CreateEventInto;
using platform::CreateThreadInto;
using platform::StopThread;

std::unique_ptr<std::uint8_t[]> Allocate(std::size_t size) {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]());
}

}  // namespace

bool AllocatePipelineBuffers() {
    AppKernelObject& k = *g_lpAppKernelObject;
    k.lpb_JPEGImageBuffer = Allocate(kJpegImageBufferSize);
    k.lpb_ShowImageBuffer = Allocate(kShowImageBufferSize);
    k.lpb_SocketBufferRing = Allocate(kSocketSlotSize * kSocketSlotCount);
    k.lpb_BitmapBuffer = Allocate(kBitmapBufferSize);
    k.lpb_RecordBuffer = Allocate(kRecordBufferSize);
    return k.lpb_JPEGImageBuffer && k.lpb_ShowImageBuffer && k.lpb_SocketBufferRing &&
           k.lpb_BitmapBuffer && k.lpb_RecordBuffer;
}

bool CreatePipelineSemaphores() {
    AppKernelObject& k = *g_lpAppKernelObject;
    k.dw_SocketSlotSize = kSocketSlotSize;
    k.w_SocketSlotCount = kSocketSlotCount;
    k.w_FrameBufferCount = kFrameBufferCount;
    k.w_ImageSocketBufferWriteIndex = 0;
    k.w_ImageSocketBufferReadIndex = 0;
    k.w_JPEGImageBufferIndex = 0;
    // One socket slot fewer than the ring holds is ever free: the spare slot
    // lies between the one being written and the oldest one still held.
    const std::int32_t slots = kSocketSlotCount - 1;
    k.h_ImageSocketBufferSemaphore = platform::CreateSemaphore(slots, slots);
    k.h_SocketBufferFilledSemaphore = platform::CreateSemaphore(0, slots);
    k.h_JPEGImageBufferSemaphore = platform::CreateSemaphore(kFrameBufferCount, kFrameBufferCount);
    k.h_JPEGImageBufferRelSemaphore = platform::CreateSemaphore(0, kFrameBufferCount);
    k.h_ShowImageDoneSemaphore = platform::CreateSemaphore(0, 1);
    k.h_ShowImageAckSemaphore = platform::CreateSemaphore(0, 1);
    return k.h_ImageSocketBufferSemaphore && k.h_SocketBufferFilledSemaphore &&
           k.h_JPEGImageBufferSemaphore && k.h_JPEGImageBufferRelSemaphore &&
           k.h_ShowImageDoneSemaphore && k.h_ShowImageAckSemaphore;
}

bool StartUp(const StartupOptions& options) {
    // 1. Sockets: a peer that closes must fail a send, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // 2. The application profile is found by platform::ApplicationProfilePath.
    // 3. The local host's address, for discovery.
    g_Globals.localAddress = platform::LocalHostAddress();
    // 4. The shared record.
    AppKernelObject* k = CreateAppKernelObject();
    if (k == nullptr) {
        return false;
    }
    k->s_ModuleDirectory =
        options.moduleDirectory.empty() ? platform::ExecutableDirectory() : options.moduleDirectory;
    if (k->s_ModuleDirectory.back() != '/') {
        k->s_ModuleDirectory += '/';
    }
    k->s_UserDirectory = platform::UserFilesDirectory(k->s_ModuleDirectory);
    if (options.attachPorts) {
        options.attachPorts();
    }
    // 5. Language.
    auto choice = resources::ChooseLanguage(
        options.languageId.value_or(platform::SystemLanguageId()), k->s_ModuleDirectory);
    k->w_LanguageId = choice.languageId;
    k->f_LanguageLoaded = choice.translated;
    resources::SetCurrent(std::move(choice.table));
    // 6. Whether a SIMD line doubler can run.
    k->f_MMXAvailable = platform::SimdLineDoublerAvailable() ? 1 : 0;
    // 7. Dots per inch: the window replaces these with the display's values.
    k->f_DisplayScale = static_cast<float>(k->w_DpiX) / 96.0f;
    // 8, 9. Buffers, ring geometry and the pipeline semaphores.
    if (!AllocatePipelineBuffers() || !CreatePipelineSemaphores()) {
        return false;
    }
    // 10. s_ModuleDirectory was set with the record.
    // 11. Address book.
    if (options.ensureAddressBook && !options.ensureAddressBook()) {
        return false;
    }
    // 12. Settings.
    if (!EnsureSettingsFile()) {
        return false;
    }
    LoadSettings();
    // 13. Login.
    if (options.login && !options.login()) {
        return false;
    }
    // 14. Events.
    for (auto* field : {&k->h_StartToGetJpegImageEvent, &k->h_EndofGetJpegImageEvent,
                        &k->h_ResetGetJPEGImageEvent, &k->h_FeedBackForResetEvent,
                        &k->h_NotifyGetJPEGImageThreadResetEvent, &k->h_FeedBackForNotifyResetEvent,
                        &k->h_TimerEvent, &k->h_LifeTimeEndEvent, &k->h_StopAlarmRecordEvent}) {
        if (!CreateEventInto(*field)) {
            return false;
        }
    }
    // 15. Threads, in the table's order.
    const ThreadBodies& b = options.bodies;
    if (!CreateThreadInto(k->h_ConnectionThread, b.lifeTime, kStackLifeTime, "LifeTime") ||
        !CreateThreadInto(k->h_GetJpegImageThread, b.getImageData, kStackGetImageData,
                          "GetImageData") ||
        !CreateThreadInto(k->h_ComposeImageDataThread, b.composeImageData, kStackComposeImageData,
                          "ComposeImage")) {
        return false;
    }
    for (auto* field :
         {&k->h_StartToShowImageEvent, &k->h_EndofShowImageEvent, &k->h_FinishShowImageJobEvent}) {
        if (!CreateEventInto(*field)) {
            return false;
        }
    }
    if (!CreateThreadInto(k->h_ShowImageDataThread, b.showImageData, kStackShowImageData,
                          "ShowImageData") ||
        !CreateThreadInto(k->h_AlarmRecordThread, b.alarmRecord, kStackAlarmRecord,
                          "AlarmRecord") ||
        !CreateThreadInto(k->h_ProcessControlThread, b.processControl, kStackProcessControl,
                          "ProcessControl")) {
        return false;
    }
    k->h_MessageTriggerSemaphore = platform::CreateSemaphore(0, 1);
    k->h_FeedBackMessageTriggerSemaphore = platform::CreateSemaphore(1, 1);
    if (!k->h_MessageTriggerSemaphore || !k->h_FeedBackMessageTriggerSemaphore) {
        return false;
    }
    if (!CreateEventInto(k->h_StartLoginAnimationEvent) ||
        !CreateEventInto(k->h_EndLoginAnimationEvent)) {
        return false;
    }
    if (options.createMainWindow && !options.createMainWindow()) {
        return false;
    }
    return CreateThreadInto(k->h_MessageHandleThread, b.messageHandler, kStackMessageHandler,
                            "MessageThread");
}

bool InitInstance(const StartupOptions& options) {
    if (StartUp(options) && options.runMainWindow) {
        options.runMainWindow();
    }
    TRACE("CPalladApp::InitInstance() : End of function \n");
    return false;
}

int ExitInstance() {
    AppKernelObject* k = g_lpAppKernelObject;
    if (k == nullptr) {
        return 0;
    }
    // Runs to its end also on a thread whose stop was requested (a command
    // line unwound by Ctrl-C shuts the engine down on the way out): every
    // wait below is bounded.
    platform::StopDeferral orderly;
    // The pipeline's supervisor goes first: a reset still in progress would
    // otherwise re-create pipeline threads after they were stopped below, and
    // they would outlive the buffers.
    StopThread(k->h_ProcessControlThread, 100);
    // 1. The command tables go with the record.
    // 2. Workers that hold no pipeline buffer.
    StopThread(k->h_UpgradeFirmwareThread, 10);
    StopThread(k->h_AlarmRecordThread, 10);
    StopThread(k->h_PlayAudioWavThread, 10);
    StopThread(k->h_MessageHandleThread, 20);
    StopThread(k->h_LoginThread, 30);
    // Whichever re-login runs; none starts after it.
    if (ReLoginPort* relogin = k->lpReLogin.load()) {
        relogin->StopForShutdown(30);
    } else {
        StopThread(k->h_ReLoginThread, 30);
    }
    StopThread(k->h_ConnectionThread, 30);
    // 3.
    CloseAndClear(k->h_LoginFinishEvent);
    // 4. Ask the receiver to stop; a time-out is not an error. A receiver
    // that is gone (ended, or already stopped by a front end) never answers:
    // its end ends the wait.
    platform::SetEvent(k->h_NotifyGetJPEGImageThreadResetEvent);
    platform::SetEvent(k->h_StopAlarmRecordEvent);
    if (const Handle receiver = k->h_GetJpegImageThread; receiver != platform::kNoHandle) {
        platform::WaitAny({k->h_FeedBackForNotifyResetEvent.load(), receiver}, 2000);
    }
    // 5.
    StopThread(k->h_GetJpegImageThread, 100);
    StopThread(k->h_ComposeImageDataThread, 30);
    CloseAndClear(k->h_StartToGetJpegImageEvent);
    CloseAndClear(k->h_EndofGetJpegImageEvent);
    StopThread(k->h_ShowImageDataThread, 30);
    // 6. Every remaining event and the mailbox.
    for (auto* field :
         {&k->h_StartToShowImageEvent, &k->h_EndofShowImageEvent, &k->h_FinishShowImageJobEvent,
          &k->h_ResetGetJPEGImageEvent, &k->h_FeedBackForResetEvent,
          &k->h_NotifyGetJPEGImageThreadResetEvent, &k->h_FeedBackForNotifyResetEvent,
          &k->h_TimerEvent, &k->h_LifeTimeEndEvent, &k->h_MessageTriggerSemaphore,
          &k->h_FeedBackMessageTriggerSemaphore, &k->h_StartLoginAnimationEvent,
          &k->h_EndLoginAnimationEvent, &k->h_AlarmSoundDoneEvent, &k->h_AlarmSoundStopEvent,
          &k->h_StopAlarmRecordEvent}) {
        CloseAndClear(*field);
    }
    // 7. Buffers and pipeline semaphores.
    k->lpb_JPEGImageBuffer.reset();
    k->lpb_ShowImageBuffer.reset();
    k->lpb_SocketBufferRing.reset();
    k->lpb_BitmapBuffer.reset();
    k->lpb_RecordBuffer.reset();
    for (auto* field : {&k->h_ImageSocketBufferSemaphore, &k->h_SocketBufferFilledSemaphore,
                        &k->h_JPEGImageBufferSemaphore, &k->h_JPEGImageBufferRelSemaphore,
                        &k->h_ShowImageDoneSemaphore, &k->h_ShowImageAckSemaphore}) {
        CloseAndClear(*field);
    }
    // 9. Back to the built-in English texts.
    if (k->f_LanguageLoaded) {
        resources::SetCurrent(resources::StringTable::English());
        k->f_LanguageLoaded = false;
    }
    // 10. The alarm record file; 11. the record.
    if (RecordingPort* recording = k->lpRecording.load()) {
        recording->DeleteAlarmWriter();
    }
    DeleteAppKernelObject();
    return 0;
}

}  // namespace travik
