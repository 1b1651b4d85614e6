// Host-name look-up that a stop request can end. The system's resolver may
// block for tens of seconds when the network is gone; it runs on a helper
// thread of its own, and the caller waits for its answer like any other
// platform wait: a stop request unwinds the caller at once, and the helper
// finishes later on state it shares with nobody but the abandoned wait.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace travik::platform {

// The first IPv4 address of `name` (network byte order), or nothing when it
// can't be resolved. Throws ThreadStopped when the calling thread's stop is
// requested meanwhile.
std::optional<std::uint32_t> LookUpIPv4(const std::string& name);

// What the helper thread runs: the system's resolver, unless a test put a
// slow or scripted one in its place (empty restores the system's).
using HostResolver = std::function<std::optional<std::uint32_t>(const std::string& name)>;
void SetHostResolver(HostResolver resolver);

}  // namespace travik::platform
