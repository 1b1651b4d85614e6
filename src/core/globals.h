// Program-wide values outside AppKernelObject: the settings kept in globals
// and the current server and credentials.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/shared_value.h"

namespace travik {

struct AppGlobals {
    std::atomic<std::int32_t> brightness{0};
    std::atomic<std::int32_t> contrast{96};
    std::atomic<std::int32_t> saturation{0};
    std::atomic<std::int32_t> imageResolution{2};  // "Image Resolution": 1 or 2

    SharedText userName{"admin"};
    SharedText password;                       // kept in memory only; never written to a file
    SharedText serverName{"192.168.1.10"};     // as typed: dotted address or host name
    SharedText serverAddress{"192.168.1.10"};  // dotted address of the server
    SharedText streamAddress;                  // peer address of the last login, for the stream
    std::atomic<std::uint16_t> serverPort{80};
    // Set while a changed web port waits for the recorder's reboot: commands
    // then still go to g_wPortNumber.
    std::atomic<std::uint32_t> pendingPort{0};
    std::atomic<std::int32_t> subPort{8888};

    SharedText desktopDirectory;
    const std::string clientVersion = "1.0.0.1";  // sent in the login record
    SharedText localAddress;                      // own dotted address, for discovery

    // Discovery endpoints. Overridable so that tests never broadcast.
    SharedText discoveryTarget{"255.255.255.255"};
    std::atomic<std::uint16_t> discoverySendPort{3333};
    std::atomic<std::uint16_t> discoveryDevicePort{7777};
    std::atomic<std::uint16_t> discoveryAnswerPort{3332};
};

extern AppGlobals g_Globals;
extern std::atomic<std::uint16_t> g_wPortNumber;

// Puts every global back to its initial value (tests, and a fresh start).
void ResetGlobals();

}  // namespace travik
