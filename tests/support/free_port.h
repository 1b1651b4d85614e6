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

    explicit ReservedPort(Kind kind) {
        fd_ = ::socket(AF_INET, (kind == kTcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
            Close();
            throw std::runtime_error("no port to reserve");
        }
        port_ = ntohs(a.sin_port);
        if (kind == kUdp) {
            // 127.0.0.3 port 9 sends nothing here.
            sockaddr_in silent{};
            silent.sin_family = AF_INET;
            silent.sin_addr.s_addr = htonl(0x7F000003);
            silent.sin_port = htons(9);
            ::connect(fd_, reinterpret_cast<sockaddr*>(&silent), sizeof silent);
        }
    }
    ~ReservedPort() { Close(); }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    std::uint16_t port() const { return port_; }

  private:
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace travik::test
