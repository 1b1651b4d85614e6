/*
 * Posts codes to the message thread through the one-slot mailbox. Taking the feedback semaphore's
 * unit claims the slot, and PalladDlgMessageThread hands that unit back after each code.
 */
#include "video/mailbox.h"

#include "core/app_kernel_object.h"
#include "platform/sync.h"
#include "platform/trace.h"

namespace travik::video {

void PostWindowMessage(std::uint32_t code) {
    AppKernelObject* k = g_lpAppKernelObject;
    if (k == nullptr) {
        return;
    }
    if (platform::WaitOne(k->h_FeedBackMessageTriggerSemaphore.load(), platform::kInfinite) != 0) {
        TRACE("PostWindowMessage : mailbox closed, code %u dropped\n", code);
        return;
    }
    // The code is stored while this poster holds the slot and before the trigger is released. The
    // message thread therefore reads it only after the signal, and no other poster can overwrite
    // it before it is handled.
    k->dw_MessageTriggerCode.store(code);
    platform::ReleaseSemaphore(k->h_MessageTriggerSemaphore.load(), 1);
}

bool TryPostWindowMessage(std::uint32_t code, std::uint32_t milliseconds) {
    AppKernelObject* k = g_lpAppKernelObject;
    if (k == nullptr) {
        return false;
    }
    if (platform::WaitOne(k->h_FeedBackMessageTriggerSemaphore.load(), milliseconds) != 0) {
        TRACE("TryPostWindowMessage : mailbox busy or closed, code %u dropped\n", code);
        return false;
    }
    k->dw_MessageTriggerCode.store(code);
    platform::ReleaseSemaphore(k->h_MessageTriggerSemaphore.load(), 1);
    return true;
}

}  // namespace travik::video
