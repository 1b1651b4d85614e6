/*
 * Runs the discovery exchange against real UDP sockets on 127.0.0.1. A Responder thread plays the
 * recorder. It binds a loopback port, logs each request, and fires its canned answers at the
 * requester's address on the answer port held in the globals. The fixture reserves the client's
 * send and answer ports in SetUp, and Use points the globals at a responder. A time scale keeps
 * the fixed waits short. The tests cover search results, set-up and reset result codes, argument
 * checks that send nothing, filtering by datagram length, and a flood that only the search window
 * ends.
 */
#include "protocol/discovery_exchange.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "core/globals.h"
#include "platform/clock.h"
#include "support/fakes.h"
#include "support/free_port.h"

namespace travik::protocol {
namespace {

// A recorder's discovery side on 127.0.0.1: records each request and answers
// with the given datagrams, sent to the requester's address on the answer port.
class Responder {
  public:
    // Copies each fixed-size answer into a byte vector and hands the result to the constructor
    // that takes answers of any length.
    explicit Responder(const std::vector<DiscoveryBytes>& answers)
        : Responder(AsDatagrams(answers)) {}
    // Answers of any length.
    explicit Responder(std::vector<std::vector<std::uint8_t>> answers)
        : answers_(std::move(answers)), fd_(test::BindLoopback(SOCK_DGRAM, port_)) {
        // Started last, once the socket and answers exist, so Serve never sees a half-built
        // object.
        thread_ = std::thread([this] { Serve(); });
    }
    ~Responder() {
        // stop_ is set before the join, and Serve polls with a 20 ms timeout, so the thread
        // notices within one poll. The descriptor is closed only after the join, so the thread
        // never touches a closed socket.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    // Returns a copy taken under the lock, because Serve may still be appending when a test reads.
    std::vector<std::vector<std::uint8_t>> requests() {
        std::lock_guard guard(lock_);
        return requests_;
    }

  private:
    static std::vector<std::vector<std::uint8_t>> AsDatagrams(
        const std::vector<DiscoveryBytes>& answers) {
        std::vector<std::vector<std::uint8_t>> datagrams;
        for (const auto& a : answers) {
            datagrams.emplace_back(a.begin(), a.end());
        }
        return datagrams;
    }

    void Serve() {
        while (!stop_) {  // bounded by the test's lifetime
            pollfd p{fd_, POLLIN, 0};
            // Timeouts and poll errors both loop back to the stop_ check, so an idle responder
            // still exits promptly.
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            // A datagram longer than 512 bytes is truncated by recvfrom, so only its first 512
            // bytes are logged.
            std::uint8_t buffer[512];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr*>(&from), &size);
            // Empty or failed receives are neither logged nor answered.
            if (n <= 0) {
                continue;
            }
            {
                std::lock_guard guard(lock_);
                requests_.emplace_back(buffer, buffer + n);
            }
            // The reply keeps the sender's address but swaps in the configured answer port. The
            // client listens for answers on a port other than the one it sends from. The global is
            // read again for each request.
            from.sin_port = htons(g_Globals.discoveryAnswerPort.load());
            // Every canned answer goes out once per request, in list order. An empty list means
            // requests are logged but never answered.
            for (const auto& answer : answers_) {
                ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         sizeof from);
            }
        }
    }

    std::vector<std::vector<std::uint8_t>> answers_;
    std::uint16_t port_ = 0;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    // Guards only requests_; answers_ is fixed once construction ends.
    std::mutex lock_;
    std::vector<std::vector<std::uint8_t>> requests_;
    std::thread thread_;
};

// A search answer written by hand: MAC 00:11:22:33:44:55, 127.0.0.9, web
// port 8080, mask 255.255.255.0, gateway 127.0.0.1, DNS 127.0.0.53, type.
DiscoveryBytes Answer(std::uint8_t typeOrResult, std::uint8_t macLast = 0x55) {
    // Zero-initialised, so byte 13 stays 0 after the 13-character keyword and terminates it. Port
    // 8080 is 0x1F90, stored low byte first as 0x90, 0x1F at offsets 24 and 25. Byte 72 carries
    // the device type in a search answer and the result in a set-up or reset answer. macLast lets
    // a test build an answer from a recorder with another MAC.
    DiscoveryBytes b{};
    const char keyword[] = "korvex_search";
    std::copy(keyword, keyword + 13, b.begin());
    const std::uint8_t mac[] = {0x00, 0x11, 0x22, 0x33, 0x44, macLast};
    std::copy(mac, mac + 6, b.begin() + 14);
    const std::uint8_t rest[] = {127, 0, 0, 9, 0x90, 0x1F, 0, 0};
    std::copy(rest, rest + 8, b.begin() + 20);
    const std::uint8_t net[] = {255, 255, 255, 0, 127, 0, 0, 1, 127, 0, 0, 53};
    std::copy(net, net + 12, b.begin() + 60);
    b[72] = typeOrResult;
    return b;
}

class DiscoveryThreaded : public test::KernelTest {
  protected:
    // Must run after the Responder is built, because the responder's port is only known then.
    void Use(const Responder& r) {
        g_Globals.localAddress = "127.0.0.1";
        g_Globals.discoveryTarget = "127.0.0.1";
        g_Globals.discoveryDevicePort = r.port();
        g_Globals.discoverySendPort = sendPort.port();
    }
    void SetUp() override {
        KernelTest::SetUp();
        // Set before any Responder or Flood exists, since both read the answer port from the
        // globals.
        g_Globals.discoveryAnswerPort = answerPort.port();
    }
    platform::ScopedTimeScale fast{0.02};  // 7 s waits take 140 ms
    // The client's two ports, distinct and held for the whole test.
    const test::ReservedPort sendPort{test::ReservedPort::kUdp};
    const test::ReservedPort answerPort{test::ReservedPort::kUdp};
};

TEST_F(DiscoveryThreaded, SearchListsEveryAnswerInArrivalOrder) {
    // The second answer uses MAC ...:66 and the unknown type 0x99.
    Responder r({Answer(0x84), Answer(0x99, 0x66)});
    Use(r);
    const auto found = RunSearch();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].address, "127.0.0.9");
    EXPECT_EQ(found[0].mac, "00:11:22:33:44:55");
    EXPECT_EQ(found[0].port, 8080u);
    EXPECT_EQ(found[0].typeCode, 0x84);
    EXPECT_EQ(found[1].typeCode, 0x32);  // unknown type kept as a video server
    // at(0) throws if nothing was logged, so a missing request fails the test rather than reading
    // out of range.
    const auto request = r.requests().at(0);
    ASSERT_EQ(request.size(), 76u);
    EXPECT_EQ(std::string(request.begin(), request.begin() + 14),
              std::string("korvex_search\0", 14));
    // 0x05, 0x0D read low byte first gives 0x0D05, which is 13 × 256 + 5 = 3333.
    EXPECT_EQ(std::vector<std::uint8_t>(request.begin() + 20, request.begin() + 28),
              (std::vector<std::uint8_t>{127, 0, 0, 1, 0x05, 0x0D, 0, 0}));  // own address, 3333
}

TEST_F(DiscoveryThreaded, SearchWithoutAnswersEndsAfterOneWait) {
    Responder r(std::vector<DiscoveryBytes>{});
    Use(r);
    EXPECT_TRUE(RunSearch().empty());
}

// Each case builds a fresh Responder. Its destructor joins the thread and closes the socket before
// the next case binds, so requests() covers only that case.
TEST_F(DiscoveryThreaded, SetUpAndResetReportTheRecordersResult) {
    auto authority = [] { return std::optional<Authority>({"admin", "secret"}); };
    // Built from a decoded answer, so the device's MAC ends in 0x55 and its address is 127.0.0.9.
    FoundDevice device = FoundDeviceFromAnswer(*DecodeDatagram(Answer(0x32)));
    NetworkEdit edit{"127.0.0.10", device.mac, device.mask, device.gateway, device.dns, 8080};
    struct Case {
        std::vector<DiscoveryBytes> answers;
        std::uint32_t setup, reset;
    } cases[] = {
        {{Answer(1)}, 4005, 4062},
        {{Answer(0)}, 4081, 4081},
        {{Answer(7)}, 4004, 4061},
        {{Answer(1, 0x77)}, 4064, 4064},  // another recorder's answer does not count
        {{}, 4064, 4064},
    };
    for (const auto& c : cases) {
        Responder r(c.answers);
        Use(r);
        EXPECT_EQ(SetUpDevice(device, authority, edit), c.setup);
        EXPECT_EQ(ResetDevice(device, authority, 80), c.reset);
        const auto requests = r.requests();
        // Set-up and reset each send exactly one datagram, whatever the answer.
        ASSERT_EQ(requests.size(), 2u);
        // Reads the command name as a C string, relying on a zero byte inside the datagram.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(requests[0].data())), "set_ip");
        EXPECT_EQ(requests[0][20], 127);
        EXPECT_EQ(requests[0][23], 10);  // the new address
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(requests[1].data())), "reset");
        EXPECT_EQ(requests[1][23], 9);  // the current address
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(requests[1].data() + 28)), "admin");
    }
}

// Each call is refused by a different check, in order: no device, type 0x84, no authority given,
// empty user name, a 16-character password, and an edit equal to the current settings. The
// Responder logs nothing, so every check happens before any send.
TEST_F(DiscoveryThreaded, SetUpChecksBeforeSendingAnything) {
    Responder r({Answer(1)});
    Use(r);
    FoundDevice device = FoundDeviceFromAnswer(*DecodeDatagram(Answer(0x32)));
    NetworkEdit same{device.address, device.mac, device.mask, device.gateway, device.dns, 8080};
    auto with = [](std::string user, std::string password) {
        return [=] { return std::optional<Authority>({user, password}); };
    };
    FoundDevice mpeg2 = device;
    mpeg2.typeCode = 0x84;
    EXPECT_EQ(SetUpDevice(std::nullopt, with("a", "b"), same), 4044u);
    EXPECT_EQ(SetUpDevice(mpeg2, with("a", "b"), same), 4036u);
    EXPECT_EQ(SetUpDevice(
                  device, [] { return std::optional<Authority>(); }, same),
              0u);
    EXPECT_EQ(SetUpDevice(device, with("", "b"), same), 4080u);
    EXPECT_EQ(SetUpDevice(device, with("a", std::string(16, 'p')), same), 4049u);
    EXPECT_EQ(SetUpDevice(device, with("a", "b"), same), 4067u);
    EXPECT_TRUE(r.requests().empty());
    // The empty-authority case returns 0 and shows no message, so five codes are shown for six
    // calls.
    EXPECT_EQ(messages.Shown(), (std::vector<std::uint32_t>{4044, 4036, 4080, 4049, 4067}));
}

TEST_F(DiscoveryThreaded, DatagramsOfAnyOtherLengthThanTheLayoutsAreNotListed) {
    const auto valid = Answer(0x32);
    std::vector<std::uint8_t> shorter(valid.begin(), valid.end() - 1);
    std::vector<std::uint8_t> longer(valid.begin(), valid.end());
    longer.push_back(0);
    std::vector<std::uint8_t> huge(longer);
    // Sent as 1000 bytes even though the client's receive takes fewer.
    huge.resize(1000, 0);  // more than a receive takes
    // The valid answer comes last, after an empty, a short, a long and a huge datagram. Only an
    // exact-length datagram gets listed.
    Responder r(std::vector<std::vector<std::uint8_t>>{
        {}, shorter, longer, huge, std::vector<std::uint8_t>(valid.begin(), valid.end())});
    Use(r);
    const auto found = RunSearch();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].address, "127.0.0.9");
}

// Sends search answers to the answer port as fast as it can, for at most 10 s.
class Flood {
  public:
    // The socket is left unbound. The target port is read inside the thread, so the fixture's
    // SetUp must have run before a Flood is built.
    Flood() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        thread_ = std::thread([this] {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(g_Globals.discoveryAnswerPort.load());
            const auto answer = Answer(0x32);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Sends without pause until the destructor sets stop_ or 10 s of steady-clock time
            // pass.
            while (!stop_ && std::chrono::steady_clock::now() < until) {
                ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&to),
                         sizeof to);
            }
        });
    }
    ~Flood() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

  private:
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(DiscoveryThreaded, AFloodOfAnswersEndsWithTheSearchWindowAndFillsTheListToItsCapacity) {
    // The window lasts 2 s of real time: several times what even a
    // sanitizer build needs to take in more answers than the list holds.
    platform::ScopedTimeScale slower(0.2);
    Responder r(std::vector<DiscoveryBytes>{});
    Use(r);
    Flood flood;
    const std::uint32_t start = platform::GetTickCount();
    const auto found = RunSearch();
    // Unsigned subtraction still gives the right elapsed time if the tick count wraps between the
    // two reads.
    const std::uint32_t took = platform::GetTickCount() - start;
    // At least one window, so a full list does not end the search early. Less than a window plus
    // one answer wait, so the search never sat waiting for an answer.
    EXPECT_GE(took, kSearchWindowMs);
    EXPECT_LT(took, kSearchWindowMs + kAnswerWaitMs);  // no wait ran out: the answers kept coming
    // Every flood answer is identical, so reaching the capacity shows that repeated answers are
    // each listed rather than merged.
    EXPECT_EQ(found.size(), kMaxFoundDevices);         // the flood sends far more in 10 s
}

}  // namespace
}  // namespace travik::protocol
