// A TCP peer on 127.0.0.1 that plays a fixed byte script to each connection:
// it reads what the client sends, then writes its chunks (with optional pauses)
// and closes, or stays silent. For transaction tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace travik::test {

struct ScriptStep {
    std::vector<std::uint8_t> bytes;
    std::chrono::milliseconds pauseBefore{0};
};

struct PeerScript {
    // Bytes to read from the client before answering.
    std::size_t readFirst = 96;
    std::vector<ScriptStep> steps;
    // After the steps: close the connection, or keep it open without a word
    // until the client goes away.
    bool closeAfter = true;
};

class ScriptedPeer {
  public:
    explicit ScriptedPeer(PeerScript script, int connections = 1);
    // One script per connection, in connection order.
    struct PerConnection {};
    ScriptedPeer(PerConnection, std::vector<PeerScript> scripts);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::uint16_t port() const { return port_; }
    // Everything each connection received, in connection order.
    // Waits (at most 5 s) until `count` connections have been read.
    std::vector<std::vector<std::uint8_t>> Received(std::size_t count = 1) const;

  private:
    void Serve();
    void Listen();

    std::vector<PeerScript> scripts_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::vector<std::uint8_t>> received_;
    std::thread thread_;
};

// The 14-byte status reply: keyword "QXC519S" and its zero, status, checksum
// (as it goes on the wire: the value's low byte first), data length.
std::vector<std::uint8_t> StatusBytes(std::uint16_t status, std::uint16_t checksumValue,
                                      std::uint16_t length);

}  // namespace travik::test
