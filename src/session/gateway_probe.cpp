/*
 * Sends one ICMP echo request to a host given as text and reports whether anything answers within
 * a second. PingAddress opens a non-blocking ICMP socket, resolves the text to an IPv4 address,
 * sends a packet from NextRequest and waits for the socket to become readable. Every failure along
 * the way gives 0. TheGatewayProbe returns a function-local static object unless SetGatewayProbe
 * has installed another one.
 */
#include "session/gateway_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/host_lookup.h"
#include "platform/socket_wait.h"

namespace travik::session {
namespace {

// An unprivileged ICMP datagram socket where the system allows it, a raw one
// otherwise.
int OpenIcmpSocket() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    }
    return fd;
}

// Closes the socket on every return from PingAddress. Copying is deleted so that the descriptor is
// closed exactly once.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::array<std::uint8_t, protocol::kEchoRequestSize> GatewayProbe::NextRequest(std::uint32_t tick) {
    std::array<std::uint8_t, protocol::kEchoRequestSize> packet{};
    // fetch_add returns the value before the increment, so the first request carries identifier 1
    // and sequence 1. The 32-bit counters are cut to 16 bits, so after 65535 the packet values
    // start again from 0.
    const auto identifier = static_cast<std::uint16_t>(identifier_.fetch_add(1));
    const auto sequence = static_cast<std::uint16_t>(sequence_.fetch_add(1));
    protocol::BuildEchoRequest(packet, identifier, sequence, tick);
    return packet;
}

int GatewayProbe::PingAddress(const std::string& text) {
    Descriptor socket(OpenIcmpSocket());
    if (socket.get() < 0) {
        return 0;
    }
    const auto found = platform::LookUpIPv4(text);
    if (!found) {
        return 0;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = *found;

    const auto packet = NextRequest(platform::GetTickCount());
    if (::sendto(socket.get(), packet.data(), packet.size(), 0,
                 reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
        return 0;
    }
    // A one-second wait for readability; a timeout or error reports the host as unreachable.
    if (platform::WaitSocket(socket.get(), false, 1000) != platform::SocketWait::Ready) {
        return 0;
    }
    std::array<std::uint8_t, protocol::kEchoAnswerCapacity> answer{};
    // Any datagram received counts as the answer; its contents are not examined.
    return ::recv(socket.get(), answer.data(), answer.size(), 0) >= 0 ? 1 : 0;
}

namespace {
std::atomic<GatewayProbe*> g_replacement{nullptr};
}

// The replacement is read on every call, so a probe set later takes effect at once. The caller
// keeps ownership, so the replacement must outlive its installation.
GatewayProbe& TheGatewayProbe() {
    static GatewayProbe probe;
    GatewayProbe* replacement = g_replacement.load();
    return replacement ? *replacement : probe;
}

void SetGatewayProbe(GatewayProbe* probe) {
    g_replacement = probe;
}

}  // namespace travik::session
