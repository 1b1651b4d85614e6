#include "core/exit.h"

#include <cstdlib>
#include <mutex>

namespace travik {
namespace {
std::mutex g_lock;
ExitHook g_hook;  // guarded by g_lock
}  // namespace

void ExitProgram(int code) {
    ExitHook hook;
    {
        std::lock_guard guard(g_lock);
        hook = g_hook;
    }
    if (hook) {
        hook(code);
        return;
    }
    std::_Exit(code);
}

void SetExitHook(ExitHook hook) {
    std::lock_guard guard(g_lock);
    g_hook = std::move(hook);
}

}  // namespace travik
