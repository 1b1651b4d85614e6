// Recording fakes of the ports, a temporary folder, and a fixture that gives
// each test a fresh shared record and fresh globals.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/app_kernel_object.h"
#include "core/ports.h"

namespace travik::test {

class RecordingMessageService : public MessageService {
  public:
    void ShowMessage(std::uint32_t number) override;
    std::vector<std::uint32_t> Shown() const;

  private:
    mutable std::mutex lock_;
    std::vector<std::uint32_t> shown_;
};

struct ButtonState {
    WindowButton button;
    int state;
    std::string toolTip;  // empty when none was given
    bool operator==(const ButtonState&) const = default;
};

struct PostedMessage {
    std::uint32_t id, wParam, lParam;
    bool operator==(const PostedMessage&) const = default;
};

class RecordingWindowPort : public WindowPort {
  public:
    void PostWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) override;
    void SetStatusText(const std::string& text) override;
    void SetSecondaryStatusText(const std::string& text) override;
    void SetButtonState(WindowButton button, int state,
                        const std::optional<std::string>& toolTip) override;
    void SetAlarmNumber(std::uint8_t number) override;
    void RefreshLayout() override;
    void PresentPicture(const PresentedPicture& picture) override;

    std::vector<PostedMessage> Posted() const;
    // The platform tick count at which each message of Posted() was posted.
    std::vector<std::uint32_t> PostedTicks() const;
    std::vector<std::string> StatusTexts() const;
    // The states set for `button`, in order.
    std::vector<ButtonState> ButtonStates(WindowButton button) const;
    std::vector<std::string> SecondaryTexts() const;
    std::vector<int> AlarmNumbers() const;
    int presentedCount() const;

  private:
    mutable std::mutex lock_;
    std::vector<PostedMessage> posted_;
    std::vector<std::uint32_t> postedTicks_;
    std::vector<std::string> statusTexts_;
    std::vector<std::string> secondaryTexts_;
    std::vector<int> alarmNumbers_;
    std::vector<ButtonState> buttonStates_;
    int presented_ = 0;
};

// The capture side as the engine sees it: each call counted; opening a new
// manual writer works unless told otherwise.
class CountingRecordingPort : public RecordingPort {
  public:
    void DeleteManualWriter() override { ++manualDeleted; }
    bool OpenNewManualWriter() override {
        ++manualOpened;
        return openSucceeds.load();
    }
    void DeleteAlarmWriter() override { ++alarmDeleted; }

    std::atomic<int> manualDeleted{0};
    std::atomic<int> manualOpened{0};
    std::atomic<int> alarmDeleted{0};
    std::atomic<bool> openSucceeds{true};
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder, with a trailing '/'.
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

// Runs `body` as the user "nobody" (in a child process) when the test runs as
// root, so that a file of mode 000 can't be read, as for any user; else runs
// it here. Returns the body's result. The body must not use gtest assertions.
bool AsUnprivilegedUser(const std::function<bool()>& body);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// Fresh AppKernelObject (g_lpAppKernelObject), fresh globals, recording ports.
class KernelTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    AppKernelObject& kernel() { return *g_lpAppKernelObject; }

    RecordingMessageService messages;
    RecordingWindowPort window;
    TempDir dir;
};

}  // namespace travik::test
