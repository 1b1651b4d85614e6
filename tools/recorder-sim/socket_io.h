// Plain POSIX socket helpers of the simulator: every wait is a poll() that
// also watches a stop signal, so that stopping the recorder wakes every
// connection at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/bytes.h"

namespace travik::sim {

using Millis = std::chrono::milliseconds;

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int Release();
    void Reset();

  private:
    int fd_ = -1;
};

// A one-way latch readable through a file descriptor (an eventfd that is
// never drained): once signalled, every poll that includes it wakes.
class StopSignal {
  public:
    StopSignal();
    void Signal() const;
    bool IsSignalled() const;
    int fd() const { return fd_.get(); }

  private:
    UniqueFd fd_;
};

enum class IoStatus { kOk, kClosed, kTimeout, kStopped, kError };

const char* IoStatusText(IoStatus status);

// Reads exactly out.size() bytes; kClosed when the peer ends first.
IoStatus ReadExact(int fd, Bytes out, Millis timeout, const StopSignal& stop);

// Writes all of `parts` in order (gathered, so a record and its picture leave
// in one call when the socket takes them). While waiting for room, data from
// the peer is read and dropped, and an end from the peer is noticed.
IoStatus WriteAll(int fd, std::span<const ConstBytes> parts, Millis timeout,
                  const StopSignal& stop);
IoStatus WriteAll(int fd, ConstBytes data, Millis timeout, const StopSignal& stop);

// Waits `duration` while watching the peer: kOk when the time has passed,
// kClosed when the peer ended, kStopped on the stop signal.
IoStatus IdleWait(int fd, Millis duration, const StopSignal& stop);

// Waits until `fd` is readable (kOk), the time is up (kTimeout) or stopped.
IoStatus WaitReadable(int fd, Millis timeout, const StopSignal& stop);

// Sleeps unless stopped; false when stopped.
bool SleepUnlessStopped(Millis duration, const StopSignal& stop);

// Ends our side and reads what the peer still sends for a short while, so
// that unread request bytes do not turn our close into a reset that would
// destroy the reply before the peer reads it.
void CloseGracefully(UniqueFd& fd);

// A non-blocking TCP listener on exactly `address` (dotted IPv4) and `port`
// (0 = any free port). Invalid on failure, with the reason in `error`.
UniqueFd ListenTcp(const std::string& address, std::uint16_t port, std::string& error);

// A non-blocking UDP socket bound to exactly `address` and `port`.
UniqueFd BindUdp(const std::string& address, std::uint16_t port, std::string& error);

std::uint16_t LocalPort(int fd);

}  // namespace travik::sim
