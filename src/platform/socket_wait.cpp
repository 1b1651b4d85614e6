/*
 * Polls the socket together with the calling thread's stop descriptor. After every wake-up it
 * recomputes the time left until a fixed deadline, so retries after interruptions don't stretch
 * the total wait.
 */
#include "platform/socket_wait.h"

#include <poll.h>

#include <cerrno>
#include <chrono>

#include "platform/clock.h"
#include "platform/sync.h"

namespace travik::platform {

SocketWait WaitSocket(int fd, bool forWrite, std::uint32_t milliseconds) {
    using Clock = std::chrono::steady_clock;
    const bool infinite = milliseconds == kInfinite;
    const auto deadline =
        Clock::now() + (infinite ? Clock::duration(0) : ScaledDuration(milliseconds));
    pollfd fds[2] = {};
    fds[0].fd = fd;
    fds[0].events = forWrite ? POLLOUT : POLLIN;
    fds[1].fd = StopDescriptorForThisThread();
    fds[1].events = POLLIN;
    // When the thread has no stop descriptor (-1), the socket is polled alone.
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    for (;;) {
        ThrowIfStopRequested();
        int timeout = -1;
        if (!infinite) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            // Each poll waits at most 1,000,000 ms, and the loop polls again until the deadline; a
            // deadline already passed polls once with a timeout of 0.
            timeout = left > 0 ? static_cast<int>(left < 1000000 ? left : 1000000) : 0;
        }
        const int rc = ::poll(fds, count, timeout);
        if (rc < 0) {
            if (errno == EINTR) {
                continue;
            }
            return SocketWait::Error;
        }
        if (count == 2 && fds[1].revents != 0) {
            // Checked before the socket's result, so a stop request wins over a socket that became
            // ready at the same moment.
            ThrowIfStopRequested();
        }
        if (fds[0].revents != 0) {
            // Errors and hang-ups count as ready: the following call reports them.
            return SocketWait::Ready;
        }
        if (!infinite && Clock::now() >= deadline) {
            return SocketWait::Timeout;
        }
    }
}

}  // namespace travik::platform
