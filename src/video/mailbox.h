// The one-slot mailbox to the window's message thread: a code plus the two
// mailbox semaphores of AppKernelObject. Any thread may post; a poster that
// finds the slot busy waits until the message thread has finished the
// previous code, so codes are handled strictly in order.
#pragma once

#include <cstdint>

namespace travik::video {

// Mailbox codes.
inline constexpr std::uint32_t kMailboxReLogin = 1;       // reset the pipeline and log in again
inline constexpr std::uint32_t kMailboxShowFrame = 2;     // draw the current frame
inline constexpr std::uint32_t kMailboxLayoutChange = 3;  // send 0x420 to the window
inline constexpr std::uint32_t kMailboxStartAlarmSound = 4;
inline constexpr std::uint32_t kMailboxStopAlarmSound = 5;

// Waits without limit for the slot to be free, stores `code` in
// dw_MessageTriggerCode and signals h_MessageTriggerSemaphore. When the
// mailbox semaphores are gone (shutdown) the code is dropped.
void PostWindowMessage(std::uint32_t code);

// The same with a bound: false when the slot stayed busy for `milliseconds`
// (or the mailbox is gone) and the code was not posted. For threads that
// must not wait on the message thread without limit (the GUI thread).
bool TryPostWindowMessage(std::uint32_t code, std::uint32_t milliseconds);

}  // namespace travik::video
