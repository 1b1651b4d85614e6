// The three discovery exchanges over UDP: the search for recorders, the IP
// set-up of one recorder, and its reset to factory settings. The target
// address and the three ports come from the globals so that tests stay on
// loopback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "protocol/discovery.h"

namespace travik::protocol {

inline constexpr std::uint32_t kSearchWindowMs = 10000;
inline constexpr std::uint32_t kAnswerWaitMs = 7000;
// The most answers one search lists: far more recorders than a network holds.
// Beyond it, answers are still read until the window ends but not listed, so
// that a flood of datagrams can't grow the list without end.
inline constexpr std::size_t kMaxFoundDevices = 1024;

// Sends one datagram from the own address and the request port to the
// discovery target; true when it went out.
bool SendBroadcast(ConstBytes datagram);

// One search: the request, then every answer for up to 10 seconds (each wait
// at most 7 seconds), in arrival order, at most kMaxFoundDevices. `found` is called for each answer
// as it arrives (on the calling thread). Message 4006 when the answer port can't be bound.
std::vector<FoundDevice> RunSearch(const std::function<void(const FoundDevice&)>& found = {});

// The fields of the dialog's detail controls.
struct NetworkEdit {
    std::string address, mac, mask, gateway, dns;
    std::uint32_t port = 0;
};
struct Authority {
    std::string userName, password;
};

// "APPLY": new network settings for the selected recorder. `askAuthority`
// is the "Confirm Authority" dialog (nothing: cancelled). Returns the number
// of the message shown, 0 when none was (cancelled).
std::uint32_t SetUpDevice(const std::optional<FoundDevice>& selected,
                          const std::function<std::optional<Authority>()>& askAuthority,
                          const NetworkEdit& edit);

// "RESET DEFAULT": the recorder back to factory settings, with its current
// address, mask, gateway and DNS server and the dialog's web port.
std::uint32_t ResetDevice(const std::optional<FoundDevice>& selected,
                          const std::function<std::optional<Authority>()>& askAuthority,
                          std::uint32_t port);

}  // namespace travik::protocol
