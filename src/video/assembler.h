// The frame assembler: the second stage of the live picture pipeline. It
// takes the filled socket buffers in ring order, cuts the byte stream into
// frame records, hands each JPEG to the presentation through the single
// picture slot, and turns the status bytes of every header into state changes
// and window messages.
#pragma once

#include <cstdint>

#include "video/frame_status.h"

namespace travik::video {

// Thread body. Runs until h_EndofGetJpegImageEvent is set or a wait fails;
// returns 1.
std::uint32_t Compose_Image_Data_Thread();

// The local time that the trigger close time rule reads; an empty source
// means the system's. Taken when the thread starts.
void SetAssemblerClock(LocalTimeSource source);

}  // namespace travik::video
