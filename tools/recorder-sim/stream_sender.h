// The picture stream of one command-1 connection: frame records until the
// client goes, the recorder stops, or a fault ends it.
#pragma once

#include <memory>

#include "device_state.h"
#include "server_context.h"
#include "socket_io.h"

namespace travik::sim {

void ServeStream(ServerContext& context, int fd, const std::shared_ptr<Session>& session,
                 const StopSignal& stop);

}  // namespace travik::sim
