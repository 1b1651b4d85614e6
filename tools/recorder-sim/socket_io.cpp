/*
 * Wraps non-blocking POSIX sockets for the simulator. Each helper first tries the call and, on
 * EAGAIN, waits in PollWithStop, which watches the socket and the StopSignal eventfd together and
 * lets the signal win. Reads keep one deadline for the whole request, while writes restart their
 * time-out whenever bytes leave. While a write or an idle wait blocks, incoming bytes are read and
 * dropped so that the peer's end is noticed. UniqueFd owns each descriptor and closes it once.
 */
#include "socket_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace travik::sim {

namespace {

using Clock = std::chrono::steady_clock;

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// Turns a deadline into a poll() time-out. It gives 0 once the deadline has passed, so poll
// returns at once, and caps the value at 1,000,000 so it fits the int parameter.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
    if (left <= 0) {
        return 0;
    }
    return left > 1'000'000 ? 1'000'000 : static_cast<int>(left);
}

// Polls `fd` for `events` together with the stop signal.
// Returns the fd's revents, 0 on time-out, -1 when stopped or on error.
int PollWithStop(int fd, short events, int timeoutMs, const StopSignal& stop) {
    // Slot 1 is the stop eventfd, which is never drained, so once it is signalled every later poll
    // returns at once. Stop is checked before the fd's events, so it wins even when data is also
    // ready. EINTR retries with the full timeoutMs.
    std::array<pollfd, 2> fds{{{fd, events, 0}, {stop.fd(), POLLIN, 0}}};
    for (;;) {
        const int n = ::poll(fds.data(), fds.size(), timeoutMs);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || (fds[1].revents & POLLIN)) {
            return -1;
        }
        return n == 0 ? 0 : fds[0].revents;
    }
}

// Reads and drops what the peer sent; false when it has ended.
bool DrainIncoming(int fd) {
    // Reads until nothing is pending. EAGAIN or EINTR ends the loop with true; 0 (the peer's end)
    // or any other error gives false.
    std::array<std::uint8_t, 512> scratch{};
    for (;;) {
        const ssize_t n = ::recv(fd, scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (n > 0) {
            continue;
        }
        if (n == 0) {
            return false;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

bool ParseAddress(const std::string& address, std::uint16_t port, sockaddr_in& out,
                  std::string& error) {
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &out.sin_addr) != 1) {
        error = "not a dotted IPv4 address: " + address;
        return false;
    }
    return true;
}

UniqueFd BoundSocket(int type, const std::string& address, std::uint16_t port, std::string& error) {
    sockaddr_in sa{};
    if (!ParseAddress(address, port, sa, error)) {
        return {};
    }
    // Non-blocking, so every read and write can be bounded by PollWithStop.
    UniqueFd fd(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        error = std::string("socket: ") + ErrorText(errno);
        return {};
    }
    // Only TCP sockets get SO_REUSEADDR; the UDP socket binds without it.
    if (type == SOCK_STREAM) {
        // Lets a reboot listen again on its port while old connections linger.
        const int one = 1;
        ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    // On failure the UniqueFd leaves scope and closes the socket, and an invalid one is returned
    // with the reason.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        error = "bind " + address + ":" + std::to_string(port) + ": " + ErrorText(errno);
        return {};
    }
    return fd;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this check, Reset would close this very descriptor and Release would then hand back
    // -1.
    if (this != &other) {
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

int UniqueFd::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::Reset() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// An eventfd is readable while its counter is non-zero, so the first Signal makes it readable for
// good.
StopSignal::StopSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void StopSignal::Signal() const {
    const std::uint64_t one = 1;
    // Each call adds 1 to the counter, and the result of the write is ignored.
    [[maybe_unused]] const ssize_t n = ::write(fd_.get(), &one, sizeof one);
}

bool StopSignal::IsSignalled() const {
    pollfd p{fd_.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

const char* IoStatusText(IoStatus status) {
    switch (status) {
        case IoStatus::kOk:
            return "ok";
        case IoStatus::kClosed:
            return "closed by peer";
        case IoStatus::kTimeout:
            return "time-out";
        case IoStatus::kStopped:
            return "stopped";
        case IoStatus::kError:
            return "socket error";
    }
    return "?";
}

IoStatus ReadExact(int fd, Bytes out, Millis timeout, const StopSignal& stop) {
    // The deadline is fixed at the start, so `timeout` bounds the whole read rather than the gaps
    // between pieces. On kTimeout or kClosed, the bytes already read stay in `out`.
    const auto deadline = Clock::now() + timeout;
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::recv(fd, out.data() + got, out.size() - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) {
            return IoStatus::kClosed;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return IoStatus::kError;
        }
        const int r = PollWithStop(fd, POLLIN, RemainingMs(deadline), stop);
        if (r < 0) {
            return IoStatus::kStopped;
        }
        if (r == 0) {
            return IoStatus::kTimeout;
        }
    }
    return IoStatus::kOk;
}

IoStatus WriteAll(int fd, std::span<const ConstBytes> parts, Millis timeout,
                  const StopSignal& stop) {
    // Empty parts are skipped, so only non-empty ones count toward the eight. A ninth non-empty
    // part gives kError before anything is sent, and with no non-empty parts the result is kOk at
    // once.
    constexpr std::size_t kMaxParts = 8;
    std::array<iovec, kMaxParts> iov{};
    std::size_t count = 0;
    for (const auto& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (count == kMaxParts) {
            return IoStatus::kError;
        }
        iov[count++] = {const_cast<std::uint8_t*>(part.data()), part.size()};
    }
    std::size_t first = 0;
    auto deadline = Clock::now() + timeout;
    while (first < count) {
        msghdr msg{};
        msg.msg_iov = iov.data() + first;
        msg.msg_iovlen = count - first;
        const ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            // Moves past the bytes sent. For example, with parts of 10 and 100 bytes and 30 sent,
            // the first part is used up (left 20), and the second then starts 20 bytes in with 80
            // left.
            auto left = static_cast<std::size_t>(n);
            while (first < count && left >= iov[first].iov_len) {
                left -= iov[first].iov_len;
                ++first;
            }
            if (first < count) {
                iov[first].iov_base = static_cast<std::uint8_t*>(iov[first].iov_base) + left;
                iov[first].iov_len -= left;
            }
            deadline = Clock::now() + timeout;  // progress restarts the time-out
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EPIPE || errno == ECONNRESET) {
            return IoStatus::kClosed;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return IoStatus::kError;
        }
        // POLLIN is watched too, so a peer that sends or ends while we wait for room is noticed
        // rather than timed out.
        const int r = PollWithStop(fd, POLLOUT | POLLIN, RemainingMs(deadline), stop);
        if (r < 0) {
            return IoStatus::kStopped;
        }
        if (r == 0) {
            return IoStatus::kTimeout;
        }
        if ((r & POLLIN) && !DrainIncoming(fd)) {
            return IoStatus::kClosed;
        }
        // An error or hang-up is reported as kClosed, not kError.
        if (r & (POLLERR | POLLHUP)) {
            return IoStatus::kClosed;
        }
    }
    return IoStatus::kOk;
}

IoStatus WriteAll(int fd, ConstBytes data, Millis timeout, const StopSignal& stop) {
    const std::array<ConstBytes, 1> parts{data};
    return WriteAll(fd, parts, timeout, stop);
}

IoStatus IdleWait(int fd, Millis duration, const StopSignal& stop) {
    // Incoming data does not extend the wait: it is drained and the wait resumes for the time
    // still left.
    const auto deadline = Clock::now() + duration;
    for (;;) {
        const int r = PollWithStop(fd, POLLIN, RemainingMs(deadline), stop);
        if (r < 0) {
            return IoStatus::kStopped;
        }
        if (r == 0) {
            return IoStatus::kOk;
        }
        if (!DrainIncoming(fd) || (r & (POLLERR | POLLHUP))) {
            return IoStatus::kClosed;
        }
    }
}

IoStatus WaitReadable(int fd, Millis timeout, const StopSignal& stop) {
    const int r = PollWithStop(fd, POLLIN, RemainingMs(Clock::now() + timeout), stop);
    if (r < 0) {
        return IoStatus::kStopped;
    }
    if (r == 0) {
        return IoStatus::kTimeout;
    }
    // Waking without POLLIN means only an error or hang-up was reported.
    return (r & POLLIN) ? IoStatus::kOk : IoStatus::kError;
}

bool SleepUnlessStopped(Millis duration, const StopSignal& stop) {
    // An interruptible sleep on the stop eventfd alone. EINTR resumes toward the same deadline,
    // and any other poll failure counts as time passed.
    pollfd p{stop.fd(), POLLIN, 0};
    const auto deadline = Clock::now() + duration;
    for (;;) {
        const int n = ::poll(&p, 1, RemainingMs(deadline));
        if (n > 0) {
            return false;
        }
        if (n == 0 || errno != EINTR) {
            return true;
        }
    }
}

void CloseGracefully(UniqueFd& fd) {
    if (!fd.valid()) {
        return;
    }
    ::shutdown(fd.get(), SHUT_WR);
    // Reading stops after 300 ms, after 64 KiB, at the peer's end or on a hard error, so a peer
    // that keeps sending cannot hold the close open.
    constexpr int kLingerMs = 300;
    constexpr std::size_t kMaxDrain = std::size_t{64} * 1024;
    const auto deadline = Clock::now() + Millis(kLingerMs);
    std::array<std::uint8_t, 2048> scratch{};
    std::size_t drained = 0;
    while (drained < kMaxDrain) {
        pollfd p{fd.get(), POLLIN, 0};
        if (::poll(&p, 1, RemainingMs(deadline)) <= 0) {
            break;
        }
        const ssize_t n = ::recv(fd.get(), scratch.data(), scratch.size(), MSG_DONTWAIT);
        // Continues only on EAGAIN or EINTR; 0 or any other error stops the draining.
        if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
            break;
        }
        drained += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    fd.Reset();
}

UniqueFd ListenTcp(const std::string& address, std::uint16_t port, std::string& error) {
    UniqueFd fd = BoundSocket(SOCK_STREAM, address, port, error);
    if (fd.valid() && ::listen(fd.get(), 64) != 0) {
        error = std::string("listen: ") + ErrorText(errno);
        fd.Reset();
    }
    return fd;
}

UniqueFd BindUdp(const std::string& address, std::uint16_t port, std::string& error) {
    return BoundSocket(SOCK_DGRAM, address, port, error);
}

std::uint16_t LocalPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Reads back the port the kernel chose when 0 was asked for; gives 0 if the query fails.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        return 0;
    }
    return ntohs(sa.sin_port);
}

}  // namespace travik::sim
