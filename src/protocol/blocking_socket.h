// CBlockingSocket: the only way the program touches TCP and UDP. Each
// operation is synchronous, waits for readiness with a time-out in whole
// seconds where one applies, and reports a failure by throwing a
// CBlockingSocketException naming the operation. Every wait also wakes on the
// calling thread's stop request and runs on the platform's time scale.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <exception>
#include <string>

namespace travik::protocol {

class CBlockingSocketException : public std::exception {
  public:
    explicit CBlockingSocketException(std::string message) : m_strMessage(std::move(message)) {}
    const char* what() const noexcept override { return m_strMessage.c_str(); }
    const std::string& Message() const { return m_strMessage; }

  private:
    std::string m_strMessage;
};

// An IPv4 socket address.
class CSockAddr {
  public:
    CSockAddr();
    // From dotted text and a host-order port; an invalid text gives address
    // 255.255.255.255, which IsValid() reports.
    CSockAddr(const std::string& dotted, std::uint16_t port);
    explicit CSockAddr(const sockaddr_in& address) : m_address(address) {}

    const sockaddr* Generic() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    sockaddr* Generic() { return reinterpret_cast<sockaddr*>(&m_address); }
    sockaddr_in& Raw() { return m_address; }
    const sockaddr_in& Raw() const { return m_address; }

    std::string DottedText() const;
    std::uint16_t Port() const;
    // Address in host order (first octet in the most significant byte).
    std::uint32_t HostOrderAddress() const;
    bool IsValid() const { return m_valid; }

  private:
    sockaddr_in m_address{};
    bool m_valid = true;
};

inline constexpr int kSocketStream = 1;
// The longest a Connect waits for the peer's answer (the stream's receive
// time-out).
inline constexpr int kConnectTimeoutSeconds = 10;
inline constexpr int kSocketDatagram = 2;

class CBlockingSocket {
  public:
    CBlockingSocket() = default;
    // Closes a socket that is still open: a thread unwound by a stop request
    // must not leak its descriptor.
    ~CBlockingSocket();
    CBlockingSocket(const CBlockingSocket&) = delete;
    CBlockingSocket& operator=(const CBlockingSocket&) = delete;

    void Create(int type = kSocketStream);
    void Bind(const CSockAddr& address);
    void Listen();
    // False without throwing when interrupted by a signal.
    bool Accept(CBlockingSocket& connected, CSockAddr* peer);
    void Close();
    void Cleanup() noexcept;
    // Throws "Connect" when refused or unanswered within kConnectTimeoutSeconds.
    void Connect(const CSockAddr& address);
    int Send(const void* data, int length, int seconds);
    int Write(const void* data, int length, int seconds);
    int Receive(void* buffer, int length, int seconds);
    // Takes only bytes already waiting: 0 when there are none. Throws
    // "Receive" when the connection failed or the peer closed it.
    int ReceiveWaiting(void* buffer, int length);
    int ReceiveDatagram(void* buffer, int length, CSockAddr* sender, int seconds);
    int SendDatagram(const void* data, int length, const CSockAddr& destination, int seconds);
    int Sendto(const void* data, int length);
    void GetPeerName(CSockAddr& address);
    void GetSockName(CSockAddr& address);
    // Allows sending broadcasts.
    void SetSockOpt();
    // Shuts both directions down (the receiver's reset path).
    void Shutdown() noexcept;

    // The look-up ends at once on the calling thread's stop request.
    static CSockAddr GetHostByName(const std::string& name, std::uint16_t port);
    static std::string GetHostByAddr(const CSockAddr& address);
    // The local host's first address as dotted text; empty when the own name
    // can't be resolved.
    static std::string GetLocalAddress();

    bool IsOpen() const { return m_hSocket >= 0; }
    int Descriptor() const { return m_hSocket; }

    int m_hSocket = -1;
    CSockAddr m_destination;  // used by Sendto
};

}  // namespace travik::protocol
