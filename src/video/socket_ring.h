// Slot arithmetic of the socket buffer ring that the receiver fills and the
// assembler reads.
#pragma once

#include <cstdint>

#include "core/app_kernel_object.h"

namespace travik::video {

inline constexpr std::uint16_t kLastSocketSlot = kSocketSlotCount - 1;

inline std::uint16_t NextSocketSlot(std::uint16_t slot) {
    return slot < kLastSocketSlot ? static_cast<std::uint16_t>(slot + 1) : 0;
}

inline std::uint16_t PreviousSocketSlot(std::uint16_t slot) {
    return slot == 0 ? kLastSocketSlot : static_cast<std::uint16_t>(slot - 1);
}

// A ring index read from the shared record; one out of range counts as 0.
inline std::uint16_t ValidSocketSlot(std::uint16_t index) {
    return index < kSocketSlotCount ? index : 0;
}

}  // namespace travik::video
