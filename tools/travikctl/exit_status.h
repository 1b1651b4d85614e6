// Exit statuses of travikctl: one per failure class, so that scripts can tell
// a recorder that is down from a wrong password or a broken reply.
#pragma once

namespace travik::ctl {

inline constexpr int kExitOk = 0;
// The recorder could not be reached (connect, name look-up, no answer).
inline constexpr int kExitConnection = 3;
// The login was refused; the result code is printed with the message.
inline constexpr int kExitLoginRefused = 4;
// The recorder answered, but not as the protocol says, or refused a command.
inline constexpr int kExitProtocol = 5;
// A discovery request was answered with a refusal or a failure.
inline constexpr int kExitDeviceRefused = 6;
// A local file could not be read or written, or holds no valid content.
inline constexpr int kExitLocalFile = 7;
// Unknown command, option, field or value.
inline constexpr int kExitUsage = 2;
// Ended by SIGINT or SIGTERM: 128 + the signal's number (InterruptStatus).

}  // namespace travik::ctl
