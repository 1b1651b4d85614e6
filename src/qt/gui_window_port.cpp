/*
 * Carries calls from other threads to the window on the GUI thread. Each Set method wraps its work
 * in a closure and queues it. The Qt event loop runs Drain through a queued invocation on the
 * doorbell object. At most one invocation is outstanding, marked by rung_, and Drain re-posts
 * itself while calls remain. The target pointer is atomic and read at each call, so the window may
 * be detached while calls wait. Pictures skip the queue and go straight to the target on the
 * calling thread.
 */
#include "qt/gui_window_port.h"

#include <QMetaObject>

#include "platform/trace.h"

namespace travik::ui {

GuiWindowPort::GuiWindowPort() = default;

GuiWindowPort::~GuiWindowPort() = default;

void GuiWindowPort::SetTarget(WindowPortTarget* target) {
    target_ = target;
}

// When the queue already holds kPendingCapacity calls, the new one is dropped and traced; posting
// never blocks.
void GuiWindowPort::Post(Call call) {
    bool ring = false;
    {
        std::lock_guard guard(lock_);
        if (pending_.size() >= kPendingCapacity) {
            TRACE("GuiWindowPort: queue full, a post is dropped\n");
            return;
        }
        pending_.push_back(std::move(call));
        // Only a post that finds no doorbell outstanding rings, so a burst of posts queues one
        // Drain.
        ring = !rung_;
        rung_ = true;
    }
    if (ring) {
        QMetaObject::invokeMethod(
            &doorbell_, [this] { Drain(); }, Qt::QueuedConnection);
    }
}

void GuiWindowPort::Drain() {
    for (;;) {
        Call call;
        bool more;
        {
            std::lock_guard guard(lock_);
            if (pending_.empty()) {
                rung_ = false;
                return;
            }
            // The call runs outside the lock, so a handler may post again without deadlock.
            call = std::move(pending_.front());
            pending_.pop_front();
            more = !pending_.empty();
            // rung_ stays true while the next Drain is queued, so posts in the meantime don't ring
            // again.
            rung_ = more;
        }
        if (more) {
            // A handler may open a modal box: its loop keeps draining, in
            // order, through this doorbell.
            QMetaObject::invokeMethod(
                &doorbell_, [this] { Drain(); }, Qt::QueuedConnection);
        }
        // Read each time: the window may go meanwhile.
        if (WindowPortTarget* target = target_.load()) {
            call(*target);
        }
    }
}

void GuiWindowPort::PostWindowMessage(std::uint32_t id, std::uint32_t wParam,
                                      std::uint32_t lParam) {
    // Arguments are captured by value; this is captured for observer_, which is read when the call
    // runs rather than when it is posted.
    Post([=, this](WindowPortTarget& t) {
        // The observer first: the window may open a modal box here.
        if (observer_ != nullptr) {
            observer_->OnWindowMessage(id, wParam, lParam);
        }
        t.OnWindowMessage(id, wParam, lParam);
    });
}

void GuiWindowPort::SetStatusText(const std::string& text) {
    Post([text](WindowPortTarget& t) { t.OnStatusText(text); });
}

void GuiWindowPort::SetSecondaryStatusText(const std::string& text) {
    Post([text](WindowPortTarget& t) { t.OnSecondaryStatusText(text); });
}

void GuiWindowPort::SetButtonState(WindowButton button, int state,
                                   const std::optional<std::string>& toolTip) {
    Post([=, this](WindowPortTarget& t) {
        if (observer_ != nullptr) {
            observer_->OnButtonState(button, state);
        }
        t.OnButtonState(button, state, toolTip);
    });
}

void GuiWindowPort::SetAlarmNumber(std::uint8_t number) {
    Post([number, this](WindowPortTarget& t) {
        if (observer_ != nullptr) {
            observer_->OnAlarmNumber(number);
        }
        t.OnAlarmNumber(number);
    });
}

void GuiWindowPort::RefreshLayout() {
    Post([](WindowPortTarget& t) { t.OnRefreshLayout(); });
}

void GuiWindowPort::PresentPicture(const PresentedPicture& picture) {
    // Not queued: runs on the caller's thread and is skipped while no target is set.
    if (WindowPortTarget* target = target_.load()) {
        target->PresentPicture(picture);
    }
}

std::uint32_t* GuiWindowPort::PictureBuffer(int width, int height) {
    WindowPortTarget* target = target_.load();
    // nullptr while no window is attached.
    return target != nullptr ? target->PictureBuffer(width, height) : nullptr;
}

}  // namespace travik::ui
