// A shared record with the pipeline's buffers, semaphores, events and mailbox,
// for tests that run the receiver or the assembler as real threads. Every
// thread the test starts is stopped and every object closed afterwards; the
// handle table must be back where it started.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app_kernel_object.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "support/fakes.h"

namespace travik::test {

// The window as the engine sees it: messages, button states, relayouts.
class LayoutPort : public RecordingWindowPort {
  public:
    void SetButtonState(WindowButton button, int state,
                        const std::optional<std::string>&) override {
        std::lock_guard guard(lock_);
        states_.emplace_back(button, state);
    }
    void RefreshLayout() override {
        std::lock_guard guard(lock_);
        ++refreshes_;
    }
    std::vector<int> States(WindowButton button) const {
        std::lock_guard guard(lock_);
        std::vector<int> found;
        for (const auto& [b, s] : states_) {
            if (b == button) {
                found.push_back(s);
            }
        }
        return found;
    }
    int Refreshes() const {
        std::lock_guard guard(lock_);
        return refreshes_;
    }
    int CountPosted(std::uint32_t id) const {
        int n = 0;
        for (const auto& m : Posted()) {
            n += m.id == id ? 1 : 0;
        }
        return n;
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::pair<WindowButton, int>> states_;
    int refreshes_ = 0;
};

class PipelineTest : public KernelTest {
  protected:
    void SetUp() override {
        KernelTest::SetUp();
        handlesBefore_ = platform::OpenHandleCount();
        ASSERT_TRUE(AllocatePipelineBuffers());
        ASSERT_TRUE(CreatePipelineSemaphores());
        AppKernelObject& k = kernel();
        for (auto* field : Events()) {
            *field = platform::CreateAutoEvent();
        }
        k.h_MessageTriggerSemaphore = platform::CreateSemaphore(0, 1);
        k.h_FeedBackMessageTriggerSemaphore = platform::CreateSemaphore(1, 1);
    }

    void TearDown() override {
        AppKernelObject& k = kernel();
        platform::StopThread(k.h_GetJpegImageThread, 0);
        platform::StopThread(k.h_ComposeImageDataThread, 0);
        for (auto* field : Events()) {
            platform::CloseAndClear(*field);
        }
        for (auto* field : {&k.h_MessageTriggerSemaphore, &k.h_FeedBackMessageTriggerSemaphore,
                            &k.h_ImageSocketBufferSemaphore, &k.h_SocketBufferFilledSemaphore,
                            &k.h_JPEGImageBufferSemaphore, &k.h_JPEGImageBufferRelSemaphore,
                            &k.h_ShowImageDoneSemaphore, &k.h_ShowImageAckSemaphore}) {
            platform::CloseAndClear(*field);
        }
        EXPECT_EQ(platform::OpenHandleCount(), handlesBefore_);
        KernelTest::TearDown();
    }

    std::vector<std::atomic<Handle>*> Events() {
        AppKernelObject& k = kernel();
        return {&k.h_StartToGetJpegImageEvent,
                &k.h_EndofGetJpegImageEvent,
                &k.h_NotifyGetJPEGImageThreadResetEvent,
                &k.h_FeedBackForNotifyResetEvent,
                &k.h_FeedBackForResetEvent,
                &k.h_StartToShowImageEvent};
    }

    // Milliseconds of real time as a platform wait under the current time
    // scale.
    static std::uint32_t Real(std::uint32_t milliseconds) {
        return static_cast<std::uint32_t>(milliseconds / platform::TimeScale());
    }

    // Units of a semaphore, counted by taking them all and giving them back.
    static int Count(Handle semaphore) {
        int n = 0;
        while (platform::WaitOne(semaphore, 0) == 0) {
            ++n;
        }
        if (n > 0) {
            platform::ReleaseSemaphore(semaphore, n);
        }
        return n;
    }

    // Free socket buffers once they stop changing towards `expected` (the
    // assembler returns them just after it publishes), at most 2 s.
    int SettledFreeSlots(int expected) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int n = Count(kernel().h_ImageSocketBufferSemaphore);
        while (n != expected && std::chrono::steady_clock::now() < until) {
            platform::Sleep(Real(5));
            n = Count(kernel().h_ImageSocketBufferSemaphore);
        }
        return n;
    }

    // The mailbox code waiting for the message thread, if any.
    std::optional<std::uint32_t> MailboxCode() {
        if (platform::WaitOne(kernel().h_MessageTriggerSemaphore, 0) != 0) {
            return std::nullopt;
        }
        return kernel().dw_MessageTriggerCode.load();
    }

    // Waits (real time) for the thread in `field` to end; its exit code.
    std::optional<std::uint32_t> ExitCode(std::atomic<Handle>& field,
                                          std::uint32_t milliseconds = 5000) {
        if (platform::WaitOne(field.load(), Real(milliseconds)) != 0) {
            return std::nullopt;
        }
        std::uint32_t code = 0;
        if (!platform::GetThreadExitCode(field.load(), &code)) {
            return std::nullopt;
        }
        return code;
    }

  private:
    std::size_t handlesBefore_ = 0;
};

}  // namespace travik::test
