/*
 * Turns SIGINT and SIGTERM into a single call of `quit` on the GUI thread. The handler writes a
 * byte to a pipe, and a socket notifier reads that pipe on the GUI thread.
 */
#include "qt/quit_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <memory>

namespace travik::ui {
namespace {

// The handler may only write to a pipe; the GUI thread reads it.
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_requested{false};
std::unique_ptr<QSocketNotifier> g_notifier;

extern "C" void OnSignal(int) {
    const char byte = 1;
    // If the nonblocking pipe is full the byte is lost, but a byte already waiting wakes the
    // notifier anyway.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

QuitOnSignal::QuitOnSignal(std::function<void()> quit) {
    // Without a pipe no handler is installed, and the signals keep their default action.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    g_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier.get(), &QSocketNotifier::activated, [quit] {
        char buffer[16];
        // Empties the pipe so that the notifier does not fire again for signals already seen.
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        // The exchange makes `quit` run once, however many signals arrive.
        if (!g_requested.exchange(true)) {
            quit();
        }
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    // Restores the default actions first, so that no later signal writes to a pipe that has been
    // closed.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    g_notifier.reset();
    for (int& fd : g_pipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

bool QuitRequested() {
    return g_requested.load();
}

}  // namespace travik::ui
