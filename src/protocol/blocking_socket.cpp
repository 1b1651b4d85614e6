#include "protocol/blocking_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_lookup.h"
#include "platform/socket_wait.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "protocol/address_text.h"

namespace travik::protocol {
namespace {

[[noreturn]] void Fail(const char* operation) {
    throw CBlockingSocketException(operation);
}

std::uint32_t Milliseconds(int seconds) {
    return seconds <= 0 ? 0u : static_cast<std::uint32_t>(seconds) * 1000u;
}

// True when the descriptor became ready; false on time-out. A failed poll
// counts as ready: the following call then fails or succeeds on its own.
bool Ready(int fd, bool forWrite, int seconds) {
    return platform::WaitSocket(fd, forWrite, Milliseconds(seconds)) !=
           platform::SocketWait::Timeout;
}

}  // namespace

CSockAddr::CSockAddr() {
    m_address.sin_family = AF_INET;
}

CSockAddr::CSockAddr(const std::string& dotted, std::uint16_t port) {
    m_address.sin_family = AF_INET;
    m_address.sin_port = htons(port);
    m_address.sin_addr.s_addr = ::inet_addr(dotted.c_str());
    // inet_addr answers INADDR_NONE for a text it can't read: never connect
    // there (it is the broadcast address).
    m_valid = m_address.sin_addr.s_addr != INADDR_NONE || dotted == "255.255.255.255";
}

std::string CSockAddr::DottedText() const {
    return DottedFromNumber(HostOrderAddress());
}

std::uint16_t CSockAddr::Port() const {
    return ntohs(m_address.sin_port);
}

std::uint32_t CSockAddr::HostOrderAddress() const {
    return ntohl(m_address.sin_addr.s_addr);
}

CBlockingSocket::~CBlockingSocket() {
    Cleanup();
}

void CBlockingSocket::Create(int type) {
    const int kind = type == kSocketDatagram ? SOCK_DGRAM : SOCK_STREAM;
    const int fd = ::socket(AF_INET, kind | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Fail("Create");
    }
    Cleanup();
    m_hSocket = fd;
}

void CBlockingSocket::Bind(const CSockAddr& address) {
    const int on = 1;
    ::setsockopt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(m_hSocket, address.Generic(), sizeof(sockaddr_in)) != 0) {
        Fail("Bind");
    }
}

void CBlockingSocket::Listen() {
    if (::listen(m_hSocket, 5) != 0) {
        Fail("Listen");
    }
}

bool CBlockingSocket::Accept(CBlockingSocket& connected, CSockAddr* peer) {
    platform::WaitSocket(m_hSocket, false, platform::kInfinite);
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const int fd = ::accept4(m_hSocket, reinterpret_cast<sockaddr*>(&address), &size,
                             SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        if (errno == EINTR) {
            return false;
        }
        Fail("Accept");
    }
    connected.Cleanup();
    connected.m_hSocket = fd;
    if (peer) {
        *peer = CSockAddr(address);
    }
    return true;
}

void CBlockingSocket::Close() {
    if (m_hSocket < 0) {
        return;
    }
    if (::close(m_hSocket) != 0 && errno != EINTR) {
        Fail("Close");
    }
    m_hSocket = -1;
}

void CBlockingSocket::Cleanup() noexcept {
    if (m_hSocket >= 0) {
        ::close(m_hSocket);
        m_hSocket = -1;
    }
}

void CBlockingSocket::Connect(const CSockAddr& address) {
    if (!address.IsValid()) {
        Fail("Connect");
    }
    if (::connect(m_hSocket, address.Generic(), sizeof(sockaddr_in)) == 0) {
        return;
    }
    if (errno != EINPROGRESS && errno != EINTR) {
        Fail("Connect");
    }
    // Bounded: a recorder whose address drops the attempt silently would
    // otherwise hold a button command or a re-login pass for the system's
    // two minutes. Woken by a stop request too.
    if (!Ready(m_hSocket, true, kConnectTimeoutSeconds)) {
        Fail("Connect");
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        Fail("Connect");
    }
}

int CBlockingSocket::Send(const void* data, int length, int seconds) {
    const auto* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < length) {
        if (!Ready(m_hSocket, true, seconds)) {
            Fail("Send timeout");
        }
        const ssize_t n = ::send(m_hSocket, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                continue;
            }
            Fail("Send");
        }
        sent += static_cast<int>(n);
    }
    return sent;
}

int CBlockingSocket::Write(const void* data, int length, int /*seconds*/) {
    // Each pass waits a fixed 5 seconds, whatever the caller passes.
    return Send(data, length, 5);
}

int CBlockingSocket::Receive(void* buffer, int length, int seconds) {
    if (m_hSocket < 0) {
        return -1;
    }
    // Data already waiting is taken at once; the wait (with its time-out and
    // the stop request) is only needed when there is none. The stream takes
    // a dozen receives per picture, so the saved poll counts.
    platform::ThrowIfStopRequested();
    for (bool waited = false;; waited = true) {
        if (waited && !Ready(m_hSocket, false, seconds)) {
            Fail("Receive timeout");
        }
        const ssize_t n = ::recv(m_hSocket, buffer, length, 0);
        if (n > 0) {
            return static_cast<int>(n);
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;  // nothing yet: wait for it
        }
        Fail("Receive");  // an error, or the peer closed (0 bytes)
    }
}

int CBlockingSocket::ReceiveWaiting(void* buffer, int length) {
    if (m_hSocket < 0) {
        return -1;
    }
    for (;;) {
        const ssize_t n = ::recv(m_hSocket, buffer, length, MSG_DONTWAIT);
        if (n > 0) {
            return static_cast<int>(n);
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return 0;
        }
        Fail("Receive");
    }
}

int CBlockingSocket::ReceiveDatagram(void* buffer, int length, CSockAddr* sender, int /*seconds*/) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // No wait of its own: callers wait for readiness first.
    platform::WaitSocket(m_hSocket, false, platform::kInfinite);
    const ssize_t n =
        ::recvfrom(m_hSocket, buffer, length, 0, reinterpret_cast<sockaddr*>(&address), &size);
    if (n < 0) {
        Fail("ReceiveDatagram");
    }
    if (sender) {
        *sender = CSockAddr(address);
    }
    return static_cast<int>(n);
}

int CBlockingSocket::SendDatagram(const void* data, int length, const CSockAddr& destination,
                                  int seconds) {
    if (!Ready(m_hSocket, true, seconds)) {
        Fail("Send timeout");
    }
    const ssize_t n =
        ::sendto(m_hSocket, data, length, MSG_NOSIGNAL, destination.Generic(), sizeof(sockaddr_in));
    if (n < 0) {
        Fail("SendDatagram");
    }
    return static_cast<int>(n);
}

int CBlockingSocket::Sendto(const void* data, int length) {
    const ssize_t n = ::sendto(m_hSocket, data, length, MSG_NOSIGNAL, m_destination.Generic(),
                               sizeof(sockaddr_in));
    if (n < 0) {
        Fail("Sendto");
    }
    return static_cast<int>(n);
}

void CBlockingSocket::GetPeerName(CSockAddr& address) {
    socklen_t size = sizeof(sockaddr_in);
    if (::getpeername(m_hSocket, address.Generic(), &size) != 0) {
        Fail("GetPeerName");
    }
}

void CBlockingSocket::GetSockName(CSockAddr& address) {
    socklen_t size = sizeof(sockaddr_in);
    if (::getsockname(m_hSocket, address.Generic(), &size) != 0) {
        Fail("GetSockName");
    }
}

void CBlockingSocket::SetSockOpt() {
    const int on = 1;
    if (::setsockopt(m_hSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        Fail("SetSockOpt");
    }
}

void CBlockingSocket::Shutdown() noexcept {
    if (m_hSocket >= 0) {
        ::shutdown(m_hSocket, SHUT_RDWR);
    }
}

CSockAddr CBlockingSocket::GetHostByName(const std::string& name, std::uint16_t port) {
    // A look-up a stop request can end: the system's may take half a minute.
    const auto found = platform::LookUpIPv4(name);
    if (!found) {
        Fail("GetHostByName");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = *found;
    address.sin_port = htons(port);
    return CSockAddr(address);
}

std::string CBlockingSocket::GetHostByAddr(const CSockAddr& address) {
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(address.Generic(), sizeof(sockaddr_in), host, sizeof host, nullptr, 0,
                      NI_NAMEREQD) != 0) {
        Fail("GetHostByAddr");
    }
    return host;
}

std::string CBlockingSocket::GetLocalAddress() {
    return platform::LocalHostAddress();
}

}  // namespace travik::protocol
