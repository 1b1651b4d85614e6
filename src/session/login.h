// The login: the record sent as command 0, the parsing of the recorder's
// reply into the shared record, the login thread and the start-up login loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "core/ports.h"

namespace travik::session {

inline constexpr std::size_t kLoginRecordArea = 64;
inline constexpr std::size_t kLoginReplyCapacity = 64;
inline constexpr std::uint32_t kLoginTimeLimitMs = 20000;

// Login results.
inline constexpr std::uint16_t kLoginRunning = 100;  // also: failed, no specific reason
inline constexpr std::uint16_t kLoginVersionError = 101;
inline constexpr std::uint16_t kLoginTooManyUsers = 102;
inline constexpr std::uint16_t kLoginRefused = 103;

bool IsLoggedIn(std::uint16_t loginResult);  // 0, 500, 550 or 600

// "%s;%s;%s;%d;%d;%d": client version, user, password, selected channel,
// image quality, resolution code (1 or 2; any other "Image Resolution" is
// replaced by 2, also in the setting). Nothing when it does not fit the
// 64-byte area: it is refused rather than cut.
std::optional<std::string> BuildLoginRecord();

// Parses a login reply into the record. False, with w_LoginResult 100, when
// the reply is too short for its tail.
bool ParseLoginReply(ConstBytes reply);

// `b_UserLevelIndex` from a login result (0 → 0, 500 → 1, 600 → 2, 550 → 3).
void UpdateUserLevelIndex(std::uint16_t loginResult);

// One login transaction: record, w_LoginResult 100, command 0 with 5-second
// time-outs, then the reply parsed. `showStatus` puts the failing step into
// the status line. True when the transaction succeeded and was parsed.
bool RunLoginTransaction(bool showStatus);

// The login thread's body: one login, then h_LoginFinishEvent, always.
std::uint32_t sendLoginControlCommand();

// The message of a failed login result.
std::uint32_t LoginFailureMessage(std::uint16_t loginResult);

// The start-up login loop: true once logged in; false when the dialog was
// cancelled, a field was empty (message 4081) or the login thread could not
// be started. Twenty seconds without an answer show 4008 and end the
// program through the exit hook.
bool StartupLogin(LoginDialogPort& dialog, ProgressPort& progress);

}  // namespace travik::session
