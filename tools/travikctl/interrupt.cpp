#include "interrupt.h"

#include <atomic>

#include "platform/sync.h"

namespace travik::ctl {
namespace {

// The first signal received; 0 for none.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "raised from a signal handler");

extern "C" void OnInterruptSignal(int signal) {
    RequestInterrupt(signal);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterruptSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of standard input (the password prompt) ends.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void RequestInterrupt(int signal) {
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
    platform::RequestAdoptedThreadStop();
}

bool Interrupted() {
    return g_signal.load() != 0;
}

void ClearInterrupt() {
    g_signal.store(0);
}

int InterruptStatus() {
    const int signal = g_signal.load();
    return 128 + (signal != 0 ? signal : SIGINT);
}

}  // namespace travik::ctl
