/*
 * Routes numbered message boxes to the running program's message service, and writes a trace line
 * when there is none. A thread-local flag, set by a scoped guard, turns blocking ShowMessage calls
 * into notices on that thread only.
 */
#include "core/messages.h"

#include "core/app_kernel_object.h"
#include "core/ports.h"
#include "platform/trace.h"

namespace travik {
namespace {

// Kept per thread, so a guard on one thread leaves ShowMessage on every other thread blocking.
thread_local bool t_noticesOnly = false;

}  // namespace

// The guard saves the flag it replaces, so that nested guards restore the outer state when they
// end.
ScopedNoticeBoxes::ScopedNoticeBoxes() : previous_(t_noticesOnly) {
    t_noticesOnly = true;
}

ScopedNoticeBoxes::~ScopedNoticeBoxes() {
    t_noticesOnly = previous_;
}

void ShowMessage(std::uint32_t number) {
    MessageService* service =
        g_lpAppKernelObject ? g_lpAppKernelObject->lpMessageService.load() : nullptr;
    if (service == nullptr) {
        TRACE("message %u (no message service)\n", number);
        return;
    }
    if (t_noticesOnly) {
        service->NotifyMessage(number);
    } else {
        service->ShowMessage(number);
    }
}

void NotifyMessage(std::uint32_t number) {
    MessageService* service =
        g_lpAppKernelObject ? g_lpAppKernelObject->lpMessageService.load() : nullptr;
    if (service == nullptr) {
        TRACE("message %u (no message service)\n", number);
        return;
    }
    service->NotifyMessage(number);
}

}  // namespace travik
