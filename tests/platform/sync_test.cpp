/*
 * Exercises the Windows-style synchronisation objects: semaphores bounded by a maximum, auto-reset
 * events, WaitOne and WaitAny returning an index, kWaitTimeout or kWaitFailed, waits scaled with
 * the tick count, a 32-bit tick wrap and the count of open handles. A wait of 0 only polls, so the
 * tests use it to read an object's state, and taking a unit or a set counts as consumption.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/process_state.h"

namespace travik::platform {
namespace {

TEST(Semaphore, ReleasePastMaximumFailsAndKeepsCount) {
    // An initial count of 1 and a maximum of 2, as the next lines show: one release reports 1
    // before, and a second would make 3.
    Handle s = CreateSemaphore(1, 2);
    std::int32_t previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(ReleaseSemaphore(s, 1));  // would be 3 > 2
    // Releasing zero units is refused as well.
    EXPECT_FALSE(ReleaseSemaphore(s, 0));
    // Still exactly two units.
    EXPECT_EQ(WaitOne(s, 0), 0u);
    EXPECT_EQ(WaitOne(s, 0), 0u);
    EXPECT_EQ(WaitOne(s, 0), kWaitTimeout);
    EXPECT_TRUE(CloseHandle(s));
}

TEST(Semaphore, InvalidCreationArgumentsGiveNoHandle) {
    // An initial count above the maximum, a negative initial count and a zero maximum all give no
    // handle.
    EXPECT_EQ(CreateSemaphore(2, 1), kNoHandle);
    EXPECT_EQ(CreateSemaphore(-1, 1), kNoHandle);
    EXPECT_EQ(CreateSemaphore(0, 0), kNoHandle);
}

TEST(Event, AutoResetReleasesExactlyOneWait) {
    Handle e = CreateAutoEvent();
    EXPECT_EQ(WaitOne(e, 0), kWaitTimeout);
    SetEvent(e);
    SetEvent(e);  // a second set while set changes nothing
    EXPECT_EQ(WaitOne(e, 0), 0u);
    EXPECT_EQ(WaitOne(e, 0), kWaitTimeout);
    SetEvent(e);
    // Resetting clears a set that no wait has taken yet.
    ResetEvent(e);
    EXPECT_EQ(WaitOne(e, 0), kWaitTimeout);
    CloseHandle(e);
}

TEST(WaitAny, ReturnsLowestSignalledIndexAndConsumesOnlyIt) {
    Handle a = CreateAutoEvent();
    Handle b = CreateSemaphore(0, 5);
    Handle c = CreateAutoEvent();
    SetEvent(c);
    ReleaseSemaphore(b, 2);
    // a is unset, b holds two units and c is set: b at index 1 wins twice, each time taking one
    // unit, c stays set until b is empty, and then nothing is left.
    EXPECT_EQ(WaitAny({a, b, c}, 0), 1u);
    EXPECT_EQ(WaitAny({a, b, c}, 0), 1u);
    EXPECT_EQ(WaitAny({a, b, c}, 0), 2u);
    EXPECT_EQ(WaitAny({a, b, c}, 0), kWaitTimeout);
    for (Handle h : {a, b, c}) {
        CloseHandle(h);
    }
}

TEST(WaitAny, ClosedInvalidOrEmptyFails) {
    Handle a = CreateAutoEvent();
    Handle b = CreateAutoEvent();
    CloseHandle(b);
    SetEvent(a);
    // One closed handle makes the whole wait fail, even though a is set.
    EXPECT_EQ(WaitAny({a, b}, 0), kWaitFailed);
    EXPECT_EQ(WaitOne(b, kInfinite), kWaitFailed);
    EXPECT_EQ(WaitOne(kNoHandle, 0), kWaitFailed);
    EXPECT_EQ(WaitAny(std::span<const Handle>(), 10), kWaitFailed);
    const std::vector<Handle> tooMany(kMaxWaitObjects + 1, a);
    // One handle past kMaxWaitObjects is refused before anything is waited on.
    EXPECT_EQ(WaitAny(tooMany, 0), kWaitFailed);
    EXPECT_FALSE(SetEvent(b));
    EXPECT_FALSE(CloseHandle(b));
    // The failed wait consumed nothing.
    EXPECT_EQ(WaitOne(a, 0), 0u);
    CloseHandle(a);
}

TEST(WaitAny, TimeOutIsScaledWithTheTickCount) {
    // With the scale at 0.001 the 100000-tick wait lasts about 100 ms of real time, yet the tick
    // count still advances by at least 100000.
    ScopedTimeScale scale(0.001);
    Handle e = CreateAutoEvent();
    const auto realStart = std::chrono::steady_clock::now();
    const std::uint32_t tickStart = GetTickCount();
    EXPECT_EQ(WaitOne(e, 100000), kWaitTimeout);
    const auto real = std::chrono::steady_clock::now() - realStart;
    const std::uint32_t ticks = GetTickCount() - tickStart;
    EXPECT_LT(real, std::chrono::seconds(2));
    EXPECT_GE(ticks, 100000u);
    EXPECT_LT(ticks, 2000000u);
    CloseHandle(e);
}

TEST(Clock, TickCountWrapsAsUnsigned32) {
    // Six ticks before the wrap, so adding 100 lands near 94; the upper bound leaves room for real
    // time passing during the test.
    const test::ScopedTickCount nearWrap(0xFFFFFFFFu - 5u);  // given back afterwards
    const std::uint32_t nearEnd = GetTickCount();
    AdvanceTickCount(100);
    const std::uint32_t after = GetTickCount();
    // Takes the 100 ticks back before the scoped value is restored.
    AdvanceTickCount(-100);
    EXPECT_LT(after, nearEnd);         // wrapped
    EXPECT_GE(after - nearEnd, 100u);  // unsigned difference still right
    EXPECT_LT(after - nearEnd, 100u + 1000u);
}

TEST(Handles, ClosingEverythingLeavesNoObject) {
    // Counts are checked against this starting value, so handles already open do not matter.
    const auto base = OpenHandleCount();
    std::atomic<Handle> e{CreateAutoEvent()};
    Handle s = CreateSemaphore(0, 1);
    EXPECT_EQ(OpenHandleCount(), base + 2);
    // Closes the event and stores kNoHandle in the atomic.
    CloseAndClear(e);
    EXPECT_EQ(e.load(), kNoHandle);
    CloseHandle(s);
    EXPECT_EQ(OpenHandleCount(), base);
}

}  // namespace
}  // namespace travik::platform
