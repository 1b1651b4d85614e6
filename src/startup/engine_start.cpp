/*
 * Completes the start-up options: it adds a default address-book step when the caller gave none.
 * It wraps the attach step so that the re-login service is installed first, then the caller's own
 * attach step runs, if any.
 */
#include "startup/engine_start.h"

#include <utility>

#include "core/app_kernel_object.h"
#include "session/address_book.h"
#include "session/relogin.h"

namespace travik::startup {

StartupOptions WithEngineStages(StartupOptions options) {
    if (!options.ensureAddressBook) {
        options.ensureAddressBook = [] {
            return session::EnsureAddressBook(g_lpAppKernelObject->s_UserDirectory);
        };
    }
    options.attachPorts = [attach = std::move(options.attachPorts)] {
        g_lpAppKernelObject->lpReLogin = &session::ReLoginService();
        if (attach) {
            attach();
        }
    };
    return options;
}

}  // namespace travik::startup
