// The engine's WindowPort for a Qt window: every call from a worker is copied
// and posted to the GUI thread, never waiting for it (as PostMessage). Posts
// are kept in order and the GUI thread drains all of them at each doorbell.
// The picture is the exception: it goes straight to the window on the
// message thread, which must never wait for the GUI thread to paint.
#pragma once

#include <QObject>
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/ports.h"
#include "viewer/window_port_target.h"

namespace travik::ui {

// Sees, on the GUI thread and before the window, what the workers tell the
// window about the connection and alarms (the tray and the desktop
// notifications follow the window this way).
class WindowPortObserver {
  public:
    virtual ~WindowPortObserver() = default;
    virtual void OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) {}
    virtual void OnButtonState(WindowButton button, int state) {}
    virtual void OnAlarmNumber(std::uint8_t number) {}
};

class GuiWindowPort : public WindowPort {
  public:
    // A window's posted-message queue holds this many; a post to a full
    // queue is dropped (with a trace line), as PostMessage fails.
    static constexpr std::size_t kPendingCapacity = 10000;

    // Created on the GUI thread.
    GuiWindowPort();
    ~GuiWindowPort() override;

    // GUI thread: the window that receives the posts from now on; posts that
    // arrive while there is none are dropped.
    void SetTarget(WindowPortTarget* target);
    // GUI thread: the one observer, or nullptr.
    void SetObserver(WindowPortObserver* observer) { observer_ = observer; }

    // Any thread.
    void PostWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) override;
    void SetStatusText(const std::string& text) override;
    void SetSecondaryStatusText(const std::string& text) override;
    void SetButtonState(WindowButton button, int state,
                        const std::optional<std::string>& toolTip) override;
    void SetAlarmNumber(std::uint8_t number) override;
    void RefreshLayout() override;
    // The message thread.
    void PresentPicture(const PresentedPicture& picture) override;
    std::uint32_t* PictureBuffer(int width, int height) override;

  private:
    using Call = std::function<void(WindowPortTarget&)>;
    void Post(Call call);
    void Drain();  // GUI thread

    QObject doorbell_;  // lives on the GUI thread; queued calls die with it
    std::atomic<WindowPortTarget*> target_{nullptr};
    WindowPortObserver* observer_ = nullptr;  // GUI thread only

    std::mutex lock_;
    std::deque<Call> pending_;  // guarded by lock_
    bool rung_ = false;         // guarded by lock_: a drain is queued
};

}  // namespace travik::ui
