// What the viewer window implements to receive the engine's window posts.
// The Qt window port (qt/gui_window_port.h) calls it on the GUI thread, and
// the picture straight on the message thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ports.h"

namespace travik::ui {

// What a window implements to receive the posts, on the GUI thread.
class WindowPortTarget {
  public:
    virtual ~WindowPortTarget() = default;
    virtual void OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) = 0;
    virtual void OnStatusText(const std::string& text) = 0;
    virtual void OnSecondaryStatusText(const std::string& text) = 0;
    virtual void OnButtonState(WindowButton button, int state,
                               const std::optional<std::string>& toolTip) = 0;
    virtual void OnAlarmNumber(std::uint8_t number) = 0;
    virtual void OnRefreshLayout() = 0;
    // The message thread's picture: keep it without waiting for the GUI.
    virtual void PresentPicture(const PresentedPicture& picture) = 0;
    // The message thread's buffer for its next picture (WindowPort::PictureBuffer).
    virtual std::uint32_t* PictureBuffer(int width, int height) { return nullptr; }
};

}  // namespace travik::ui
