// The reachability probe of the connection-check address: one ICMP echo
// request of 45 bytes, answered within a second or not.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "protocol/icmp.h"

namespace travik::session {

class GatewayProbe {
  public:
    // 1 when an echo answer arrived within one second, 0 otherwise (lookup
    // failures and socket errors included).
    virtual int PingAddress(const std::string& text);

    // The next request: identifier and sequence counters (both from 1) with
    // the given tick count; each call advances both counters.
    std::array<std::uint8_t, protocol::kEchoRequestSize> NextRequest(std::uint32_t tick);

  private:
    std::atomic<std::uint32_t> identifier_{1};
    std::atomic<std::uint32_t> sequence_{1};
};

// The probe object of the running program.
GatewayProbe& TheGatewayProbe();
// Replaces it (tests); nullptr restores the real one.
void SetGatewayProbe(GatewayProbe* probe);

}  // namespace travik::session
