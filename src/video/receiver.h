// The picture stream receiver: the first stage of the live picture pipeline.
// One thread per stream connection: it waits for the start signal of a
// login, connects, asks for the stream, and receives the raw bytes straight
// into the socket-buffer ring, each buffer with its fill length beside it.
// The buffers a burst fills are published together when the socket has
// nothing more waiting (the end of the burst) or before the receiver must
// wait for a free one. It knows nothing about frames.
#pragma once

#include <cstddef>
#include <cstdint>

namespace travik::video {

// Seconds without data before a receive gives up.
inline constexpr int kReceiveTimeoutSeconds = 10;
// Milliseconds to wait for a free socket buffer.
inline constexpr std::uint32_t kFreeSlotWaitMs = 100'000;

// Thread body. Returns 0 when it ended before streaming (start wait failed,
// connection or stream request failed), 1 when a started stream ended.
std::uint32_t Get_Image_Data_Thread();

}  // namespace travik::video
