// The peripheral device IDs of the two channels: configuration section 12
// names the camera or receiver on each channel's control line, and every key
// sent for that channel carries its ID.
#pragma once

namespace travik::config {

// Copies both IDs from the working copy of the configuration block into the
// shared record.
void TakeChannelDeviceIds();

// Reads the configuration block from the recorder and takes the IDs; false
// (the IDs as they were) when it can't be read. Shows no message.
bool ReadChannelDeviceIds();

}  // namespace travik::config
