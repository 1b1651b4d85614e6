/*
 * Runs the UDP discovery exchanges: a search that broadcasts one request and collects answers on a
 * bound answer port, and the set-up and reset requests, which share one Exchange routine. Exchange
 * checks the selection, the device type, the authority and whether anything changed. It builds the
 * request through a caller's lambda, binds the answer port and broadcasts. It then reads datagrams
 * until one from the selected device's MAC arrives or the 7-second window runs out. SetUpDevice
 * and ResetDevice differ only in the request they build, the unchanged check and the three message
 * numbers they report. Every path that shows a message returns its number; a cancelled authority
 * dialog returns 0.
 */
#include "protocol/discovery_exchange.h"

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/clock.h"
#include "platform/socket_wait.h"
#include "platform/trace.h"
#include "protocol/blocking_socket.h"
#include "resources/string_ids.h"

namespace travik::protocol {
namespace {

// Longer than a datagram, so that a longer one is seen as such and refused.
constexpr int kReceiveCapacity = 512;

// Listens on all interfaces at the answer port taken from the globals; each caller catches the
// CBlockingSocketException that Create or Bind may throw.
void OpenAnswerSocket(CBlockingSocket& socket) {
    socket.Create(kSocketDatagram);
    socket.Bind(CSockAddr("0.0.0.0", g_Globals.discoveryAnswerPort.load()));
}

// Answer also covers a datagram that did not decode; the caller then finds the optional empty.
enum class AnswerWait { Answer, Timeout, Error };

// Waits up to `milliseconds` for one datagram; decodes it into `answer`.
AnswerWait WaitAnswer(CBlockingSocket& socket, std::uint32_t milliseconds,
                      std::optional<DiscoveryDatagram>& answer) {
    const auto ready = platform::WaitSocket(socket.Descriptor(), false, milliseconds);
    if (ready == platform::SocketWait::Timeout) {
        return AnswerWait::Timeout;
    }
    if (ready == platform::SocketWait::Error) {
        return AnswerWait::Error;
    }
    std::uint8_t buffer[kReceiveCapacity];
    const int n = socket.ReceiveDatagram(buffer, sizeof buffer, nullptr, 0);
    // Only the n bytes received are decoded; a datagram DecodeDatagram does not accept leaves the
    // optional empty, and callers skip it.
    answer = DecodeDatagram(ConstBytes(buffer, static_cast<std::size_t>(n)));
    return AnswerWait::Answer;
}

// The messages Exchange reports for the device's answer: success, wrong login, and any other
// result; failed is also shown when the request can't be built.
struct Outcome {
    std::uint32_t done, wrongLogin, failed;
};

// Steps 1, 2 and 4 to 6 of set-up and reset.
std::uint32_t Exchange(const std::optional<FoundDevice>& selected,
                       const std::function<std::optional<Authority>()>& askAuthority,
                       const std::function<std::optional<DiscoveryBytes>(const Authority&)>& build,
                       const std::function<bool()>& unchanged, const Outcome& outcome) {
    // Shows the message and passes its number on, so each early return both tells the user and
    // reports what was shown.
    auto show = [](std::uint32_t number) {
        ShowMessage(number);
        return number;
    };
    if (!selected) {
        return show(msg::kSelectListItem);
    }
    if (selected->typeCode != kDeviceTypeVideoServer) {
        return show(msg::kCannotModifyNetworkSetting);
    }
    // An empty askAuthority counts as a cancelled dialog: nothing is shown and 0 is returned.
    const auto authority = askAuthority ? askAuthority() : std::nullopt;
    if (!authority) {
        return 0;
    }
    // Both texts must be 1 to 15 characters; a 16-character user name gets kUserNameWrong before
    // the password is looked at.
    if (authority->userName.empty() || authority->userName.size() > 15) {
        return show(msg::kUserNameWrong);
    }
    if (authority->password.empty() || authority->password.size() > 15) {
        return show(msg::kPasswordWrong);
    }
    // Reset passes no unchanged check, so only set-up can stop here.
    if (unchanged && unchanged()) {
        return show(msg::kNetworkSettingUnchanged);
    }
    const auto request = build(*authority);
    if (!request) {
        return show(outcome.failed);
    }
    CBlockingSocket socket;
    try {
        // The answer port is bound before the request goes out, so that a
        // quick answer is not lost.
        OpenAnswerSocket(socket);
    } catch (const CBlockingSocketException&) {
        return show(msg::kConnectError);
    }
    // SendBroadcast sends from its own socket and request port; this socket only receives.
    if (!SendBroadcast(*request)) {
        return show(msg::kConnectError);
    }
    // Only the addressed recorder's answer counts: another device's datagram
    // on the port must not report success. Bounded by the 7-second window.
    const std::uint32_t start = platform::GetTickCount();
    for (;;) {
        // Unsigned subtraction keeps the elapsed time right across a wrap of the tick count.
        const std::uint32_t elapsed = platform::GetTickCount() - start;
        if (elapsed >= kAnswerWaitMs) {
            return show(msg::kSendCommandTimeout);
        }
        std::optional<DiscoveryDatagram> answer;
        AnswerWait wait;
        try {
            // Each wait gets only what is left of the window: if 2500 ms have passed when a
            // foreign datagram is skipped, the next wait is at most 4500 ms.
            wait = WaitAnswer(socket, kAnswerWaitMs - elapsed, answer);
        } catch (const CBlockingSocketException&) {
            return show(msg::kReceiveDataError);
        }
        if (wait == AnswerWait::Timeout) {
            return show(msg::kSendCommandTimeout);
        }
        if (wait == AnswerWait::Error) {
            return show(msg::kConnectError);
        }
        // Undecodable datagrams and answers from other MACs are skipped without restarting the
        // window.
        if (!answer || answer->mac != selected->macBytes) {
            continue;
        }
        switch (answer->typeOrResult) {
            case kSetupDone:
                return show(outcome.done);
            case kSetupWrongLogin:
                return show(outcome.wrongLogin);
            default:
                return show(outcome.failed);
        }
    }
}

// A text that doesn't parse becomes a default Ipv4Address rather than failing the reset.
DeviceNetwork NetworkOf(const FoundDevice& d, std::uint32_t port) {
    DeviceNetwork n;
    n.address = ParseDottedAddress(d.address).value_or(Ipv4Address{});
    n.mask = ParseDottedAddress(d.mask).value_or(Ipv4Address{});
    n.gateway = ParseDottedAddress(d.gateway).value_or(Ipv4Address{});
    n.dns = ParseDottedAddress(d.dns).value_or(Ipv4Address{});
    n.port = port;
    return n;
}

}  // namespace

// Opens a fresh socket for each datagram, with SetSockOpt before Bind and Sendto. On any socket
// exception the error is traced, the socket cleaned up and false returned.
bool SendBroadcast(ConstBytes datagram) {
    CBlockingSocket socket;
    try {
        socket.Create(kSocketDatagram);
        socket.SetSockOpt();
        socket.Bind(CSockAddr(g_Globals.localAddress.Get(), g_Globals.discoverySendPort.load()));
        socket.m_destination =
            CSockAddr(g_Globals.discoveryTarget.Get(), g_Globals.discoveryDevicePort.load());
        socket.Sendto(datagram.data(), static_cast<int>(datagram.size()));
        socket.Close();
        return true;
    } catch (const CBlockingSocketException& e) {
        TRACE("SendBroadcast: %s\n", e.what());
        socket.Cleanup();
        return false;
    }
}

// The answer port is bound before the request goes out. The request carries the own address parsed
// from the globals, or a default one if that text doesn't parse. A failed send is not reported,
// and the loop still waits.
std::vector<FoundDevice> RunSearch(const std::function<void(const FoundDevice&)>& found) {
    std::vector<FoundDevice> devices;
    CBlockingSocket socket;
    try {
        OpenAnswerSocket(socket);
    } catch (const CBlockingSocketException&) {
        ShowMessage(msg::kBindFailed);
        return devices;
    }
    const auto own = ParseDottedAddress(g_Globals.localAddress.Get()).value_or(Ipv4Address{});
    SendBroadcast(BuildSearchRequest(own));

    const std::uint32_t start = platform::GetTickCount();
    // Ends when the 10-second window is over, or when one wait of up to 7 seconds sees no datagram
    // or an error. With no answers at all, the search therefore ends after 7 seconds.
    while (platform::GetTickCount() - start < kSearchWindowMs) {
        std::optional<DiscoveryDatagram> answer;
        AnswerWait wait;
        try {
            wait = WaitAnswer(socket, kAnswerWaitMs, answer);
        } catch (const CBlockingSocketException&) {
            break;
        }
        if (wait != AnswerWait::Answer) {
            break;
        }
        if (!answer || devices.size() >= kMaxFoundDevices) {
            continue;  // not a discovery datagram, or the list is full
        }
        devices.push_back(FoundDeviceFromAnswer(*answer));
        if (found) {
            found(devices.back());
        }
    }
    return devices;
}

std::uint32_t SetUpDevice(const std::optional<FoundDevice>& selected,
                          const std::function<std::optional<Authority>()>& askAuthority,
                          const NetworkEdit& edit) {
    // Compares the dialog's texts with the selected device's texts, so a different spelling of the
    // same value counts as a change. Exchange calls this only after checking that a device is
    // selected.
    auto unchanged = [&] {
        return edit.address == selected->address && edit.mac == selected->mac &&
               edit.mask == selected->mask && edit.gateway == selected->gateway &&
               edit.dns == selected->dns && edit.port == selected->port;
    };
    // Any field that doesn't parse makes the request fail, shown as kApplySettingFailed.
    auto build = [&](const Authority& a) -> std::optional<DiscoveryBytes> {
        const auto mac = ParseMacText(edit.mac);
        const auto address = ParseDottedAddress(edit.address);
        const auto mask = ParseDottedAddress(edit.mask);
        const auto gateway = ParseDottedAddress(edit.gateway);
        const auto dns = ParseDottedAddress(edit.dns);
        if (!mac || !address || !mask || !gateway || !dns) {
            return std::nullopt;
        }
        return BuildSetupRequest(*mac, {*address, *mask, *gateway, *dns, edit.port}, a.userName,
                                 a.password);
    };
    return Exchange(
        selected, askAuthority, build, unchanged,
        {msg::kApplySettingSucceeded, msg::kUserOrPasswordWrong, msg::kApplySettingFailed});
}

std::uint32_t ResetDevice(const std::optional<FoundDevice>& selected,
                          const std::function<std::optional<Authority>()>& askAuthority,
                          std::uint32_t port) {
    // Sends the device's current network with the dialog's port; selected is dereferenced only
    // after Exchange has checked it.
    auto build = [&](const Authority& a) {
        return BuildResetRequest(selected->macBytes, NetworkOf(*selected, port), a.userName,
                                 a.password);
    };
    return Exchange(
        selected, askAuthority, build, {},
        {msg::kResetDefaultSucceeded, msg::kUserOrPasswordWrong, msg::kResetDefaultFailed});
}

}  // namespace travik::protocol
