#include "interrupt.h"

#include <atomic>
#include <csignal>

namespace travik::ctl {
namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "raised from a signal handler");

extern "C" void OnInterruptSignal(int) {
    g_interrupted.store(true);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterruptSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void RequestInterrupt() {
    g_interrupted.store(true);
}

bool Interrupted() {
    return g_interrupted.load();
}

void ClearInterrupt() {
    g_interrupted.store(false);
}

}  // namespace travik::ctl
