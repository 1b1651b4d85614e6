// Kernel-object style synchronisation: auto-reset events, counting semaphores
// with a maximum, worker threads, and waits on one or several of them.
//
// Objects are reached through 32-bit handles, as the rest of the program keeps
// them in shared fields that are closed, cleared and re-created while other
// threads run. A handle that was closed (or never existed) makes a wait fail
// instead of touching freed memory. Handle values are never reused.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

namespace travik::platform {

using Handle = std::uint32_t;
inline constexpr Handle kNoHandle = 0;

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

// Results of a wait: the index of the signalled object (0 for a single-object
// wait), or one of these.
inline constexpr std::uint32_t kWaitTimeout = 258;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;

// Thrown out of every platform wait, sleep and socket wait of a thread whose
// stop was requested. Only the thread wrapper catches it; no code of the
// program's own may swallow it.
struct ThreadStopped {};

// Auto-reset event, created non-signalled unless `signalled`.
Handle CreateAutoEvent(bool signalled = false);
bool SetEvent(Handle event);
bool ResetEvent(Handle event);

// Counting semaphore. A release that would pass `maximum` fails and leaves the
// count unchanged.
Handle CreateSemaphore(std::int32_t initial, std::int32_t maximum);
bool ReleaseSemaphore(Handle semaphore, std::int32_t count = 1, std::int32_t* previous = nullptr);

// Closes a handle; waits already running on the object keep it alive, new
// waits on the handle fail. Closing the handle of a running thread leaves the
// thread running (it is detached).
bool CloseHandle(Handle handle);

// Closes the handle in `field` if set, and clears the field.
void CloseAndClear(std::atomic<Handle>& field);

// Waits for one object. Returns 0, kWaitTimeout or kWaitFailed.
std::uint32_t WaitOne(Handle handle, std::uint32_t milliseconds);

// The most objects one wait takes.
inline constexpr std::size_t kMaxWaitObjects = 16;

// Waits until any one of the objects is signalled; the lowest index wins when
// several are. Returns that index, kWaitTimeout or kWaitFailed (an invalid or
// closed handle among them, an empty list, or more than kMaxWaitObjects).
std::uint32_t WaitAny(std::span<const Handle> handles, std::uint32_t milliseconds);
inline std::uint32_t WaitAny(std::initializer_list<Handle> handles, std::uint32_t milliseconds) {
    return WaitAny(std::span<const Handle>(handles.begin(), handles.size()), milliseconds);
}

// Sleeps, waking early only to unwind a stop request.
void Sleep(std::uint32_t milliseconds);

// ---- threads ------------------------------------------------------------

using ThreadBody = std::function<std::uint32_t()>;

// The exit code a thread reports when it was unwound by a stop request.
inline constexpr std::uint32_t kStoppedExitCode = 0xDEADu;

// The smallest stack a worker gets, whatever it asks for: the C library's name
// lookup and the JPEG codec need more than the kilobyte the workers request.
std::size_t MinimumStackSize();

// Starts a thread running `body`, immediately runnable. Returns kNoHandle when
// the thread cannot be created or `body` is empty. The handle is signalled
// when the thread ends.
Handle CreateThread(ThreadBody body, std::size_t stackSize, const char* name = nullptr);

// CreateAutoEvent and CreateThread storing the handle in a record field;
// false (the field holding kNoHandle) when it cannot be created.
bool CreateEventInto(std::atomic<Handle>& field);
bool CreateThreadInto(std::atomic<Handle>& field, ThreadBody body, std::size_t stackSize,
                      const char* name);

// True while the thread behind `handle` has not ended.
bool ThreadRunning(Handle handle);
bool GetThreadExitCode(Handle handle, std::uint32_t* code);

// The stop of a worker: if `field` holds a thread, wait up to `milliseconds`
// for it to end on its own; then request its stop, which wakes every platform
// wait of that thread at once and unwinds it; join it; close the handle and
// clear the field. Returns true when the thread had ended on its own.
bool StopThread(std::atomic<Handle>& field, std::uint32_t milliseconds);

// Stop request for the calling thread (false on threads not made here, and
// while a StopDeferral lives).
bool StopRequestedForThisThread();
// Throws ThreadStopped when the calling thread's stop was requested.
void ThrowIfStopRequested();
// A descriptor that turns readable when the calling thread's stop is
// requested, for poll(); -1 on threads not made here and while a
// StopDeferral lives.
int StopDescriptorForThisThread();

// Makes the calling thread, which CreateThread did not make (the main thread
// of a command-line program), stoppable like a worker: its platform waits,
// sleeps and socket waits unwind with ThreadStopped once
// RequestAdoptedThreadStop was called. One thread per process; false when
// one was adopted already.
bool AdoptThisThread();
// Requests the stop of the adopted thread. Async-signal-safe: made for a
// signal handler.
void RequestAdoptedThreadStop() noexcept;

// While one lives, a stop request of the calling thread interrupts none of
// its waits; the request stays pending for the waits after it. For work
// that must end in order although a stop was asked for (a shutdown run
// while unwinding, a command that ends itself on Ctrl-C).
class StopDeferral {
  public:
    StopDeferral();
    ~StopDeferral();
    StopDeferral(const StopDeferral&) = delete;
    StopDeferral& operator=(const StopDeferral&) = delete;
};

// Number of live objects in the handle table (tests check for leaks).
std::size_t OpenHandleCount();

}  // namespace travik::platform
