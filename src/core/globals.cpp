/*
 * Holds the single program-wide settings object and the command port, and puts both back to their
 * start values on request.
 */
#include "core/globals.h"

namespace travik {

AppGlobals g_Globals;
std::atomic<std::uint16_t> g_wPortNumber{0};

void ResetGlobals() {
    AppGlobals& g = g_Globals;
    g.brightness = 0;
    g.contrast = 96;
    g.saturation = 0;
    g.imageResolution = 2;
    g.userName = "admin";
    g.password = "";
    g.serverName = "192.168.1.10";
    g.serverAddress = "192.168.1.10";
    g.streamAddress = "";
    g.serverPort = 80;
    g.pendingPort = 0;
    g.subPort = 8888;
    g.desktopDirectory = "";
    g.localAddress = "";
    g.discoveryTarget = "255.255.255.255";
    g.discoverySendPort = 3333;
    g.discoveryDevicePort = 7777;
    g.discoveryAnswerPort = 3332;
    // g_wPortNumber lies outside AppGlobals, so the reset must clear it separately.
    g_wPortNumber = 0;
}

}  // namespace travik
