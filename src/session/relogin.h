// ReLogin_Thread: after a lost connection (or the CONNECT button) it logs in
// again and again, with a growing wait, until the recorder accepts it; then
// the picture flow and the life-time count restart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ports.h"

namespace travik::session {

// Status codes posted to the main window as message 0x41B (code in the first
// parameter, a value in the second).
inline constexpr std::uint32_t kStatusElapsed = 0;
inline constexpr std::uint32_t kStatusStartLogin = 1;
inline constexpr std::uint32_t kStatusLoginFailed = 3;
inline constexpr std::uint32_t kStatusConnected = 5;
inline constexpr std::uint32_t kStatusDisconnected = 6;
inline constexpr std::uint32_t kStatusTooManyUsers = 7;
inline constexpr std::uint32_t kStatusGateway = 8;

inline constexpr std::uint32_t kMaxBackoffMs = 60000;

// The wait after failed attempt number `attempts` (counted from 0):
// (attempts / 2000 + 1) x 3000 ms, at most 60000 ms.
std::uint32_t BackoffMs(std::uint64_t attempts);

// The thread body. `firstAttempt` starts the attempt counter (0 in the
// program; tests start it near a back-off step).
std::uint32_t ReLogin_Thread(std::uint64_t firstAttempt = 0);

// Who asks for a re-login: the user's CONNECT, or the pipeline after a lost
// connection (which gives way to a Disconnect the user made before it).
enum class ReLoginCause { User, LostConnection };

// Starting, replacing and stopping the re-login worker are serialized, so
// that there is never more than one (h_ReLoginThread).
//
// Stops an older re-login thread (30 ms, then it is stopped) and starts a new
// one as h_ReLoginThread; false when it can't be created, or when a lost
// connection asks while the user's Disconnect holds re-logins off.
bool StartReLoginThread(std::size_t stackSize, ReLoginCause cause = ReLoginCause::User);

// Stops whichever re-login thread runs (`waitMs` for a natural end, then it
// is stopped). `userDisconnect` holds re-logins of a lost connection off
// until the user connects again.
void StopReLoginThread(std::uint32_t waitMs, bool userDisconnect);

// The re-login behind the engine's ReLoginPort (one for the program).
ReLoginPort& ReLoginService();

// Re-login thread bodies running now, and the most that ever ran at once
// (for tests and diagnostics).
int ReLoginThreadsRunning();
int ReLoginThreadsPeak();
// Starts the peak afresh from the bodies running now.
void ResetReLoginThreadsPeak();

}  // namespace travik::session
