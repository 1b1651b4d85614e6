// Ports on 127.0.0.1 for tests that must name a port before the code under
// test binds it, or that need a port where nobody listens. A port that was
// merely free a moment ago can be taken meanwhile by another test running
// beside this one; these stay taken by the test for as long as it holds them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace travik::test {

// A socket of `type` (SOCK_STREAM, SOCK_DGRAM) bound to 127.0.0.1 and a port
// the system picks, which `port` receives; -1 when that fails. With
// `reuseAddress` other sockets that ask for it may bind the port too.
inline int BindLoopback(int type, std::uint16_t& port, bool reuseAddress = false) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (reuseAddress) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// Holds a port on 127.0.0.1 for the life of the object.
//
// TCP: a bound socket that never listens, so connecting to the port is
// refused until a server binds it (with SO_REUSEADDR, as every server of the
// project does) and listens there.
//
// UDP: a socket bound to the port and connected to a peer that never sends,
// so it receives nothing itself; code under test binds the same port (with
// SO_REUSEADDR, as the engine does) and gets every datagram. Nobody else can
// bind the port meanwhile.
class ReservedPort {
  public:
    enum Kind { kTcp, kUdp };

    explicit ReservedPort(Kind kind)
        : fd_(BindLoopback(kind == kTcp ? SOCK_STREAM : SOCK_DGRAM, port_, true)) {
        if (fd_ < 0) {
            throw std::runtime_error("no port to reserve");
        }
        if (kind == kUdp) {
            // 127.0.0.3 port 9 sends nothing here.
            sockaddr_in silent{};
            silent.sin_family = AF_INET;
            silent.sin_addr.s_addr = htonl(0x7F000003);
            silent.sin_port = htons(9);
            ::connect(fd_, reinterpret_cast<sockaddr*>(&silent), sizeof silent);
        }
    }
    ~ReservedPort() { ::close(fd_); }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    std::uint16_t port() const { return port_; }

  private:
    std::uint16_t port_ = 0;
    int fd_ = -1;
};

}  // namespace travik::test
