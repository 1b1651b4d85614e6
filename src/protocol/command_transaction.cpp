/*
 * Runs one command per TCP connection. SendCommand resolves the configured server, connects,
 * stamps the header with the current session token and sends. It then reads the 14-byte status
 * reply and exactly the announced data into the caller's buffer, testing the checksum for commands
 * that carry one. Socket failures arrive as CBlockingSocketException and end in false, with an
 * optional status-line message for a failing login. A login also pauses randomly around the
 * connect and, on success, records the peer address in g_Globals.
 */
#include "protocol/command_transaction.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/ports.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/trace.h"
#include "protocol/checksum.h"
#include "protocol/server_address.h"

namespace travik::protocol {
namespace {

// The step a failing login reached, for the status line.
enum class Step { Connect, Send, Status, Data };

const char* StepText(Step step) {
    switch (step) {
        case Step::Connect:
            return "Create connection is time out";
        case Step::Send:
            return "Send login command is failed";
        case Step::Status:
            return "receive command status is failed";
        case Step::Data:
            return "receive command data is failed";
    }
    return "";
}

// Only a login (code 0) called with showMessages 1 reaches the status line, and only when a main
// window exists.
void ShowStep(std::uint8_t code, std::uint16_t showMessages, Step step) {
    if (showMessages != 1 || code != 0 || g_lpAppKernelObject == nullptr) {
        return;
    }
    if (WindowPort* window = g_lpAppKernelObject->lpMainWindow.load()) {
        window->SetStatusText(StepText(step));
    }
}

// Random pause before and after connecting a login: tick count modulo 500 ms.
void LoginPause() {
    // Waits 0 to 499 ms, taken from the tick count.
    platform::Sleep(platform::GetTickCount() % 500);
}

// Without a kernel object, a default-constructed token goes into the header.
SessionToken CurrentToken() {
    return g_lpAppKernelObject ? g_lpAppKernelObject->ab_SessionToken.Get() : SessionToken{};
}

void SetLoginResult(std::uint16_t value) {
    if (g_lpAppKernelObject) {
        g_lpAppKernelObject->w_LoginResult = value;
    }
}

}  // namespace

// While pendingPort is set, g_wPortNumber is used in place of serverPort.
std::optional<CSockAddr> ServerSocketAddress() {
    const std::string name = g_Globals.serverName.Get();
    if (name.empty()) {
        return std::nullopt;
    }
    const std::uint16_t port =
        g_Globals.pendingPort.load() ? g_wPortNumber.load() : g_Globals.serverPort.load();
    if (JudgeIsServerNameOrIPAddress(name) == kServerTextIsDotted) {
        return CSockAddr(name, port);
    }
    return CBlockingSocket::GetHostByName(name, port);
}

bool ConnectToServer(CBlockingSocket& socket) {
    auto address = ServerSocketAddress();
    if (!address) {
        return false;
    }
    socket.Create(kSocketStream);
    socket.Connect(*address);
    return true;
}

// A zero or negative return becomes the exception that SendCommand catches. The time-out applies
// to each Receive call, so a reply arriving in small pieces can take longer than `seconds` in all.
void ReceiveExactly(CBlockingSocket& socket, std::span<std::uint8_t> buffer, int seconds) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const int n = socket.Receive(buffer.data() + filled,
                                     static_cast<int>(buffer.size() - filled), seconds);
        if (n <= 0) {
            throw CBlockingSocketException("Receive");  // a closed socket
        }
        filled += static_cast<std::size_t>(n);
    }
}

bool SendCommand(std::uint8_t code, PacketSpan packet, std::size_t sendLength,
                 std::span<std::uint8_t> reply, std::uint16_t* replyLength,
                 std::uint16_t sendTimeout, std::uint16_t receiveTimeout,
                 std::uint16_t showMessages) {
    if (g_Globals.serverName.Get().empty() || sendLength > packet.size()) {
        return false;
    }
    CBlockingSocket socket;
    // `step` advances just before each stage so that the catch block can name the stage that
    // threw. A failed lookup or connect reports Step::Connect.
    Step step = Step::Connect;
    try {
        auto address = ServerSocketAddress();
        if (!address) {
            return false;  // the server name was cleared meanwhile
        }
        if (code == 0) {
            LoginPause();
        }
        socket.Create(kSocketStream);
        socket.Connect(*address);

        // The token is read only after connecting and the first pause, so the header carries the
        // token current at that moment.
        const SessionToken token = CurrentToken();
        CompleteHeader(packet, code, token);
        if (code == 0) {
            LoginPause();
        }
        step = Step::Send;
        socket.Send(packet.data(), static_cast<int>(sendLength), sendTimeout);

        step = Step::Status;
        std::array<std::uint8_t, kStatusReplySize> status{};
        ReceiveExactly(socket, status, receiveTimeout);
        const auto parsed = ParseStatusReply(status);
        if (!parsed || !parsed->keywordOk) {
            socket.Cleanup();
            return false;
        }
        // A refusal records a login result for any command: 100 unless it is one of the three
        // login statuses.
        if (parsed->Refused()) {
            SetLoginResult(LoginResultForRefusal(code, parsed->status));
            socket.Cleanup();
            return false;
        }
        if (parsed->length != 0) {
            // Announced data with no buffer, no length pointer, or more bytes than `reply` holds
            // ends the transaction without being read.
            if (reply.data() == nullptr || replyLength == nullptr ||
                parsed->length > reply.size()) {
                TRACE("SendCommand %u: %u reply bytes do not fit %zu\n", code, parsed->length,
                      reply.size());
                socket.Cleanup();
                return false;
            }
            step = Step::Data;
            const auto data = reply.first(parsed->length);
            ReceiveExactly(socket, data, receiveTimeout);
            *replyLength = parsed->length;
            if (ReplyChecksumChecked(code) && ComputeCheckSum(data) != parsed->checksum) {
                socket.Cleanup();
                return false;
            }
        } else if (replyLength != nullptr) {
            *replyLength = 0;
        }
        // After a successful login, the connected peer's dotted address becomes both the server
        // address and the stream address.
        if (code == 0) {
            CSockAddr peer;
            socket.GetPeerName(peer);
            g_Globals.serverAddress = peer.DottedText();
            g_Globals.streamAddress = peer.DottedText();
        }
        socket.Close();
        socket.Cleanup();
        return true;
    } catch (const CBlockingSocketException& e) {
        TRACE("SendCommand %u: %s\n", code, e.what());
        ShowStep(code, showMessages, step);
        socket.Cleanup();
        return false;
    }
}

// Uses the same connect and header steps as SendCommand, but with no login pause, no step message
// and nothing read back.
bool SendCommandNoReply(std::uint8_t code, PacketSpan packet, std::size_t sendLength,
                        std::uint16_t sendTimeout) {
    if (g_Globals.serverName.Get().empty() || sendLength > packet.size()) {
        return false;
    }
    CBlockingSocket socket;
    try {
        if (!ConnectToServer(socket)) {
            return false;
        }
        CompleteHeader(packet, code, CurrentToken());
        socket.Send(packet.data(), static_cast<int>(sendLength), sendTimeout);
        socket.Close();
        socket.Cleanup();
        return true;
    } catch (const CBlockingSocketException& e) {
        TRACE("SendCommandNoReply %u: %s\n", code, e.what());
        socket.Cleanup();
        return false;
    }
}

// Sends all 96 bytes with a 5-second send time-out and showMessages 0; the payload lands at byte
// 32 and the rest of the packet stays zero.
bool SendSimpleCommand(CommandCode code, std::span<const std::uint8_t> payload,
                       std::span<std::uint8_t> reply, std::uint16_t* replyLength,
                       std::uint16_t receiveTimeout) {
    if (payload.size() > kPayloadSize) {
        return false;
    }
    CommandPacket packet{};
    std::copy(payload.begin(), payload.end(), packet.begin() + kPayloadOffset);
    return SendCommand(static_cast<std::uint8_t>(code), packet, kCommandPacketSize, reply,
                       replyLength, 5, receiveTimeout, 0);
}

}  // namespace travik::protocol
