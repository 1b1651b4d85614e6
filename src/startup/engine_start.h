// The start-up of the whole engine. core/startup.h runs the ordered steps but
// sits below the stages it starts; this is where the stages above it are
// wired in: the session's address book and its re-login behind the pipeline's
// port. Programs and whole-program tests start through here.
#pragma once

#include "core/startup.h"

namespace travik::startup {

// `options` with the engine's own stages filled in where the caller left them
// empty: the address book "IPRecord.dat" in the user's folder (created from
// the shipped one when missing), and the session's re-login installed before
// the caller's ports are attached.
StartupOptions WithEngineStages(StartupOptions options);

}  // namespace travik::startup
