// Readiness waits on a socket that also wake on the calling thread's stop
// request, and run on the platform's time scale.
#pragma once

#include <cstdint>

namespace travik::platform {

enum class SocketWait { Ready, Timeout, Error };

// Waits up to `milliseconds` (kInfinite for no limit) for `fd` to become
// readable (`forWrite` false) or writable. Throws ThreadStopped when the
// calling thread's stop is requested meanwhile.
SocketWait WaitSocket(int fd, bool forWrite, std::uint32_t milliseconds);

}  // namespace travik::platform
