// One command connection: a 96-byte packet, then the status reply (and its
// data), or the picture stream for command 1.
#pragma once

#include "protocol/address_text.h"
#include "server_context.h"
#include "socket_io.h"

namespace travik::sim {

void ServeConnection(ServerContext& context, UniqueFd fd, const protocol::Ipv4Address& peer,
                     const StopSignal& stop);

}  // namespace travik::sim
