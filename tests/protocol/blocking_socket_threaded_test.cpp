/*
 * Threaded tests of the blocking socket's limits. A connect the peer never answers gives up, and a
 * hung host name look-up ends at once when its thread is stopped. The look-up gives the resolver's
 * address or throws, and the non-waiting receive takes only what has arrived. Scaled time keeps
 * long limits short. A replaceable resolver stands in for the system's, so no test queries the
 * network, and each test that installs one sets it back to empty.
 */
#include "protocol/blocking_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/host_lookup.h"
#include "platform/sync.h"
#include "support/free_port.h"

namespace travik::protocol {
namespace {

using Clock = std::chrono::steady_clock;

// A listener on 127.0.0.1 whose accept queue is full: the system drops every
// further connection attempt without a word, as a recorder's address that
// swallows packets does.
class SwallowingListener {
  public:
    // Listens with a backlog of 0, then connects once from a second socket so the queue is full.
    // filled_ records whether that connect succeeded, and a test must check it before relying on
    // dropped attempts.
    SwallowingListener() : listener_(test::BindLoopback(SOCK_STREAM, port_)) {
        ::listen(listener_, 0);
        // One established connection fills a queue of length 0.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port_);
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The kernel completes this connect without the listener ever calling accept.
        filled_ = ::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~SwallowingListener() {
        ::close(filler_);
        ::close(listener_);
    }
    SwallowingListener(const SwallowingListener&) = delete;
    SwallowingListener& operator=(const SwallowingListener&) = delete;

    std::uint16_t port() const { return port_; }
    bool filled() const { return filled_; }

  private:
    std::uint16_t port_ = 0;
    int listener_ = -1;
    int filler_ = -1;
    bool filled_ = false;
};

// Real milliseconds as a platform wait under the current time scale.
std::uint32_t Real(std::uint32_t milliseconds) {
    // Divides by the scale so the wait lasts the given real time. At scale 0.01, Real(5000) gives
    // 500000 platform milliseconds, which is 5 s of wall time.
    return static_cast<std::uint32_t>(milliseconds / platform::TimeScale());
}

TEST(BlockingSocketThreaded, ConnectGivesUpAfterTenSecondsOnAPeerThatSwallowsTheAttempt) {
    SwallowingListener peer;
    ASSERT_TRUE(peer.filled());
    platform::ScopedTimeScale fast(0.01);  // 10 s take 100 ms
    std::atomic<bool> threw{false};
    std::string failure;
    std::atomic<std::uint32_t> ticks{0};
    // The connect runs on its own thread so the test can wait for it with a limit and then end it,
    // instead of hanging itself.
    std::atomic<platform::Handle> thread{platform::CreateThread(
        [&] {
            const std::uint32_t start = platform::GetTickCount();
            CBlockingSocket socket;
            socket.Create(kSocketStream);
            try {
                socket.Connect(CSockAddr("127.0.0.1", peer.port()));
            } catch (const CBlockingSocketException& e) {
                failure = e.Message();
                threw = true;
            }
            // Ticks are platform milliseconds under the scale, so the 10000 checked below means
            // ten scaled seconds.
            ticks = platform::GetTickCount() - start;
            return 0u;
        },
        1000)};
    // WaitOne returning 0 means the thread ended within the wait.
    const bool ended = platform::WaitOne(thread, Real(5000)) == 0;
    platform::StopThread(thread, 0);  // a connect without a limit is ended here
    ASSERT_TRUE(ended) << "the connect did not give up within 5 s";
    EXPECT_TRUE(threw);
    // The exception's message names the step that failed.
    EXPECT_EQ(failure, "Connect");
    // At least 10000 ticks shows the connect waited out its whole limit rather than failing early
    // on the dropped attempt.
    EXPECT_GE(ticks.load(), 10000u);
}

// A resolver that hangs until the test lets it go, as the system's does
// with the network gone.
class HangingResolver {
  public:
    // The installed resolver signals that it entered, then blocks until Release or 30 s. It then
    // signals that it left and answers with the loopback address in network order.
    HangingResolver() {
        platform::SetHostResolver([this](const std::string&) -> std::optional<std::uint32_t> {
            std::unique_lock lock(lock_);
            entered_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
            left_ = true;
            changed_.notify_all();
            return htonl(INADDR_LOOPBACK);
        });
    }
    // Release comes before waiting, so a look-up still inside the resolver can leave. The resolver
    // is removed only after that, so no thread is still in the lambda that captures this when the
    // object is destroyed.
    ~HangingResolver() {
        Release();
        WaitLeft();
        platform::SetHostResolver({});
    }
    // Returns false if no look-up entered within 5 s.
    bool WaitEntered() {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return entered_; });
    }
    void Release() {
        std::lock_guard guard(lock_);
        released_ = true;
        changed_.notify_all();
    }
    bool WaitLeft() {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return left_; });
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    bool left_ = false;
};

TEST(BlockingSocketThreaded, AStopRequestEndsAHangingNameLookUpAtOnce) {
    HangingResolver resolver;
    std::atomic<bool> returned{false};
    std::atomic<platform::Handle> thread{platform::CreateThread(
        [&] {
            CBlockingSocket::GetHostByName("recorder.invalid", 80);
            returned = true;
            return 0u;
        },
        1000)};
    ASSERT_TRUE(resolver.WaitEntered());
    const auto start = Clock::now();
    // Stopping the thread while it sits in the resolver must return within a second. The code
    // after the look-up call never runs.
    platform::StopThread(thread, 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(returned);
    // The abandoned look-up finishes on its own afterwards.
    resolver.Release();
    // WaitLeft succeeding shows that the resolver call still runs to its end apart from the
    // stopped thread.
    EXPECT_TRUE(resolver.WaitLeft());
}

TEST(BlockingSocketThreaded, NameLookUpGivesTheFirstAddressOrFailsByName) {
    platform::SetHostResolver([](const std::string& name) -> std::optional<std::uint32_t> {
        if (name == "recorder.test") {
            return htonl(0x7F000005);
        }
        return std::nullopt;
    });
    const CSockAddr found = CBlockingSocket::GetHostByName("recorder.test", 8080);
    EXPECT_EQ(found.DottedText(), "127.0.0.5");
    EXPECT_EQ(found.Port(), 8080);
    try {
        CBlockingSocket::GetHostByName("unknown.test", 80);
        ADD_FAILURE() << "an unknown name resolved";
    } catch (const CBlockingSocketException& e) {
        EXPECT_EQ(e.Message(), "GetHostByName");
    }
    // An empty name also fails with the exception.
    EXPECT_THROW(CBlockingSocket::GetHostByName("", 80), CBlockingSocketException);
    platform::SetHostResolver({});
}

// ReceiveWaiting returns 0 at once when nothing is waiting, returns the count when bytes are
// there, and throws when the peer has closed. poll makes sure the data or the close has arrived
// before each call, so the test does not race the loopback.
TEST(BlockingSocketThreaded, ReceiveWaitingTakesOnlyWhatIsThereAndReportsAClosedPeer) {
    std::uint16_t port = 0;
    const int listener = test::BindLoopback(SOCK_STREAM, port);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    CBlockingSocket socket;
    socket.Create();
    socket.Connect(CSockAddr("127.0.0.1", port));
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    auto readable = [&] {
        pollfd p{socket.Descriptor(), POLLIN, 0};
        return ::poll(&p, 1, 5000) == 1;
    };

    std::uint8_t buffer[16] = {};
    EXPECT_EQ(socket.ReceiveWaiting(buffer, sizeof buffer), 0);  // nothing yet: no wait
    ASSERT_EQ(::send(peer, "abcde", 5, 0), 5);
    ASSERT_TRUE(readable());
    EXPECT_EQ(socket.ReceiveWaiting(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, buffer + 5), "abcde");
    // All five bytes were taken by the first call, so a second call finds nothing.
    EXPECT_EQ(socket.ReceiveWaiting(buffer, sizeof buffer), 0);

    ::close(peer);
    // After the close, readable means end of stream. The call reports this by throwing, because a
    // return of 0 would look the same as no data.
    ASSERT_TRUE(readable());
    try {
        socket.ReceiveWaiting(buffer, sizeof buffer);
        ADD_FAILURE() << "a closed connection was not reported";
    } catch (const CBlockingSocketException& e) {
        EXPECT_EQ(e.Message(), "Receive");
    }
    ::close(listener);
}

}  // namespace
}  // namespace travik::protocol
