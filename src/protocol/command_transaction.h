// The command transaction: one TCP connection per command to the recorder's
// web port; a 96-byte command packet out, a 14-byte status reply and the
// announced reply data back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/blocking_socket.h"
#include "protocol/command_packet.h"

namespace travik::protocol {

// The socket address of the configured server: the pending port while a
// changed web port awaits the reboot, else the server port; a dotted server
// name is converted, any other text looked up ("GetHostByName" thrown when it
// can't be). Nothing when no server name is set.
std::optional<CSockAddr> ServerSocketAddress();

// Opens a stream socket connected to the configured server. Throws the socket
// exceptions; nothing when no server name is set.
bool ConnectToServer(CBlockingSocket& socket);

// Reads exactly `buffer.size()` bytes, each read continuing where the last
// one ended.
void ReceiveExactly(CBlockingSocket& socket, std::span<std::uint8_t> buffer, int seconds);

// SendCommand. `reply` with a null data pointer means no reply buffer; reply
// data longer than `reply.size()` is refused, never written past it.
// `showMessages` 1 shows the failing step of command 0 in the status line.
bool SendCommand(std::uint8_t code, PacketSpan packet, std::size_t sendLength,
                 std::span<std::uint8_t> reply, std::uint16_t* replyLength,
                 std::uint16_t sendTimeout, std::uint16_t receiveTimeout,
                 std::uint16_t showMessages);

// Sends a command without reading any reply.
bool SendCommandNoReply(std::uint8_t code, PacketSpan packet, std::size_t sendLength,
                        std::uint16_t sendTimeout);

// The usual single command: a zeroed packet with `payload` (at most 64
// bytes), 5-second send time-out.
bool SendSimpleCommand(CommandCode code, std::span<const std::uint8_t> payload,
                       std::span<std::uint8_t> reply = {}, std::uint16_t* replyLength = nullptr,
                       std::uint16_t receiveTimeout = 5);

}  // namespace travik::protocol
