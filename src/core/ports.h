// The engine reaches the window, message boxes and dialogs only through these
// small interfaces. The Qt widgets implement them; tests use the recording
// fakes of tests/support.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace travik {

// Window messages posted to the main window (ids of the system).
inline constexpr std::uint32_t kMsgAlarmSound = 0x402;
inline constexpr std::uint32_t kMsgAlarmRecordStarted = 0x403;
inline constexpr std::uint32_t kMsgReconnect = 0x404;
inline constexpr std::uint32_t kMsgAlarmPictureSettings = 0x405;
inline constexpr std::uint32_t kMsgAlarmOver = 0x406;
inline constexpr std::uint32_t kMsgRetrStateChanged = 0x407;
inline constexpr std::uint32_t kMsgTriggerCloseTime = 0x409;
inline constexpr std::uint32_t kMsgChannelAlarmAction = 0x40B;
inline constexpr std::uint32_t kMsgStatusCode = 0x41B;
inline constexpr std::uint32_t kMsgLayoutChange = 0x420;

// Buttons whose state the engine changes.
enum class WindowButton { Connect, Record, Retr, ChannelSelect, Quality, Resolution };
// The state of a button whose action is under way (shown disabled); the
// next state set ends it.
inline constexpr int kButtonBusy = -1;

struct PresentedPicture;  // video/picture.h

// The main window. Every method may be called from any thread and never
// blocks on the window thread (posted, as PostMessage would).
class WindowPort {
  public:
    virtual ~WindowPort() = default;
    virtual void PostWindowMessage(std::uint32_t id, std::uint32_t wParam,
                                   std::uint32_t lParam) = 0;
    // The status line text; dropped by the window in full-screen mode.
    virtual void SetStatusText(const std::string& text) = 0;
    // The second field of the status line ("HU:..." texts).
    virtual void SetSecondaryStatusText(const std::string& text) = 0;
    // A button's state (0/1 or a list position) and, when given, its tool tip.
    virtual void SetButtonState(WindowButton button, int state,
                                const std::optional<std::string>& toolTip = std::nullopt) = 0;
    // The alarm number shown in the status line (0: none).
    virtual void SetAlarmNumber(std::uint8_t number) = 0;
    // The window re-reads channel, quality and layout state and redraws.
    virtual void RefreshLayout() = 0;
    // Hands a prepared picture to the widget; called on the message thread.
    virtual void PresentPicture(const PresentedPicture& picture) = 0;
    // The message thread's buffer for its next picture of width x height
    // 32-bit pixels (0xFFRRGGBB, rows of `width`), for a picture prepared
    // straight into the memory the widget paints from; it stays the message
    // thread's until it is presented. Null when the window has none (the
    // picture then comes as blue-green-red rows).
    virtual std::uint32_t* PictureBuffer(int width, int height) { return nullptr; }
};

// Numbered message boxes. ShowMessage blocks: the caller waits until the
// user has closed the box (a worker thread waits for the GUI thread, as on
// Windows); only flows that exist to ask use it. NotifyMessage shows the box
// and returns at once: threads that serve pictures, the mailbox or re-login
// never wait on a person. A service whose ShowMessage waits on a person must
// override NotifyMessage.
class MessageService {
  public:
    virtual ~MessageService() = default;
    virtual void ShowMessage(std::uint32_t number) = 0;
    virtual void NotifyMessage(std::uint32_t number) { ShowMessage(number); }
};

// The record files of the window (the capture side fills it): what the
// re-login and the disconnect paths do to a running recording.
class RecordingPort {
  public:
    virtual ~RecordingPort() = default;
    virtual void DeleteManualWriter() = 0;
    // A new manual record file on "Record Path"; false when it can't be opened.
    virtual bool OpenNewManualWriter() = 0;
    virtual void DeleteAlarmWriter() = 0;
};

// The re-login of a lost connection. The picture pipeline asks for one and
// shutdown stops it, yet both sit below the session that logs in: start-up
// installs the session's implementation here.
class ReLoginPort {
  public:
    virtual ~ReLoginPort() = default;
    // Starts a re-login after a lost connection; false when none started
    // (it could not be created, or the user's Disconnect holds it off).
    virtual bool StartAfterLostConnection() = 0;
    // Stops whichever re-login runs (`waitMs` for a natural end, then it is
    // stopped) and holds off any that a lost connection asks for later.
    virtual void StopForShutdown(std::uint32_t waitMs) = 0;
};

// The login dialog of the start-up login loop. Called on the start-up thread.
struct LoginFields {
    std::string userName;
    std::string password;
    std::string serverName;
    std::uint16_t port = 80;
};
class LoginDialogPort {
  public:
    virtual ~LoginDialogPort() = default;
    // Shows the dialog with `initial`; returns the fields, or nothing on cancel.
    virtual std::optional<LoginFields> Run(const LoginFields& initial) = 0;
};

// The login progress dialog, shown modally while the login thread runs:
// RunModal calls `tick` every 100 ms until it returns false, then closes.
// Called on the start-up thread.
class ProgressPort {
  public:
    virtual ~ProgressPort() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void RunModal(const std::function<bool()>& tick) = 0;
};

}  // namespace travik
