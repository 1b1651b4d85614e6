// AppKernelObject: the one runtime record that every thread of the program
// shares, reached through g_lpAppKernelObject.
//
// Handles are platform handles (platform/sync.h). Scalar fields that one thread
// writes and another reads are std::atomic of the listed width; texts and the
// session token are Shared<> values. Ordering between threads still comes only
// from the events and semaphores: a field is written before the signal and read
// after the matching wait.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/shared_value.h"
#include "core/wire_sizes.h"
#include "platform/sync.h"

namespace travik {

class WindowPort;
class MessageService;
class RecordingPort;
class ReLoginPort;

using platform::Handle;

// Buffer sizes and ring geometry.
inline constexpr std::size_t kSocketSlotSize = 8192;
inline constexpr std::uint16_t kSocketSlotCount = 11;
inline constexpr std::uint16_t kFrameBufferCount = 1;
inline constexpr std::size_t kJpegImageBufferSize = 1'572'864;  // 0x180000
inline constexpr std::size_t kShowImageBufferSize = 1'572'864;
inline constexpr std::size_t kBitmapBufferSize = 1'572'864;
inline constexpr std::size_t kRecordBufferSize = 1'024'000;
inline constexpr std::size_t kOnlineUserTableSize = 10 * 56;

inline constexpr std::uint32_t kUnlimitedLifeTime = 0xFFFFFFFFu;
inline constexpr std::uint8_t kDeviceTypeGeneric = '2';
inline constexpr std::uint8_t kDeviceTypeMpeg2Dvr = 0x84;

using SessionToken = std::array<std::uint8_t, kSessionTokenSize>;

struct AppKernelObject {
    AppKernelObject();
    ~AppKernelObject();
    AppKernelObject(const AppKernelObject&) = delete;
    AppKernelObject& operator=(const AppKernelObject&) = delete;

    // ---- worker threads --------------------------------------------------
    std::atomic<Handle> h_ConnectionThread{0};        // Life_Time_Thread
    std::atomic<Handle> h_GetJpegImageThread{0};      // Get_Image_Data_Thread
    std::atomic<Handle> h_ComposeImageDataThread{0};  // Compose_Image_Data_Thread
    std::atomic<Handle> h_ShowImageDataThread{0};     // Show_Image_Data_Thread
    std::atomic<Handle> h_ProcessControlThread{0};    // Process_Control_Thread
    std::atomic<Handle> h_LoginThread{0};             // sendLoginControlCommand
    std::atomic<Handle> h_ReLoginThread{0};           // ReLogin_Thread
    std::atomic<Handle> h_MessageHandleThread{0};     // PalladDlgMessageThread
    std::atomic<Handle> h_UpgradeFirmwareThread{0};   // UpgradeFirmwareThread
    std::atomic<Handle> h_AlarmRecordThread{0};       // Alarm_Record_Thread
    std::atomic<Handle> h_PlayAudioWavThread{0};      // alarm sound player

    // ---- events (auto-reset) ---------------------------------------------
    std::atomic<Handle> h_LoginFinishEvent{0};  // created with the record
    std::atomic<Handle> h_StartToGetJpegImageEvent{0};
    std::atomic<Handle> h_EndofGetJpegImageEvent{0};
    std::atomic<Handle> h_StartToShowImageEvent{0};
    std::atomic<Handle> h_EndofShowImageEvent{0};
    std::atomic<Handle> h_FinishShowImageJobEvent{0};
    std::atomic<Handle> h_ResetGetJPEGImageEvent{0};
    std::atomic<Handle> h_FeedBackForResetEvent{0};
    std::atomic<Handle> h_NotifyGetJPEGImageThreadResetEvent{0};
    std::atomic<Handle> h_FeedBackForNotifyResetEvent{0};
    std::atomic<Handle> h_TimerEvent{0};
    std::atomic<Handle> h_LifeTimeEndEvent{0};
    std::atomic<Handle> h_AlarmSoundDoneEvent{0};  // the two alarm-sound events
    std::atomic<Handle> h_AlarmSoundStopEvent{0};
    std::atomic<Handle> h_StopAlarmRecordEvent{0};

    // ---- gateway probe ---------------------------------------------------
    std::atomic<std::uint32_t> f_GatewayReachable{0};
    std::atomic<std::uint32_t> f_GatewayShown{0};

    // ---- receiver state --------------------------------------------------
    std::atomic<std::uint32_t> f_ImageStreamOpen{0};
    // Set by a user's Disconnect, cleared by the user's Connect: while set, a
    // lost connection starts no re-login (the Disconnect wins).
    std::atomic<std::uint32_t> f_ReLoginHeld{0};
    std::atomic<std::uint32_t> f_ImageDataReceiving{0};

    // ---- display group (hot point) ----------------------------------------
    std::atomic<std::uint8_t> b_HotPointMode{1};  // 2 = hot-point marking on
    std::atomic<std::uint16_t> w_DisplayValue1{0};
    std::atomic<std::uint16_t> w_DisplayValue2{0};
    std::atomic<std::uint16_t> w_HotPointX{50};
    std::atomic<std::uint16_t> w_HotPointY{50};
    std::atomic<std::uint16_t> w_HotPointLastX{50};
    std::atomic<std::uint16_t> w_HotPointLastY{50};
    std::atomic<std::uint16_t> w_HotPointMarkFrames{0};

    // A SIMD line doubler can run on this processor.
    std::uint32_t f_MMXAvailable = 0;

    // ---- buffers, allocated once at start-up -------------------------------
    std::unique_ptr<std::uint8_t[]> lpb_SocketBufferRing;  // slot count x slot size
    std::unique_ptr<std::uint8_t[]> lpb_JPEGImageBuffer;
    std::unique_ptr<std::uint8_t[]> lpb_ShowImageBuffer;
    std::unique_ptr<std::uint8_t[]> lpb_BitmapBuffer;
    std::unique_ptr<std::uint8_t[]> lpb_RecordBuffer;

    // ---- pipeline semaphores -----------------------------------------------
    std::atomic<Handle> h_ImageSocketBufferSemaphore{0};   // free socket slots
    std::atomic<Handle> h_SocketBufferFilledSemaphore{0};  // filled socket slots
    std::atomic<Handle> h_JPEGImageBufferSemaphore{0};     // frame buffer free
    std::atomic<Handle> h_JPEGImageBufferRelSemaphore{0};  // frame buffer filled
    std::atomic<Handle> h_ShowImageDoneSemaphore{0};       // alarm recorder done with picture
    std::atomic<Handle> h_ShowImageAckSemaphore{0};        // picture offered to alarm recorder

    std::uint16_t w_SocketSlotCount = 0;
    std::uint16_t w_FrameBufferCount = 0;
    std::atomic<std::uint16_t> w_ImageSocketBufferWriteIndex{0};
    std::atomic<std::uint16_t> w_ImageSocketBufferReadIndex{0};
    // Bytes in each socket slot, written by the receiver before it publishes
    // the slot: 1..slot size (a slot ends early at the end of a burst).
    std::array<std::atomic<std::uint16_t>, kSocketSlotCount> w_SocketSlotFill{};
    std::atomic<std::uint16_t> w_JPEGImageBufferIndex{0};
    std::uint32_t dw_SocketSlotSize = 0;
    std::atomic<std::uint32_t> dw_JPEGImageBufferOffset{0};
    std::atomic<std::uint32_t> dw_JPEGImageBufferLength{0};

    // ---- mailbox to the message thread -------------------------------------
    std::atomic<std::uint32_t> dw_MessageTriggerCode{0};
    std::atomic<Handle> h_MessageTriggerSemaphore{0};          // (0, 1): a code is waiting
    std::atomic<Handle> h_FeedBackMessageTriggerSemaphore{0};  // (1, 1): the mailbox is free

    std::atomic<std::uint8_t> b_UserLevelIndex{0};
    std::atomic<std::uint32_t> dw_ImageWidth{320};  // "Image Width"
    std::atomic<std::uint32_t> dw_ImageHeight{240};
    std::atomic<std::uint16_t> w_ZoomRatio{100};
    std::atomic<Handle> h_StartLoginAnimationEvent{0};
    std::atomic<Handle> h_EndLoginAnimationEvent{0};
    std::atomic<std::uint8_t> b_VideoStandard{1};  // 1 = 'N', 2 = 'P'
    std::atomic<std::uint32_t> f_AlarmAudioPlaying{0};

    // ---- channel and quality group -----------------------------------------
    std::atomic<std::uint8_t> b_SelectedChannel{1};              // "Selected Channel"
    std::array<std::atomic<std::uint8_t>, 2> b_ChannelDevice{};  // "Channel 1/2 Device"
    // The peripheral device ID per channel, from configuration section 12.
    std::array<std::atomic<std::uint8_t>, 2> b_ChannelDeviceId{};
    // The repeat count of keys while TURBO is on ("Turbo Step").
    std::atomic<std::uint8_t> b_TurboStep{1};
    std::atomic<std::uint8_t> b_ReplyNumber4{0};  // fourth and fifth number of the login reply
    std::atomic<std::uint8_t> b_ReplyNumber5{0};
    std::atomic<std::uint8_t> b_ImageQualitySetting{1};  // "Image Quility"
    std::atomic<std::uint8_t> b_AlarmRecordEnable{1};    // "Alarm Trigger Record"
    std::atomic<std::uint8_t> b_AlarmAudioEnable{1};     // its working copy
    // Stream state as last seen by the frame assembler.
    std::atomic<std::uint8_t> b_CurrentChannel{0};
    std::atomic<std::uint8_t> b_ImageQuality{0};
    std::atomic<std::uint8_t> b_ResolutionCode{0};
    std::atomic<std::uint8_t> b_LastResolutionCode{0};
    std::atomic<std::uint8_t> b_WindowResolution{0};
    std::array<std::atomic<std::uint32_t>, 2> f_ChannelAlarmAction{};

    // ---- alarm recording ---------------------------------------------------
    std::atomic<std::uint8_t> b_AlarmRecordState{0};
    // Counts alarm recordings started by the frame status; an "alarm over"
    // post names the one it ends, so that a late post ends no newer one.
    std::atomic<std::uint32_t> dw_AlarmRecordSerial{0};

    // ---- alarm settings group ----------------------------------------------
    std::atomic<std::uint8_t> b_ModelAlarmRecordEnable{1};  // "QXC519s Alarm trigger record"
    std::atomic<std::uint8_t> b_TriggerCloseHour{0};
    std::atomic<std::uint8_t> b_TriggerCloseMinute{0};
    std::atomic<std::uint8_t> b_TriggerCloseDay{1};
    std::atomic<std::uint32_t> dw_AlarmTriggerQuality{1};
    std::atomic<std::uint32_t> dw_AlarmTriggerResolution{1};
    // IPv4 address, first octet in the most significant byte; 0 = none.
    std::atomic<std::uint32_t> dw_ConnectionCheckAddress{0};

    // ---- stream statistics -------------------------------------------------
    std::atomic<std::uint32_t> dw_StatisticStartTick{0};
    std::atomic<std::int32_t> l_ReceivedByteCount{0};
    std::atomic<std::int32_t> l_ShownFrameCount{0};

    std::atomic<std::uint16_t> w_WindowMode{0};
    std::atomic<std::uint32_t> f_ManualRecording{0};
    std::atomic<std::uint16_t> w_LoginResult{0};
    Shared<SessionToken> ab_SessionToken;
    std::atomic<std::uint16_t> w_UserLevel{0};
    std::array<std::atomic<std::uint32_t>, 2> dw_ChannelDeviceIndex{};

    // The device configuration block (edited on the window thread only).
    std::array<std::uint8_t, kConfigBlockSize> ab_SystemConfig{};

    // The main window, set when the window initialises; status codes are
    // posted to it. Message boxes go to the message service.
    std::atomic<WindowPort*> lpMainWindow{nullptr};
    std::atomic<MessageService*> lpMessageService{nullptr};
    std::atomic<RecordingPort*> lpRecording{nullptr};
    // The session's re-login, installed by start-up (nothing re-logs in
    // while it is empty).
    std::atomic<ReLoginPort*> lpReLogin{nullptr};

    SharedText s_RecordPath;
    SharedText s_SnapshotPath;
    SharedText s_FirmwareVersion;
    SharedText s_UpgradePath;
    SharedText s_AlarmAudioPath;
    const std::string s_ApplicationVersion = "1.1.4.9";

    std::atomic<std::uint32_t> dw_LifeTimeSeconds{kUnlimitedLifeTime};
    std::atomic<std::uint32_t> dw_LifeTimeElapsed{0};

    std::uint16_t w_DpiX = 96;
    std::uint16_t w_DpiY = 96;
    float f_DisplayScale = 1.0f;

    std::atomic<std::uint32_t> f_ResumeRecording{0};
    std::atomic<std::uint16_t> w_LastConnectionMac1{255};
    std::atomic<std::uint16_t> w_LastConnectionMac2{255};
    std::atomic<std::uint32_t> f_AlarmRecording{0};
    std::atomic<std::uint32_t> f_ReceiveBroken{0};
    std::atomic<std::uint8_t> b_DeviceType{kDeviceTypeGeneric};
    std::atomic<std::uint32_t> f_AlarmSignal{0};

    // The loaded translation, if any (the language library of the system).
    bool f_LanguageLoaded = false;
    // The executable's folder with its trailing separator: base of all data files.
    std::string s_ModuleDirectory;
    // The folder of "Setting.ini" and "IPRecord.dat", with its trailing
    // separator: s_ModuleDirectory, or the user's configuration folder when
    // the program's folder is not writable (an installed program).
    std::string s_UserDirectory;

    // ---- stream settings group ---------------------------------------------
    std::atomic<std::uint16_t> w_FrameRate{30};
    std::atomic<std::uint16_t> w_TargetBitRate{400};
    std::atomic<std::uint16_t> w_PeakBitRate{450};
    std::atomic<std::uint16_t> w_ControlBitRateType{1};
    std::atomic<std::uint8_t> b_ResolutionType{3};

    std::uint16_t w_LanguageId = 1033;

    std::atomic<std::uint16_t> w_AlarmEnableButton{3};
    std::atomic<std::uint32_t> f_RETREnable{0};

    // ---- further single-subsystem fields -----------------------------------
    std::array<std::uint8_t, kOnlineUserTableSize> ab_OnlineUsers{};
    std::atomic<std::uint32_t> dw_ConfigPageCounter1{0};
    std::atomic<std::uint32_t> dw_ConfigPageCounter2{0};
    std::atomic<std::uint32_t> f_FirstImagePending{1};
    std::atomic<std::uint32_t> f_SnapshotRequest{0};
    std::atomic<std::uint32_t> f_AlarmDisplay{0};
    std::atomic<std::uint8_t> b_AlarmDetail{0};
    std::atomic<std::uint8_t> b_LastAlarmDetail{0};
    Shared<std::array<char, 16>> ab_StatusText;  // header bytes 12..27 of the last frame
    std::atomic<float> f_LastFrameRate{0.0f};    // the frame rate last shown
    // The alarm sound thread was started and not yet told to stop (window thread
    // writes; the frame assembler reads it before asking for the sound).
    std::atomic<std::uint32_t> f_AlarmSoundThreadRunning{0};
};

// The one record, created in start-up step 4 and deleted at the end of the
// shutdown.
extern AppKernelObject* g_lpAppKernelObject;

// Creates the record and points g_lpAppKernelObject at it; nullptr on failure.
AppKernelObject* CreateAppKernelObject();
void DeleteAppKernelObject();

}  // namespace travik
