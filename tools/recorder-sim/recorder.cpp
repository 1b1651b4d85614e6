// The Recorder facade: boots the serving threads, reboots and stops them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <list>
#include <thread>

#include "command_server.h"
#include "device_state.h"
#include "discovery_responder.h"
#include "frame_source.h"
#include "login_exchange.h"
#include "protocol/address_text.h"
#include "recorder_sim.h"
#include "server_context.h"
#include "sim_log.h"
#include "socket_io.h"

namespace travik::sim {

namespace {

// Connections served at once; more are closed at once.
constexpr std::size_t kMaxConnections = 64;

// The listeners and every connection thread of one boot of the recorder.
// Destroying it closes every connection and joins every thread.
class Generation {
  public:
    // The ports are read from the sockets before any thread starts, so the getters never race with
    // the threads; the discovery thread runs only when a UDP socket was handed in.
    Generation(ServerContext& context, UniqueFd listener, UniqueFd udp)
        : c_(context), listener_(std::move(listener)), udp_(std::move(udp)) {
        commandPort_ = LocalPort(listener_.get());
        discoveryPort_ = udp_.valid() ? LocalPort(udp_.get()) : 0;
        accept_ = std::thread([this] { AcceptLoop(); });
        if (udp_.valid()) {
            discovery_ = std::thread([this] { ServeDiscovery(c_, udp_.get(), stop_); });
        }
    }

    // The order matters: the stop signal is shared by the accept loop, discovery and every
    // ServeConnection, so all of them wake; the accept thread is joined before the worker list is
    // walked, since it is the only other thread that changes it. The sockets close afterwards as
    // members are destroyed.
    ~Generation() {
        stop_.Signal();
        accept_.join();
        if (discovery_.joinable()) {
            discovery_.join();
        }
        // The accept thread is gone: only this thread touches the list now.
        for (auto& worker : workers_) {
            worker.thread.join();
        }
    }

    // Both threads capture this, so a Generation must stay where it was built.
    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

    std::uint16_t commandPort() const { return commandPort_; }
    std::uint16_t discoveryPort() const { return discoveryPort_; }

  private:
    // done is shared with the connection thread, which sets it after ServeConnection returns, so
    // Reap can tell which threads are finished without blocking.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void AcceptLoop();
    void Reap();

    ServerContext& c_;
    // In this class it is signalled only by the destructor.
    StopSignal stop_;
    UniqueFd listener_;
    UniqueFd udp_;
    std::uint16_t commandPort_ = 0;
    std::uint16_t discoveryPort_ = 0;
    std::thread accept_;
    std::thread discovery_;
    std::list<Worker> workers_;  // touched by the accept thread only, then by the destructor
};

// Joins and removes only workers whose done flag is set; the acquire load pairs with the release
// store in the connection thread, so the join returns promptly.
void Generation::Reap() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load(std::memory_order_acquire)) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void Generation::AcceptLoop() {
    for (;;) {
        // Wakes now and then to join finished connections.
        const IoStatus st = WaitReadable(listener_.get(), Millis(500), stop_);
        if (st == IoStatus::kStopped) {
            return;
        }
        if (st == IoStatus::kError) {
            c_.log.Error("the listening socket failed; no more connections until a reboot");
            return;
        }
        // Reaping runs on every wake, timeouts included, and before the connection count is
        // checked, so finished connections free their slots first.
        Reap();
        if (st != IoStatus::kOk) {
            continue;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        UniqueFd fd(::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &length,
                              SOCK_NONBLOCK | SOCK_CLOEXEC));
        // A failed accept, e.g. a peer that already left, is skipped and the loop waits again.
        if (!fd.valid()) {
            continue;
        }
        protocol::Ipv4Address address{};
        // s_addr is in network order, so its bytes copied as they lie are the address octets in
        // dotted order.
        std::memcpy(address.data(), &peer.sin_addr.s_addr, 4);
        // Past the limit the new socket is closed when fd leaves scope at continue.
        if (workers_.size() >= kMaxConnections) {
            c_.log.Refused(protocol::DottedText(address) + ": too many connections");
            continue;
        }
        // TCP_NODELAY sends small replies at once instead of holding them to coalesce; a failure
        // here is ignored.
        const int one = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The thread owns the socket; done is set only after ServeConnection returns. Capturing
        // this ties the thread to the Generation, whose destructor joins it.
        std::thread thread([this, fd = std::move(fd), address, done]() mutable {
            ServeConnection(c_, std::move(fd), address, stop_);
            done->store(true, std::memory_order_release);
        });
        workers_.push_back({std::move(thread), std::move(done)});
    }
}

// Empty string when the options are usable, else the first problem in this order. Each account's
// login reply is built once with its level and the shared numbers, so numbers too wide for the
// 64-byte reply are refused before any client logs in.
std::string ValidateOptions(const Options& o) {
    if (!protocol::ParseDottedAddress(o.address)) {
        return "address \"" + o.address + "\" is not a dotted IPv4 address";
    }
    if (o.accounts.empty() || o.accounts.size() > 10) {
        return "between 1 and 10 accounts are needed";
    }
    for (const Account& a : o.accounts) {
        if (a.name.empty() || a.name.size() > 15 || a.password.empty() || a.password.size() > 15) {
            return "account names and passwords have 1 to 15 characters";
        }
        LoginReplyFields f;
        f.userLevel = a.level;
        f.channel1Device = o.channel1Device;
        f.channel2Device = o.channel2Device;
        f.further1 = o.furtherNumber1;
        f.further2 = o.furtherNumber2;
        f.longTail = o.longLoginTail;
        if (!BuildLoginReply(f)) {
            return "the login reply numbers do not fit 64 bytes";
        }
    }
    if (o.maxUsers < 1 || o.maxUsers > 10) {
        return "maximum users must be 1..10";
    }
    if (o.firmwareVersion.size() != kVersionTextSize) {
        return "the firmware version has seven characters, like 1.0.4.1";
    }
    if (o.videoStandard != 'N' && o.videoStandard != 'P') {
        return "the video standard is N or P";
    }
    if ((o.largeSize && !IsKnownPictureSize(*o.largeSize)) ||
        (o.smallSize && !IsKnownPictureSize(*o.smallSize))) {
        return "unknown picture size";
    }
    for (const int q : o.jpegQuality) {
        if (q < 1 || q > 100) {
            return "JPEG qualities are 1..100";
        }
    }
    if (o.cycleLength > 1000) {
        return "at most 1000 pictures in a cycle";
    }
    return {};
}

}  // namespace

// Exact match against the kPictureSizes table.
bool IsKnownPictureSize(PictureSize size) {
    for (const PictureSize& known : kPictureSizes) {
        if (known == size) {
            return true;
        }
    }
    return false;
}

// Owns what outlives every generation: options, log, device state, picture cache and frame
// counter. context_ hands the threads references to them plus a callback that requests a reboot;
// it is declared after them, so they are built before it refers to them.
class Recorder::Impl {
  public:
    explicit Impl(Options options)
        : options_(std::move(options)),
          log_(options_.verbose),
          state_(options_, log_),
          context_{options_, log_, state_, pictures_, framesSent_, [this] { RequestReboot(); }} {}

    // A Recorder destroyed without Stop still ends and joins all its threads.
    ~Impl() { Stop(); }

    bool Start();
    void Stop();
    void RequestReboot();
    bool WaitUntilServing(Millis timeout);

    std::uint16_t commandPort() const { return commandPort_.load(); }
    std::uint16_t discoveryPort() const { return discoveryPort_.load(); }
    unsigned rebootCount() const { return reboots_.load(); }

    Options options_;
    SimLog log_;
    DeviceState state_;
    PictureCache pictures_;
    std::atomic<std::uint64_t> framesSent_{0};

  private:
    std::unique_ptr<Generation> Boot(std::uint16_t commandPort, std::string& error);
    void Supervise();

    ServerContext context_;
    StopSignal stop_;  // wakes the supervisor's reboot pause
    std::atomic<std::uint16_t> commandPort_{0};
    std::atomic<std::uint16_t> discoveryPort_{0};
    std::atomic<unsigned> reboots_{0};
    // After the first boot it holds the port the UDP socket actually got, so every reboot binds
    // the same discovery port.
    std::uint16_t boundDiscoveryPort_ = 0;  // written before the supervisor starts

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_:
    std::unique_ptr<Generation> generation_;
    bool started_ = false;
    bool stopping_ = false;
    bool rebootRequested_ = false;
    bool serving_ = false;
    std::thread supervisor_;
};

// TCP listener first, then the UDP socket when discovery is on; either failure returns null with
// error filled, and a listener already bound closes on return.
std::unique_ptr<Generation> Recorder::Impl::Boot(std::uint16_t commandPort, std::string& error) {
    UniqueFd listener = ListenTcp(options_.address, commandPort, error);
    if (!listener.valid()) {
        return nullptr;
    }
    UniqueFd udp;
    if (options_.discovery) {
        udp = BindUdp(options_.address, boundDiscoveryPort_, error);
        if (!udp.valid()) {
            return nullptr;
        }
    }
    return std::make_unique<Generation>(context_, std::move(listener), std::move(udp));
}

// Runs entirely under mutex_. A second call reports whether it is serving now instead of booting
// again; a validation or bind failure leaves started_ false, so Start may be called again.
bool Recorder::Impl::Start() {
    std::lock_guard lock(mutex_);
    if (started_) {
        return serving_;
    }
    if (const std::string bad = ValidateOptions(options_); !bad.empty()) {
        log_.Error("options: " + bad);
        return false;
    }
    // The configured discovery port is used for the first boot; the port actually bound replaces
    // it right after.
    boundDiscoveryPort_ = options_.discoveryPort;
    std::string error;
    auto generation = Boot(options_.commandPort, error);
    if (!generation) {
        log_.Error(error);
        return false;
    }
    boundDiscoveryPort_ = generation->discoveryPort();
    commandPort_ = generation->commandPort();
    discoveryPort_ = generation->discoveryPort();
    // The bound command port becomes the device state's initial web port, and reboots bind
    // whatever WebPort() holds then.
    state_.SetInitialWebPort(generation->commandPort());
    log_.Info("serving on " + options_.address + " port " + std::to_string(commandPort_.load()) +
              (options_.discovery ? ", discovery on port " + std::to_string(discoveryPort_.load())
                                  : std::string()));
    generation_ = std::move(generation);
    started_ = true;
    serving_ = true;
    // The supervisor starts last, once every field it reads is set under the lock.
    supervisor_ = std::thread([this] { Supervise(); });
    return true;
}

// Only the first call after a successful Start acts; setting stopping_ also makes later reboot
// requests ignored. The supervisor is joined before the generation is taken, so a reboot in
// progress ends first.
void Recorder::Impl::Stop() {
    std::unique_ptr<Generation> generation;
    {
        std::lock_guard lock(mutex_);
        if (!started_ || stopping_) {
            return;
        }
        stopping_ = true;
    }
    // stop_ cuts the supervisor's reboot pause or retry wait short, and notify_all wakes it from
    // its wait.
    stop_.Signal();
    changed_.notify_all();
    supervisor_.join();
    {
        std::lock_guard lock(mutex_);
        generation = std::move(generation_);
        serving_ = false;
    }
    // Outside the lock: connection threads may still ask for a reboot.
    generation.reset();
    // The ports read 0 only after every thread is gone.
    commandPort_ = 0;
    discoveryPort_ = 0;
    log_.Info("stopped");
}

// Reached from connection threads through the context callback and from Reboot(). Requests made
// before the supervisor wakes fold into one reboot, since only a flag is set.
void Recorder::Impl::RequestReboot() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        rebootRequested_ = true;
    }
    changed_.notify_all();
}

// True once serving with no reboot pending, false on timeout; a reboot requested but not yet begun
// already counts as not serving.
bool Recorder::Impl::WaitUntilServing(Millis timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return serving_ && !rebootRequested_; });
}

// Waits under mutex_ for a reboot or a stop. For a reboot it takes the generation and drops the
// lock while tearing down, pausing and rebinding, because connection threads being joined may call
// RequestReboot, which takes the same mutex.
void Recorder::Impl::Supervise() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || rebootRequested_; });
        if (stopping_) {
            return;
        }
        std::unique_ptr<Generation> old = std::move(generation_);
        serving_ = false;
        lock.unlock();

        // Kept as the fallback port when the new web port cannot be bound.
        const std::uint16_t oldPort = commandPort_;
        log_.Info("rebooting");
        old.reset();  // closes every connection
        commandPort_ = 0;
        discoveryPort_ = 0;
        // Sessions end only after every connection thread of the old generation is joined.
        state_.EndAllSessions();
        // A stop during the pause returns with generation_ null, so Stop has nothing to tear down.
        if (!SleepUnlessStopped(options_.rebootSilence, stop_)) {
            lock.lock();
            return;
        }
        std::unique_ptr<Generation> fresh;
        // Tries the web port the device state now holds, then the old port; while both fail it
        // retries every 500 ms until one binds or Stop is called.
        for (;;) {
            std::string error;
            const std::uint16_t webPort = state_.WebPort();
            fresh = Boot(webPort, error);
            if (!fresh && webPort != oldPort) {
                log_.Error(error + "; staying on port " + std::to_string(oldPort));
                fresh = Boot(oldPort, error);
            }
            if (fresh) {
                break;
            }
            log_.Error(error);
            if (!SleepUnlessStopped(Millis(500), stop_)) {
                lock.lock();
                return;
            }
        }
        commandPort_ = fresh->commandPort();
        discoveryPort_ = fresh->discoveryPort();
        log_.Info("serving again on port " + std::to_string(commandPort_.load()));
        // Publishing under the lock and notifying wakes WaitUntilServing callers; the flag is
        // cleared only here, so a request that arrived during the reboot is absorbed into it.
        lock.lock();
        generation_ = std::move(fresh);
        rebootRequested_ = false;
        serving_ = true;
        ++reboots_;
        changed_.notify_all();
    }
}

// The public class forwards every call to Impl.
Recorder::Recorder(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Recorder::~Recorder() = default;

bool Recorder::Start() {
    return impl_->Start();
}
void Recorder::Stop() {
    impl_->Stop();
}
std::uint16_t Recorder::commandPort() const {
    return impl_->commandPort();
}
std::uint16_t Recorder::discoveryPort() const {
    return impl_->discoveryPort();
}
bool Recorder::WaitUntilServing(std::chrono::milliseconds timeout) const {
    return impl_->WaitUntilServing(timeout);
}

// These setters only forward to the device state; connections see the change through the shared
// context.
void Recorder::SetAlarm(bool on) {
    impl_->state_.SetAlarm(on);
}
void Recorder::SetAlarmDetail(std::uint8_t detail) {
    impl_->state_.SetAlarmDetail(detail);
}
void Recorder::SetAlarmSchedule(std::chrono::milliseconds on, std::chrono::milliseconds off) {
    impl_->state_.SetAlarmSchedule(on, off);
}
void Recorder::SetRetr(bool on) {
    impl_->state_.SetRetr(on);
}
void Recorder::SetFrameRate(unsigned fps) {
    impl_->state_.SetFrameRate(fps);
}
void Recorder::ForcePictureSize(std::optional<PictureSize> size) {
    impl_->state_.ForcePictureSize(size);
}
void Recorder::RefuseCommands(unsigned count, std::uint16_t status) {
    impl_->state_.RefuseCommands(count, status);
}
void Recorder::RefuseLogins(unsigned tries, std::uint16_t status) {
    impl_->state_.RefuseLogins(tries, status);
}
void Recorder::DropStreamsAfter(std::uint32_t frames, bool everyStream) {
    impl_->state_.DropStreamsAfter(frames, everyStream);
}
void Recorder::StallStreams(std::chrono::milliseconds duration) {
    impl_->state_.StallStreams(duration);
}
void Recorder::ResumeStreams() {
    impl_->state_.ResumeStreams();
}
void Recorder::SetGarbage(std::size_t bytes) {
    impl_->state_.SetGarbage(bytes);
}
void Recorder::SetWriteSplit(WriteSplit split) {
    impl_->state_.SetWriteSplit(split);
}
void Recorder::SetDribble(Dribble dribble) {
    impl_->state_.SetDribble(dribble);
}
void Recorder::ClearFaults() {
    impl_->state_.ClearFaults();
}
void Recorder::Reboot() {
    impl_->RequestReboot();
}
bool Recorder::StoreConfigValue(std::size_t offset, std::size_t width, std::uint32_t value) {
    return impl_->state_.StoreConfigValue(offset, width, value);
}

std::vector<KeyPress> Recorder::keys() const {
    return impl_->state_.Keys();
}
FirmwareResult Recorder::firmware() const {
    return impl_->state_.Firmware();
}
std::array<std::uint8_t, kConfigBlockBytes> Recorder::configBlock() const {
    return impl_->state_.Config();
}
std::vector<OnlineUser> Recorder::onlineUsers() const {
    return impl_->state_.OnlineUsers();
}
PictureAdjust Recorder::pictureAdjust() const {
    return impl_->state_.Adjust();
}
// Read straight from the counter the connection threads increment through the context.
std::uint64_t Recorder::framesSent() const {
    return impl_->framesSent_.load();
}
unsigned Recorder::rebootCount() const {
    return impl_->rebootCount();
}
std::vector<std::string> Recorder::log() const {
    return impl_->log_.Lines();
}
// Each value is read separately, so the report can mix moments; e.g. during a reboot the port
// reads 0.
std::string Recorder::StatusReport() const {
    return "serving on " + impl_->options_.address + " port " + std::to_string(commandPort()) +
           ", " + std::to_string(framesSent()) + " frames sent, " + std::to_string(rebootCount()) +
           " reboots\n" + impl_->state_.Summary();
}

}  // namespace travik::sim
