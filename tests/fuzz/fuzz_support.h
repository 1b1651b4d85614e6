// What every fuzz target shares: a failed property aborts with its text (so
// that libFuzzer keeps the input), quiet ports, a fresh shared record, a
// private scratch folder and a loopback listener.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/app_kernel_object.h"
#include "core/ports.h"

namespace travik::fuzz {

[[noreturn]] void Fail(const char* what, const char* file, int line);

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::travik::fuzz::Fail(#condition, __FILE__, __LINE__))

// Message boxes are counted, never shown.
class CountingMessages : public MessageService {
  public:
    void ShowMessage(std::uint32_t number) override;
    int count() const { return count_.load(); }
    std::uint32_t last() const { return last_.load(); }

  private:
    std::atomic<int> count_{0};
    std::atomic<std::uint32_t> last_{0};
};

// A window that takes every call and keeps nothing.
class QuietWindow : public WindowPort {
  public:
    void PostWindowMessage(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void SetStatusText(const std::string&) override {}
    void SetSecondaryStatusText(const std::string&) override {}
    void SetButtonState(WindowButton, int, const std::optional<std::string>&) override {}
    void SetAlarmNumber(std::uint8_t) override {}
    void RefreshLayout() override {}
    void PresentPicture(const PresentedPicture&) override {}
};

CountingMessages& Messages();
QuietWindow& Window();

// Fresh globals and a fresh shared record with the quiet ports attached and
// the scratch folder as its module folder.
AppKernelObject& FreshKernel();

// A folder of this process (in /dev/shm where it exists, else in the
// temporary folder), with a trailing '/', removed when the process ends
// normally.
const std::string& ScratchDirectory();

void WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size);

// A TCP listener on 127.0.0.1 with a port the system chose.
class LoopbackListener {
  public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t port() const { return port_; }
    // The next connection, or -1 when none came within `milliseconds`.
    int Accept(int milliseconds);

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Reads exactly `size` bytes; false on end, error or `milliseconds` of silence.
bool ReadExactly(int fd, std::uint8_t* data, std::size_t size, int milliseconds);
// Writes everything; false when the peer is gone.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size);

}  // namespace travik::fuzz
