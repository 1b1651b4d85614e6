// The real client pipeline (receiver, assembler, show thread, message thread,
// decoding, line doubling) started as the program starts it, against a
// recorder on 127.0.0.1, with a window that presents nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace travik::bench {

using Jpeg = std::vector<std::uint8_t>;

class ClientPipeline {
  public:
    ClientPipeline();
    ~ClientPipeline();
    ClientPipeline(const ClientPipeline&) = delete;
    ClientPipeline& operator=(const ClientPipeline&) = delete;

    // Logs in, starts every worker and the stream. The first `captureCount`
    // pictures are kept (their JPEG bytes as the presentation received them).
    bool Start(std::uint16_t port, const std::string& user, const std::string& password,
               std::size_t captureCount);
    // Stops every worker and releases the shared record.
    void Stop();

    // Pictures decoded and presented so far, and pictures that did not decode.
    std::uint64_t decoded() const { return decoded_.load(std::memory_order_relaxed); }
    std::uint64_t failed() const { return failed_.load(std::memory_order_relaxed); }

    // Waits (bounded) until the pictures are captured; then they are stable.
    bool WaitCaptured(int seconds);
    const std::vector<Jpeg>& captured() const { return captured_; }
    // Size of the first decoded picture.
    int width() const { return width_.load(); }
    int height() const { return height_.load(); }

  private:
    struct Ports;
    std::unique_ptr<Ports> ports_;
    bool started_ = false;
    std::atomic<std::uint64_t> decoded_{0};
    std::atomic<std::uint64_t> failed_{0};
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};
    std::size_t captureCount_ = 0;
    std::atomic<bool> captureDone_{false};
    std::vector<Jpeg> captured_;  // written by the message thread until captureDone_
};

}  // namespace travik::bench
