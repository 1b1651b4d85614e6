// The status reply and the reply data that follow it, as every command
// transaction of the engine reads them from the recorder: the login, the
// configuration read, the online users, the picture adjustment, a command
// without reply data, a section write and a chunk upload. A loopback peer
// answers with the input; the first input byte chooses the transaction.
//
// The engine may refuse a good reply (a time-out under load), but it must
// never accept a bad one: every success is checked against the reply layout.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/globals.h"
#include "fuzz_support.h"
#include "platform/clock.h"
#include "protocol/command_transaction.h"
#include "protocol/config_transfer.h"
#include "protocol/scramble.h"
#include "session/login.h"

using namespace travik;

namespace {

constexpr int kPeerWaitMs = 2000;

// Serves one connection per input with the reply bytes, keeping what the
// client sent before its data block.
class Peer {
  public:
    Peer() : thread_([this] { Run(); }) { thread_.detach(); }

    std::uint16_t port() const { return listener_.port(); }

    void Arm(const std::uint8_t* reply, std::size_t size) {
        std::lock_guard guard(lock_);
        reply_.assign(reply, reply + size);
        request_.fill(0);
        requestRead_ = false;
        abandon_ = false;
        armed_ = true;
        changed_.notify_all();
    }

    // Waits until the armed connection has been served, or gives it up
    // when the client never connected.
    void Finish() {
        std::unique_lock guard(lock_);
        abandon_ = true;
        const bool done =
            changed_.wait_for(guard, std::chrono::seconds(20), [&] { return !armed_; });
        FUZZ_CHECK(done);
    }

    bool requestRead() const { return requestRead_; }
    const std::array<std::uint8_t, 96>& request() const { return request_; }

  private:
    void Run() {
        for (;;) {
            {
                std::unique_lock guard(lock_);
                changed_.wait(guard, [&] { return armed_; });
            }
            int fd = -1;
            while ((fd = listener_.Accept(5)) < 0) {
                std::lock_guard guard(lock_);
                if (abandon_) {
                    break;
                }
            }
            if (fd >= 0) {
                Serve(fd);
            }
            std::lock_guard guard(lock_);
            armed_ = false;
            changed_.notify_all();
        }
    }

    void Serve(int fd) {
        std::array<std::uint8_t, 96> request{};
        const bool read = fuzz::ReadExactly(fd, request.data(), request.size(), kPeerWaitMs);
        std::vector<std::uint8_t> reply;
        {
            std::lock_guard guard(lock_);
            request_ = request;
            requestRead_ = read;
            reply = reply_;
        }
        if (read) {
            fuzz::WriteAll(fd, reply.data(), reply.size());
        }
        ::shutdown(fd, SHUT_WR);
        // Whatever else the client sends (a section, a chunk) until it closes.
        std::uint8_t sink[4096];
        while (fuzz::ReadExactly(fd, sink, 1, kPeerWaitMs)) {
            (void)::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        }
        ::close(fd);
    }

    fuzz::LoopbackListener listener_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool abandon_ = false;
    bool requestRead_ = false;
    std::vector<std::uint8_t> reply_;
    std::array<std::uint8_t, 96> request_{};
    std::thread thread_;
};

// Never destroyed: its thread waits on it until the process ends.
Peer& ThePeer() {
    static Peer* const peer = new Peer;
    return *peer;
}

// RFC 1071 sum as it appears on the wire (big-endian).
std::uint16_t WireChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; i += 2) {
        sum += static_cast<std::uint32_t>(data[i] << 8) | (i + 1 < size ? data[i + 1] : 0);
    }
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum = (sum >> 16) + (sum & 0xFFFF);
    return static_cast<std::uint16_t>(~sum);
}

enum class Op { Login, ReadConfig, OnlineUsers, PictureAdjust, Reboot, WriteSection, Chunk, Count };

struct Expectation {
    std::uint32_t code;
    std::size_t capacity;  // reply buffer; 0: none
    bool dataChecked;      // checksum tested
    bool statusOnly;       // the data length is not read (section writes, chunks)
};

Expectation ExpectationOf(Op op) {
    switch (op) {
        case Op::Login:
            return {0, 64, false, false};
        case Op::ReadConfig:
            return {6, 1360, true, false};
        case Op::OnlineUsers:
            return {10, 560, true, false};
        case Op::PictureAdjust:
            return {12, 3, true, false};
        case Op::Reboot:
            return {8, 0, false, false};
        case Op::WriteSection:
            return {7, 0, false, true};
        default:
            return {9, 0, false, true};
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Login pauses and socket time-outs shrink a thousandfold.
    platform::SetTimeScale(0.001);
    ThePeer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const auto op = static_cast<Op>(data[0] % static_cast<int>(Op::Count));
    const int section = data[0] / static_cast<int>(Op::Count) % 14 + 1;
    const std::uint8_t* reply = data + 1;
    const std::size_t n = size - 1;

    AppKernelObject& k = fuzz::FreshKernel();
    g_Globals.serverName = "127.0.0.1";
    g_Globals.serverAddress = "127.0.0.1";
    g_Globals.serverPort = ThePeer().port();
    g_Globals.password = "secret";
    SessionToken token{};
    for (std::size_t i = 0; i < 15; ++i) {
        token[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    k.ab_SessionToken = token;
    k.ab_OnlineUsers.fill(0xEE);

    ThePeer().Arm(reply, n);
    bool ok = false;
    std::array<std::uint8_t, 3> adjust{};
    std::uint16_t adjustLength = 0;
    switch (op) {
        case Op::Login:
            ok = session::RunLoginTransaction(data[0] & 0x80);
            break;
        case Op::ReadConfig:
            ok = protocol::ReadSystemConfig();
            break;
        case Op::OnlineUsers:
            ok = protocol::QueryOnlineUsers();
            break;
        case Op::PictureAdjust:
            ok = protocol::SendSimpleCommand(protocol::CommandCode::kReadPictureAdjust, {}, adjust,
                                             &adjustLength);
            break;
        case Op::Reboot:
            ok = protocol::SendSimpleCommand(protocol::CommandCode::kReboot, {});
            break;
        case Op::WriteSection:
            ok = protocol::SQSendSystemConfig(section);
            break;
        default: {
            static const std::uint8_t chunk[] = {'c', 'h', 'u', 'n', 'k'};
            ok = protocol::SendDataChunks(9, chunk, 0, 1);
            break;
        }
    }
    ThePeer().Finish();

    const Expectation expect = ExpectationOf(op);
    const auto& request = ThePeer().request();
    if (ThePeer().requestRead()) {
        FUZZ_CHECK(std::memcmp(request.data(), "pelvordanux", 12) == 0);
        FUZZ_CHECK(request[12] == expect.code && request[13] == 0 && request[14] == 0 &&
                   request[15] == 0);
        FUZZ_CHECK(std::equal(token.begin(), token.end(), request.begin() + 16));
    }

    const bool keywordOk = n >= 14 && std::memcmp(reply, "QXC519S", 8) == 0;
    const std::uint16_t status = n >= 14 ? static_cast<std::uint16_t>(reply[8] | reply[9] << 8) : 0;
    if (op == Op::Login && !ok) {
        // A refusal's result; an accepted reply's first number may be anything.
        const std::uint16_t result = k.w_LoginResult;
        const bool refused = keywordOk && status >= 0x8000;
        FUZZ_CHECK(result != 101 || (refused && status == 0xFFFE));
        FUZZ_CHECK(result != 102 || (refused && status == 0xFFFD));
        FUZZ_CHECK(result != 103 || (refused && status == 0xFFFC));
    }
    if (!ok) {
        if (op == Op::OnlineUsers) {
            FUZZ_CHECK(std::all_of(k.ab_OnlineUsers.begin(), k.ab_OnlineUsers.end(),
                                   [](std::uint8_t b) { return b == 0xEE; }));
        }
        return 0;
    }

    // Accepted: the reply must have been a good one.
    FUZZ_CHECK(keywordOk && status < 0x8000);
    if (expect.statusOnly) {
        return 0;
    }
    const std::size_t length = reply[12] | reply[13] << 8;
    FUZZ_CHECK(length <= expect.capacity);
    FUZZ_CHECK(n >= 14 + length);
    const std::uint8_t* body = reply + 14;
    if (expect.dataChecked && length > 0) {  // no data, nothing to check
        FUZZ_CHECK((reply[10] << 8 | reply[11]) == WireChecksum(body, length));
    }
    switch (op) {
        case Op::Login:
            FUZZ_CHECK(length >= 21);
            FUZZ_CHECK(g_Globals.serverAddress.Get() == "127.0.0.1");
            FUZZ_CHECK(k.w_LoginResult == k.w_UserLevel);
            break;
        case Op::ReadConfig:
            for (std::size_t i = 0; i < length; ++i) {
                FUZZ_CHECK(k.ab_SystemConfig[i] == protocol::ScrambleByte(body[i]));
            }
            break;
        case Op::OnlineUsers:
            FUZZ_CHECK(std::equal(body, body + length, k.ab_OnlineUsers.begin()));
            FUZZ_CHECK(std::all_of(k.ab_OnlineUsers.begin() + static_cast<std::ptrdiff_t>(length),
                                   k.ab_OnlineUsers.end(), [](std::uint8_t b) { return b == 0; }));
            break;
        case Op::PictureAdjust:
            FUZZ_CHECK(adjustLength == length);
            FUZZ_CHECK(std::equal(body, body + length, adjust.begin()));
            break;
        default:
            FUZZ_CHECK(length == 0);
            break;
    }
    return 0;
}
