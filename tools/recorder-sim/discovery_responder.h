// Answers discovery searches and carries out IP set-up and reset requests.
#pragma once

#include "server_context.h"
#include "socket_io.h"

namespace travik::sim {

// Serves the bound UDP socket until `stop`.
void ServeDiscovery(ServerContext& context, int fd, const StopSignal& stop);

}  // namespace travik::sim
