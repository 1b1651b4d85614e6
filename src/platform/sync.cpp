#include "platform/sync.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/trace.h"

namespace travik::platform {
namespace {

// One parking word per waiting thread; objects keep a list of the waiters
// parked on them and wake exactly those. A waiter reads its word under the
// lock, leaves the lock and sleeps on the word (a futex) while it still holds
// that value; a waker bumps the word and wakes it, after leaving the lock (a
// waiter woken under it would only block again on the lock), holding a
// reference that keeps the waiter alive until then. Both halves are single
// system calls, cheaper than a condition variable's.
struct Waiter : std::enable_shared_from_this<Waiter> {
    std::atomic<std::uint32_t> word{0};

    void Wake() {
        word.fetch_add(1);
        ::syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }

    // Sleeps while the word still holds `seen`, for at most `timeout` when
    // given; returns early on a wake, a signal or a spurious wake-up.
    void Park(std::uint32_t seen, const timespec* timeout) {
        ::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
    }
};

timespec ToTimespec(std::chrono::nanoseconds d) {
    d = std::max(d, std::chrono::nanoseconds(0));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds.count());
    ts.tv_nsec = static_cast<long>((d - seconds).count());
    return ts;
}

struct ThreadState {
    std::atomic<bool> stopRequested{false};
    int stopFd = -1;
    int deferrals = 0;  // StopDeferral scopes alive; the owning thread only
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
    ThreadBody body;
    std::string name;
    pthread_t id{};
    ~ThreadState() {
        if (stopFd >= 0) {
            ::close(stopFd);
        }
    }
};

enum class Kind { Event, Semaphore, Thread };

struct Object {
    Kind kind;
    bool signalled = false;
    std::int32_t count = 0;
    std::int32_t maximum = 0;
    std::vector<Waiter*> waiters;
    // Threads only.
    std::shared_ptr<ThreadState> thread;
    bool ended = false;
    std::uint32_t exitCode = 0;
    bool joinedOrDetached = false;
};

// All object state is guarded by one lock: the program has a few dozen objects
// and a handful of threads, and one lock keeps multi-object waits simple.
std::mutex g_lock;
std::unordered_map<Handle, std::shared_ptr<Object>> g_table;  // guarded by g_lock
Handle g_nextHandle = 0x100;                                  // guarded by g_lock

thread_local ThreadState* t_current = nullptr;

Waiter& CurrentWaiter() {
    if (t_current) {
        return *t_current->waiter;
    }
    // Threads not made by CreateThread.
    thread_local const std::shared_ptr<Waiter> foreign = std::make_shared<Waiter>();
    return *foreign;
}

Handle InsertLocked(std::shared_ptr<Object> object) {
    Handle h = g_nextHandle;
    g_nextHandle += 4;
    if (g_nextHandle < 0x100) {  // wrapped after four billion objects
        g_nextHandle = 0x100;
    }
    g_table.emplace(h, std::move(object));
    return h;
}

std::shared_ptr<Object> FindLocked(Handle h) {
    auto it = g_table.find(h);
    return it == g_table.end() ? nullptr : it->second;
}

// The waiters of signalled objects, collected under the lock and woken once
// it has been left. A waiter that has meanwhile stopped waiting sees a
// spurious wake-up, which every wait loop tolerates.
class Wakes {
  public:
    Wakes() = default;
    Wakes(const Wakes&) = delete;
    Wakes& operator=(const Wakes&) = delete;
    ~Wakes() { WakeAll(); }

    void CollectLocked(const Object& object) {
        for (Waiter* w : object.waiters) {
            if (count_ < few_.size()) {
                few_[count_++] = w->shared_from_this();
            } else {
                more_.push_back(w->shared_from_this());
            }
        }
    }

    // Call without the lock held.
    void WakeAll() {
        for (std::size_t i = 0; i < count_; ++i) {
            few_[i]->Wake();
            few_[i].reset();
        }
        count_ = 0;
        for (auto& w : more_) {
            w->Wake();
        }
        more_.clear();
    }

  private:
    std::array<std::shared_ptr<Waiter>, 4> few_;
    std::size_t count_ = 0;
    std::vector<std::shared_ptr<Waiter>> more_;
};

bool TryTakeLocked(Object& object) {
    switch (object.kind) {
        case Kind::Event:
            if (object.signalled) {
                object.signalled = false;
                return true;
            }
            return false;
        case Kind::Semaphore:
            if (object.count > 0) {
                --object.count;
                return true;
            }
            return false;
        case Kind::Thread:
            return object.ended;
    }
    return false;
}

bool StopPendingLocked() {
    return t_current && t_current->deferrals == 0 && t_current->stopRequested.load();
}

std::uint32_t WaitObjects(std::span<const Handle> handles, std::uint32_t milliseconds,
                          bool interruptible) {
    // No allocation per wait: the pipeline waits several times per frame.
    if (handles.size() > kMaxWaitObjects) {
        return kWaitFailed;
    }
    std::array<std::shared_ptr<Object>, kMaxWaitObjects> storage;
    const std::span<std::shared_ptr<Object>> objects(storage.data(), handles.size());
    std::unique_lock lock(g_lock);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        objects[i] = FindLocked(handles[i]);
        if (!objects[i]) {
            return kWaitFailed;
        }
    }

    const bool infinite = milliseconds == kInfinite;
    const auto deadline = std::chrono::steady_clock::now() +
                          (infinite ? std::chrono::nanoseconds(0) : ScaledDuration(milliseconds));
    Waiter& waiter = CurrentWaiter();
    for (;;) {
        // Read before the stop flag: the adopted thread's stop is requested
        // from a signal handler without the lock (flag first, then the
        // word), so a request this check misses still changes the word.
        const std::uint32_t seen = waiter.word.load();
        if (interruptible && StopPendingLocked()) {
            throw ThreadStopped{};
        }
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (TryTakeLocked(*objects[i])) {
                return static_cast<std::uint32_t>(i);
            }
        }
        if (!infinite && std::chrono::steady_clock::now() >= deadline) {
            return kWaitTimeout;
        }
        for (auto& object : objects) {
            object->waiters.push_back(&waiter);
        }
        lock.unlock();
        if (infinite) {
            waiter.Park(seen, nullptr);
        } else {
            const timespec left = ToTimespec(deadline - std::chrono::steady_clock::now());
            waiter.Park(seen, &left);
        }
        lock.lock();
        for (auto& object : objects) {
            auto& list = object->waiters;
            list.erase(std::find(list.begin(), list.end(), &waiter));
        }
    }
}

void* ThreadTrampoline(void* argument) {
    // Take over the reference handed in by CreateThread.
    auto* handed = static_cast<std::shared_ptr<Object>*>(argument);
    std::shared_ptr<Object> object = std::move(*handed);
    delete handed;

    ThreadState* state = object->thread.get();
    t_current = state;
    if (!state->name.empty()) {
        pthread_setname_np(pthread_self(), state->name.substr(0, 15).c_str());
    }
    std::uint32_t code = 0;
    try {
        code = state->body();
    } catch (const ThreadStopped&) {
        code = kStoppedExitCode;
    }
    state->body = nullptr;  // release what the body captured, on this thread
    Wakes wakes;
    {
        std::lock_guard guard(g_lock);
        object->ended = true;
        object->exitCode = code;
        wakes.CollectLocked(*object);
    }
    wakes.WakeAll();
    t_current = nullptr;
    return nullptr;
}

void RequestStop(Object& object) {
    std::lock_guard guard(g_lock);
    object.thread->stopRequested = true;
    object.thread->waiter->Wake();
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(object.thread->stopFd, &one, sizeof one);
}

// Joins or detaches the thread behind `object`, once.
void ReleaseThread(Object& object, bool join) {
    pthread_t id;
    {
        std::lock_guard guard(g_lock);
        if (object.joinedOrDetached) {
            return;
        }
        object.joinedOrDetached = true;
        id = object.thread->id;
    }
    if (join) {
        pthread_join(id, nullptr);
    } else {
        pthread_detach(id);
    }
}

}  // namespace

Handle CreateAutoEvent(bool signalled) {
    auto object = std::make_shared<Object>();
    object->kind = Kind::Event;
    object->signalled = signalled;
    std::lock_guard guard(g_lock);
    return InsertLocked(std::move(object));
}

bool SetEvent(Handle event) {
    Wakes wakes;  // woken after the lock is left
    std::lock_guard guard(g_lock);
    auto object = FindLocked(event);
    if (!object || object->kind != Kind::Event) {
        return false;
    }
    object->signalled = true;
    wakes.CollectLocked(*object);
    return true;
}

bool ResetEvent(Handle event) {
    std::lock_guard guard(g_lock);
    auto object = FindLocked(event);
    if (!object || object->kind != Kind::Event) {
        return false;
    }
    object->signalled = false;
    return true;
}

Handle CreateSemaphore(std::int32_t initial, std::int32_t maximum) {
    if (maximum <= 0 || initial < 0 || initial > maximum) {
        return kNoHandle;
    }
    auto object = std::make_shared<Object>();
    object->kind = Kind::Semaphore;
    object->count = initial;
    object->maximum = maximum;
    std::lock_guard guard(g_lock);
    return InsertLocked(std::move(object));
}

bool ReleaseSemaphore(Handle semaphore, std::int32_t count, std::int32_t* previous) {
    Wakes wakes;  // woken after the lock is left
    std::lock_guard guard(g_lock);
    auto object = FindLocked(semaphore);
    if (!object || object->kind != Kind::Semaphore || count <= 0 ||
        count > object->maximum - object->count) {
        return false;
    }
    if (previous) {
        *previous = object->count;
    }
    object->count += count;
    wakes.CollectLocked(*object);
    return true;
}

bool CloseHandle(Handle handle) {
    std::shared_ptr<Object> object;
    {
        std::lock_guard guard(g_lock);
        auto it = g_table.find(handle);
        if (it == g_table.end()) {
            return false;
        }
        object = std::move(it->second);
        g_table.erase(it);
    }
    if (object->kind == Kind::Thread) {
        bool ended;
        {
            std::lock_guard guard(g_lock);
            ended = object->ended;
        }
        ReleaseThread(*object, ended);
    }
    return true;
}

void CloseAndClear(std::atomic<Handle>& field) {
    const Handle h = field.exchange(kNoHandle);
    if (h != kNoHandle) {
        CloseHandle(h);
    }
}

bool CreateEventInto(std::atomic<Handle>& field) {
    field = CreateAutoEvent();
    return field != kNoHandle;
}

bool CreateThreadInto(std::atomic<Handle>& field, ThreadBody body, std::size_t stackSize,
                      const char* name) {
    field = CreateThread(std::move(body), stackSize, name);
    return field != kNoHandle;
}

std::uint32_t WaitOne(Handle handle, std::uint32_t milliseconds) {
    return WaitObjects(std::span<const Handle>(&handle, 1), milliseconds, true);
}

std::uint32_t WaitAny(std::span<const Handle> handles, std::uint32_t milliseconds) {
    if (handles.empty()) {
        return kWaitFailed;
    }
    return WaitObjects(handles, milliseconds, true);
}

void Sleep(std::uint32_t milliseconds) {
    WaitObjects(std::span<const Handle>(), milliseconds, true);
}

std::size_t MinimumStackSize() {
#if defined(TRAVIK_SANITIZED)
    constexpr std::size_t kMinimum = 4u << 20;  // sanitizers need room for their frames
#else
    constexpr std::size_t kMinimum = 256u << 10;
#endif
    return std::max<std::size_t>(kMinimum, PTHREAD_STACK_MIN);
}

Handle CreateThread(ThreadBody body, std::size_t stackSize, const char* name) {
    if (!body) {
        return kNoHandle;
    }
    auto state = std::make_shared<ThreadState>();
    state->body = std::move(body);
    state->name = name ? name : "";
    state->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->stopFd < 0) {
        return kNoHandle;
    }
    auto object = std::make_shared<Object>();
    object->kind = Kind::Thread;
    object->thread = state;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::max(stackSize, MinimumStackSize()));

    std::unique_lock lock(g_lock);
    const Handle h = InsertLocked(object);
    auto* handed = new std::shared_ptr<Object>(object);
    const int rc = pthread_create(&state->id, &attr, ThreadTrampoline, handed);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete handed;
        g_table.erase(h);
        return kNoHandle;
    }
    return h;
}

bool ThreadRunning(Handle handle) {
    std::lock_guard guard(g_lock);
    auto object = FindLocked(handle);
    return object && object->kind == Kind::Thread && !object->ended;
}

bool GetThreadExitCode(Handle handle, std::uint32_t* code) {
    std::lock_guard guard(g_lock);
    auto object = FindLocked(handle);
    if (!object || object->kind != Kind::Thread || !object->ended) {
        return false;
    }
    *code = object->exitCode;
    return true;
}

bool StopThread(std::atomic<Handle>& field, std::uint32_t milliseconds) {
    const Handle h = field.load();
    if (h == kNoHandle) {
        return true;
    }
    std::shared_ptr<Object> object;
    {
        std::lock_guard guard(g_lock);
        object = FindLocked(h);
    }
    if (!object || object->kind != Kind::Thread) {
        CloseAndClear(field);
        return true;
    }
    if (object->thread.get() == t_current) {
        // A thread never waits for itself; it just lets go of its handle.
        CloseAndClear(field);
        return false;
    }
    bool natural = WaitObjects(std::span<const Handle>(&h, 1), milliseconds, true) == 0;
    if (!natural) {
        RequestStop(*object);
        WaitObjects(std::span<const Handle>(&h, 1), kInfinite, false);
        TRACE("StopThread: %s stopped after %u ms\n", object->thread->name.c_str(), milliseconds);
    }
    ReleaseThread(*object, true);
    Handle expected = h;
    if (field.compare_exchange_strong(expected, kNoHandle)) {
        CloseHandle(h);
    }
    return natural;
}

bool StopRequestedForThisThread() {
    return t_current && t_current->deferrals == 0 && t_current->stopRequested.load();
}

void ThrowIfStopRequested() {
    if (StopRequestedForThisThread()) {
        throw ThreadStopped{};
    }
}

int StopDescriptorForThisThread() {
    return t_current && t_current->deferrals == 0 ? t_current->stopFd : -1;
}

namespace {
// The adopted thread's state lives as long as the process.
std::atomic<ThreadState*> g_adopted{nullptr};
static_assert(std::atomic<ThreadState*>::is_always_lock_free, "read in a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "written in a signal handler");
static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "changed in a signal handler");
}  // namespace

bool AdoptThisThread() {
    if (t_current != nullptr || g_adopted.load() != nullptr) {
        return false;
    }
    auto* state = new ThreadState;  // never freed: the handler may run until exit
    state->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->stopFd < 0) {
        delete state;
        return false;
    }
    state->id = pthread_self();
    t_current = state;
    g_adopted.store(state);
    return true;
}

void RequestAdoptedThreadStop() noexcept {
    ThreadState* state = g_adopted.load();
    if (state == nullptr) {
        return;
    }
    // Flag first, then the parking word and the descriptor: a waiter that
    // missed the flag sees one of them change.
    state->stopRequested.store(true);
    state->waiter->Wake();
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(state->stopFd, &one, sizeof one);
}

StopDeferral::StopDeferral() {
    if (t_current) {
        ++t_current->deferrals;
    }
}

StopDeferral::~StopDeferral() {
    if (t_current) {
        --t_current->deferrals;
    }
}

std::size_t OpenHandleCount() {
    std::lock_guard guard(g_lock);
    return g_table.size();
}

}  // namespace travik::platform
