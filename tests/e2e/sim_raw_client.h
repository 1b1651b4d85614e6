// A bare client for tests of the simulated recorder: packets are built by
// hand here, byte by byte, so that the recorder is checked against the wire
// layout and not against the client's own encoders.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recorder_sim.h"

namespace travik::test {

using Bytes96 = std::array<std::uint8_t, 96>;
using Token16 = std::array<std::uint8_t, 16>;

inline std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// "pelvordanux" and a zero, the code (LE), the token, the payload.
inline Bytes96 HandPacket(std::uint32_t code, const Token16& token, std::string_view payload = {}) {
    Bytes96 p{};
    const char keyword[] = "pelvordanux";
    std::memcpy(p.data(), keyword, 12);  // with its zero
    p[12] = static_cast<std::uint8_t>(code);
    p[13] = static_cast<std::uint8_t>(code >> 8);
    p[14] = static_cast<std::uint8_t>(code >> 16);
    p[15] = static_cast<std::uint8_t>(code >> 24);
    std::memcpy(p.data() + 16, token.data(), 16);
    if (!payload.empty()) {
        std::memcpy(p.data() + 32, payload.data(), payload.size() < 64 ? payload.size() : 64);
    }
    return p;
}

class RawConnection {
  public:
    explicit RawConnection(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }

    bool Send(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        while (size > 0) {
            const ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // Exactly `size` bytes, or nothing when the peer ends or is silent for
    // `timeout`.
    std::optional<std::vector<std::uint8_t>> Read(
        std::size_t size, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        std::vector<std::uint8_t> out(size);
        std::size_t got = 0;
        while (got < size) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
                return std::nullopt;
            }
            const ssize_t n = ::recv(fd_, out.data() + got, size - got, 0);
            if (n <= 0) {
                return std::nullopt;
            }
            got += static_cast<std::size_t>(n);
        }
        return out;
    }

    // True when the peer has closed (after draining what it sent).
    bool PeerClosed(std::chrono::milliseconds timeout) {
        std::array<std::uint8_t, 4096> scratch{};
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
                return false;
            }
            const ssize_t n = ::recv(fd_, scratch.data(), scratch.size(), 0);
            if (n <= 0) {
                return true;
            }
        }
    }

  private:
    int fd_ = -1;
};

struct Answer {
    bool ok = false;  // a whole status reply (and its data) arrived
    std::array<std::uint8_t, 14> status{};
    std::vector<std::uint8_t> data;

    std::uint16_t code() const { return Le16(status.data() + 8); }
    std::uint16_t checksum() const { return Le16(status.data() + 10); }
};

// One command transaction: the packet, optional bytes after it, the status
// reply and the data it announces.
inline Answer Transact(std::uint16_t port, const Bytes96& packet,
                       const std::vector<std::uint8_t>& after = {}) {
    Answer a;
    RawConnection c(port);
    if (!c.connected() || !c.Send(packet.data(), packet.size()) ||
        (!after.empty() && !c.Send(after.data(), after.size()))) {
        return a;
    }
    const auto status = c.Read(14);
    if (!status) {
        return a;
    }
    std::memcpy(a.status.data(), status->data(), 14);
    const std::uint16_t length = Le16(a.status.data() + 12);
    if (length > 0) {
        const auto data = c.Read(length);
        if (!data) {
            return a;
        }
        a.data = *data;
    }
    a.ok = true;
    return a;
}

inline std::string LoginText(std::string_view user, std::string_view password,
                             std::string_view version = "1.0.0.1") {
    return std::string(version) + ";" + std::string(user) + ";" + std::string(password) + ";1;1;1";
}

// Logs in and returns the 16-byte token (15 reply bytes and a zero).
inline std::optional<Token16> HandLogin(std::uint16_t port, std::string_view user,
                                        std::string_view password) {
    const Answer a = Transact(port, HandPacket(0, Token16{}, LoginText(user, password)));
    if (!a.ok || a.code() != 0 || a.data.size() < 15) {
        return std::nullopt;
    }
    Token16 token{};
    std::memcpy(token.data(), a.data.data(), 15);
    return token;
}

// A recorder on 127.0.0.1 with a port of its own choosing, one account and
// no discovery responder unless a test asks for it.
inline sim::Options LoopbackOptions(std::string user, std::string password) {
    sim::Options o;
    o.address = "127.0.0.1";
    o.commandPort = 0;
    o.discovery = false;
    o.discoveryPort = 0;
    o.accounts = {sim::Account{std::move(user), std::move(password), 0, 0xFFFFFFFF}};
    o.framesPerSecond = 0;
    return o;
}

}  // namespace travik::test
