// What every connection handler of one recorder shares.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "device_state.h"
#include "frame_source.h"
#include "recorder_sim.h"
#include "sim_log.h"

namespace travik::sim {

struct ServerContext {
    const Options& options;
    SimLog& log;
    DeviceState& state;
    PictureCache& pictures;
    std::atomic<std::uint64_t>& framesSent;
    // Asks the recorder to reboot; returns at once.
    std::function<void()> requestReboot;
};

}  // namespace travik::sim
