/*
 * Checks the thread, event, semaphore and socket-wait primitives with real threads. The
 * thread-stop tests time themselves on the steady clock. A thread blocked in any waiting call must
 * be unwound within its time-out plus kStopBound. A thread that ended by itself keeps its exit
 * code. A StopDeferral scope holds a stop back until the scope closes.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/clock.h"
#include "platform/socket_wait.h"
#include "platform/sync.h"

namespace travik::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A stop may overrun its time-out only by the unwinding and the join.
constexpr auto kStopBound = milliseconds(500);

struct BlockingCase {
    const char* name;
    std::function<void()> block;  // blocks for far longer than the test
};

TEST(ThreadStopThreaded, BlockedThreadsAreStoppedWithinTheirTimeOut) {
    Handle never = CreateAutoEvent();
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    std::vector<BlockingCase> cases = {
        {"wait", [&] { WaitOne(never, kInfinite); }},
        {"wait several",
         [&] {
             WaitAny({never, never}, 3600000);
         }},
        {"sleep", [] { Sleep(3600000); }},
        {"socket", [&] { WaitSocket(sockets[0], false, kInfinite); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> afterBlock{false};
        // Held in an atomic because StopThread takes the handle by reference and is expected to
        // set it to kNoHandle.
        std::atomic<Handle> thread{CreateThread(
            [&] {
                c.block();
                afterBlock = true;  // must never run: the stop unwinds the wait
                return 7u;
            },
            1000, "blocked")};
        ASSERT_NE(thread.load(), kNoHandle);
        // Gives the thread time to enter its blocking call, so the stop interrupts the wait rather
        // than arriving before it.
        Sleep(20);
        const auto start = Clock::now();
        // False is expected here: the thread does not end within the 30 ms, so it has to be
        // stopped.
        EXPECT_FALSE(StopThread(thread, 30));
        const auto took = Clock::now() - start;
        EXPECT_GE(took, milliseconds(30));
        EXPECT_LT(took, milliseconds(30) + kStopBound);
        EXPECT_EQ(thread.load(), kNoHandle);
        EXPECT_FALSE(afterBlock.load());
    }
    ::close(sockets[0]);
    ::close(sockets[1]);
    CloseHandle(never);
}

TEST(ThreadStopThreaded, ThreadEndingOnItsOwnKeepsItsExitCode) {
    Handle go = CreateAutoEvent();
    // The event is set only after ThreadRunning is checked; WaitOne returning 0 for it makes the
    // exit code 5.
    Handle thread = CreateThread([&] { return WaitOne(go, kInfinite) == 0 ? 5u : 9u; }, 1000);
    EXPECT_TRUE(ThreadRunning(thread));
    SetEvent(go);
    EXPECT_EQ(WaitOne(thread, 5000), 0u);
    std::uint32_t code = 0;
    EXPECT_TRUE(GetThreadExitCode(thread, &code));
    EXPECT_EQ(code, 5u);
    std::atomic<Handle> field{thread};
    // True here, unlike the blocked cases, because the thread had already ended; the field is
    // still cleared.
    EXPECT_TRUE(StopThread(field, 10));
    EXPECT_EQ(field.load(), kNoHandle);
    CloseHandle(go);
}

TEST(ThreadStopThreaded, StackBelowTheMinimumStillRunsNameLookupSizedWork) {
    // A thread asking for 1000 bytes gets at least the platform minimum.
    Handle thread = CreateThread(
        [] {
            // 64 KiB of locals, far more than the 1000 bytes asked for; volatile keeps both
            // writes, so each end is really touched.
            volatile char scratch[64 * 1024];
            scratch[0] = 1;
            scratch[sizeof scratch - 1] = 2;
            return static_cast<std::uint32_t>(scratch[0] + scratch[sizeof scratch - 1]);
        },
        1000);
    ASSERT_EQ(WaitOne(thread, 5000), 0u);
    std::uint32_t code = 0;
    GetThreadExitCode(thread, &code);
    EXPECT_EQ(code, 3u);
    CloseHandle(thread);
}

TEST(ThreadStopThreaded, ADeferredStopLetsTheScopeFinishItsWaitsThenUnwinds) {
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    Handle inScope = CreateAutoEvent();
    std::atomic<int> timedOut{0};
    std::atomic<bool> afterScope{false};
    std::atomic<Handle> thread{CreateThread(
        [&] {
            {
                StopDeferral orderly;
                SetEvent(inScope);
                Sleep(100);  // the stop arrives meanwhile
                // The main thread's wait for inScope already took the auto event's one signal, so
                // this wait can only time out, as the socket wait does with nothing written.
                timedOut += WaitOne(inScope, 50) == kWaitTimeout;
                timedOut += WaitSocket(sockets[0], false, 50) == SocketWait::Timeout;
            }
            Sleep(3600000);  // the pending stop unwinds this at once
            afterScope = true;
            return 0u;
        },
        1000)};
    ASSERT_EQ(WaitOne(inScope, 5000), 0u);
    const auto start = Clock::now();
    // A zero time-out, yet the stop lands only when the scope closes, about 100 + 50 + 50 ms after
    // inScope was set.
    EXPECT_FALSE(StopThread(thread, 0));
    EXPECT_GE(Clock::now() - start, milliseconds(150));
    EXPECT_LT(Clock::now() - start, milliseconds(150) + kStopBound);
    EXPECT_EQ(timedOut.load(), 2);
    EXPECT_FALSE(afterScope.load());
    ::close(sockets[0]);
    ::close(sockets[1]);
    CloseHandle(inScope);
}

TEST(SemaphoreThreaded, ProducerAndConsumerHandOverEveryUnitInOrder) {
    Handle free = CreateSemaphore(3, 3);
    Handle filled = CreateSemaphore(0, 3);
    std::array<int, 3> ring{};
    std::vector<int> received;
    Handle consumer = CreateThread(
        [&] {
            for (int i = 0; i < 1000; ++i) {
                if (WaitOne(filled, 5000) != 0) {
                    return 1u;
                }
                received.push_back(ring[i % 3]);
                ReleaseSemaphore(free, 1);
            }
            return 0u;
        },
        1000);
    // With three free units the producer is at most three slots ahead, so no slot is overwritten
    // before it is read.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(WaitOne(free, 5000), 0u);
        ring[i % 3] = i;
        ReleaseSemaphore(filled, 1);
    }
    ASSERT_EQ(WaitOne(consumer, 5000), 0u);
    ASSERT_EQ(received.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(received[i], i);
    }
    CloseHandle(consumer);
    CloseHandle(free);
    CloseHandle(filled);
}

TEST(EventThreaded, SetFromAnotherThreadWakesAWaitOnSeveral) {
    Handle a = CreateAutoEvent();
    Handle b = CreateAutoEvent();
    Handle setter = CreateThread(
        [&] {
            // The delay lets the main thread already be waiting on both events; a result of 1
            // means b woke the wait.
            Sleep(20);
            SetEvent(b);
            return 0u;
        },
        1000);
    EXPECT_EQ(WaitAny({a, b}, 5000), 1u);
    WaitOne(setter, 5000);
    CloseHandle(setter);
    CloseHandle(a);
    CloseHandle(b);
}

}  // namespace
}  // namespace travik::platform
