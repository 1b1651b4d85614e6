#include "core/messages.h"

#include "core/app_kernel_object.h"
#include "core/ports.h"
#include "platform/trace.h"

namespace travik {

void ShowMessage(std::uint32_t number) {
    MessageService* service =
        g_lpAppKernelObject ? g_lpAppKernelObject->lpMessageService.load() : nullptr;
    if (service == nullptr) {
        TRACE("message %u (no message service)\n", number);
        return;
    }
    service->ShowMessage(number);
}

}  // namespace travik
