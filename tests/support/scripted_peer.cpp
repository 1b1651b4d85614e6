/*
 * Serves a scripted TCP peer on one thread. The constructors fill scripts_, one entry per
 * connection to accept. Listen binds an ephemeral loopback port, creates the wake eventfd and only
 * then starts Serve. Serve takes the connections one at a time and records what each sent in
 * received_, under lock_, signalling changed_ so that Received can wait on it. It then plays that
 * connection's steps. The destructor writes to the eventfd, which every poll in Serve watches, so
 * the thread stops at whatever wait it is in and join can return.
 */
#include "support/scripted_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace travik::test {

ScriptedPeer::ScriptedPeer(PeerScript script, int connections)
    : scripts_(static_cast<std::size_t>(connections), script) {
    Listen();
}

ScriptedPeer::ScriptedPeer(PerConnection, std::vector<PeerScript> scripts)
    : scripts_(std::move(scripts)) {
    Listen();
}

void ScriptedPeer::Listen() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks one; getsockname reads it back.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        throw std::runtime_error("scripted peer: bind");
    }
    socklen_t size = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    // Started last: Serve uses listenFd_ and wakeFd_, so both must exist first.
    thread_ = std::thread([this] { Serve(); });
}

ScriptedPeer::~ScriptedPeer() {
    const std::uint64_t one = 1;
    // The eventfd stays readable once written, because its counter is never read, so every later
    // poll in Serve sees it too.
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFd_);
}

std::vector<std::vector<std::uint8_t>> ScriptedPeer::Received(std::size_t count) const {
    std::unique_lock guard(lock_);
    // After 5 s, it returns whatever has been recorded, which may be fewer than count entries.
    changed_.wait_for(guard, std::chrono::seconds(5), [&] { return received_.size() >= count; });
    return received_;
}

void ScriptedPeer::Serve() {
    // Bounded: at most `connections_` clients, each read bounded by the wake fd.
    for (const PeerScript& script_ : scripts_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || fds[1].revents) {
            return;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        std::vector<std::uint8_t> got;
        bool stop = false;
        // Reads come in chunks of up to 4096 bytes, so more than readFirst can be recorded: with
        // readFirst 96 and 120 bytes sent at once, all 120 are kept. If the client closes early,
        // only what arrived is kept.
        while (got.size() < script_.readFirst && !stop) {
            pollfd r[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            if (::poll(r, 2, -1) <= 0 || r[1].revents) {
                stop = true;
                break;
            }
            std::uint8_t buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        {
            std::lock_guard guard(lock_);
            // An entry is added even for a short or interrupted read, so there is one entry for
            // each accepted connection.
            received_.push_back(got);
        }
        changed_.notify_all();
        for (const auto& step : script_.steps) {
            if (stop) {
                break;
            }
            pollfd w{wakeFd_, POLLIN, 0};
            // The poll on the wake fd doubles as a sleep that the destructor can cut short; a
            // pause of 0 does not wait.
            if (::poll(&w, 1, static_cast<int>(step.pauseBefore.count())) > 0) {
                stop = true;
                break;
            }
            if (!step.bytes.empty()) {
                ::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
            }
        }
        if (!script_.closeAfter && !stop) {
            // Silent until the client closes or the test ends.
            for (;;) {
                pollfd r[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
                if (::poll(r, 2, -1) <= 0 || r[1].revents) {
                    stop = true;
                    break;
                }
                std::uint8_t buffer[4096];
                if (::recv(fd, buffer, sizeof buffer, 0) <= 0) {
                    break;
                }
            }
        }
        ::close(fd);
        // Stopping ends the thread, and the scripts still left are never served.
        if (stop) {
            return;
        }
    }
}

std::vector<std::uint8_t> StatusBytes(std::uint16_t status, std::uint16_t checksumValue,
                                      std::uint16_t length) {
    // Eight bytes for the keyword and its zero, then three 16-bit fields with the low byte first:
    // 14 bytes in all. For example, a length of 0x0123 goes out as 0x23, 0x01.
    std::vector<std::uint8_t> b = {'Q', 'X', 'C', '5', '1', '9', 'S', 0};
    b.push_back(static_cast<std::uint8_t>(status));
    b.push_back(static_cast<std::uint8_t>(status >> 8));
    b.push_back(static_cast<std::uint8_t>(checksumValue));
    b.push_back(static_cast<std::uint8_t>(checksumValue >> 8));
    b.push_back(static_cast<std::uint8_t>(length));
    b.push_back(static_cast<std::uint8_t>(length >> 8));
    return b;
}

}  // namespace travik::test
