/*
 * Keeps the record's per-channel peripheral device IDs in step with the configuration block:
 * TakeChannelDeviceIds copies them from the working copy, and ReadChannelDeviceIds first refreshes
 * that copy from the recorder.
 */
#include "config/channel_devices.h"

#include "core/app_kernel_object.h"
#include "protocol/config_block.h"
#include "protocol/config_fields.h"
#include "protocol/config_transfer.h"

namespace travik::config {

void TakeChannelDeviceIds() {
    AppKernelObject& k = *g_lpAppKernelObject;
    const auto peripherals = protocol::ConfigBlock(k.ab_SystemConfig).Peripherals();
    // The loop runs over every slot the record holds, taking each channel's ID by its index.
    for (std::size_t ch = 0; ch < k.b_ChannelDeviceId.size(); ++ch) {
        k.b_ChannelDeviceId[ch] = peripherals.DeviceId(ch);
    }
}

bool ReadChannelDeviceIds() {
    if (!protocol::ReadSystemConfig()) {
        return false;
    }
    TakeChannelDeviceIds();
    return true;
}

}  // namespace travik::config
