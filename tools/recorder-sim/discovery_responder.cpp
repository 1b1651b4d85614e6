/*
 * Answers UDP discovery datagrams on behalf of the simulated recorder. ServeDiscovery waits on the
 * socket and the stop signal, then hands each IPv4 datagram to a Responder. The Responder decodes
 * the datagram and answers a search with the settings currently in the configuration block. A
 * set-up or reset request first has to name this recorder's MAC and a valid account, and set-up
 * also needs a usable web port. It then changes the state, asks for a reboot and replies with the
 * new settings. Every reply goes to the sender's address but to the configured answer port.
 */
#include "discovery_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

#include "protocol/config_fields.h"
#include "protocol/discovery.h"

namespace travik::sim {

namespace {

using protocol::DiscoveryDatagram;

class Responder {
  public:
    Responder(ServerContext& context, int fd) : c_(context), fd_(fd) {}

    void Handle(ConstBytes bytes, const sockaddr_in& from);

  private:
    DiscoveryDatagram CurrentSettings(const std::string& keyword) const;
    void Answer(const DiscoveryDatagram& answer, const sockaddr_in& from);

    ServerContext& c_;
    const int fd_;
};

// Config() hands back a copy of the block, so the fields are parsed from that copy and stay
// consistent even while another thread writes the live block.
DiscoveryDatagram Responder::CurrentSettings(const std::string& keyword) const {
    ConfigBytes block = c_.state.Config();
    const protocol::ConfigBlock config(block);
    const auto network = config.Network();
    DiscoveryDatagram d;
    d.keyword = keyword;
    d.mac = config.Mac();
    d.address = network.Ip();
    d.port = network.WebPort();
    d.mask = network.NetMask();
    d.gateway = network.Gateway();
    d.dns = network.Dns();
    d.typeOrResult = c_.options.deviceType;
    return d;
}

// An answer that cannot be encoded is dropped without sending anything.
void Responder::Answer(const DiscoveryDatagram& answer, const sockaddr_in& from) {
    const auto bytes = protocol::EncodeDatagram(answer);
    if (!bytes) {
        return;
    }
    sockaddr_in to = from;
    // Only the port is replaced: the reply goes to the sender's IP address but to the configured
    // answer port, not to the port the request came from.
    to.sin_port = htons(c_.options.discoveryAnswerPort);
    ::sendto(fd_, bytes->data(), bytes->size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
}

void Responder::Handle(ConstBytes bytes, const sockaddr_in& from) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    const std::string peer = text;
    const auto request = protocol::DecodeDatagram(bytes);
    if (!request) {
        c_.log.Refused(peer + ": discovery datagram of " + std::to_string(bytes.size()) + " bytes");
        return;
    }
    if (request->keyword == protocol::kSearchKeyword) {
        c_.log.Info(peer + ": discovery search");
        Answer(CurrentSettings(request->keyword), from);
        return;
    }
    const bool setup = request->keyword == protocol::kSetupKeyword;
    if (!setup && request->keyword != protocol::kResetKeyword) {
        c_.log.Refused(peer + ": discovery keyword \"" + request->keyword + "\"");
        return;
    }
    // A request for a different MAC gets no reply at all, while a wrong login below still gets an
    // answer with the failure result.
    if (request->mac != c_.state.Mac()) {
        c_.log.Info(peer + ": " + request->keyword + " for another recorder ignored");
        return;
    }
    // The settings are read before checking the account so that the failure replies carry the
    // current network values with only the result replaced.
    DiscoveryDatagram answer = CurrentSettings(request->keyword);
    if (!c_.state.CheckAnyAccount(request->userName, request->password)) {
        c_.log.Refused(peer + ": " + request->keyword + " with a wrong user name or password");
        answer.typeOrResult = protocol::kSetupWrongLogin;
        Answer(answer, from);
        return;
    }
    // The port arrives wider than 16 bits, so 0 and anything above 65535 are refused before the
    // cast to uint16_t below.
    if (setup && (request->port == 0 || request->port > 0xFFFF)) {
        c_.log.Refused(peer + ": set-up with web port " + std::to_string(request->port));
        answer.typeOrResult = 2;
        Answer(answer, from);
        return;
    }
    if (setup) {
        c_.state.SetNetwork(request->address, request->mask, request->gateway, request->dns,
                            static_cast<std::uint16_t>(request->port));
        c_.log.Info(peer + ": network set to " + protocol::DottedText(request->address) + " port " +
                    std::to_string(request->port) + " (still serving on " + c_.options.address +
                    ")");
    } else {
        c_.state.FactoryReset();
        c_.log.Info(peer + ": reset to factory settings");
    }
    // The settings are read again after SetNetwork or FactoryReset so that the reply reports the
    // values just stored.
    answer = CurrentSettings(request->keyword);
    answer.typeOrResult = protocol::kSetupDone;
    c_.requestReboot();
    Answer(answer, from);
}

}  // namespace

// Runs until the stop descriptor becomes readable or poll fails for any reason other than EINTR.
void ServeDiscovery(ServerContext& context, int fd, const StopSignal& stop) {
    Responder responder(context, fd);
    std::array<std::uint8_t, 2048> buffer{};
    for (;;) {
        std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}}};
        const int n = ::poll(fds.data(), fds.size(), -1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A pending stop wins even when a datagram is waiting at the same time.
        if (n < 0 || (fds[1].revents & POLLIN)) {
            return;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_DONTWAIT keeps a wake-up that finds no datagram from blocking the loop, since it
        // then just polls again.
        const ssize_t got = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0 || from.sin_family != AF_INET) {
            continue;
        }
        responder.Handle(ConstBytes(buffer.data(), static_cast<std::size_t>(got)), from);
    }
}

}  // namespace travik::sim
