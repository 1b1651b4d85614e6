// Numbers of the viewer window's own texts in the string table (6100..6199).
#pragma once

#include <cstdint>

namespace travik::ui::text {

// Panel key tool tips. The channel and preset keys share one text each, with
// the key's number for "%d".
inline constexpr std::uint32_t kChannelKey = 6100;  // "CH %d"
inline constexpr std::uint32_t kPresetKey = 6101;   // "Preset %d"
// Slots 16..64 in order, one text each.
inline constexpr std::uint32_t kFirstKeyCaption = 6102;
inline constexpr int kFirstCaptionSlot = 16;

inline constexpr std::uint32_t kNotAvailableYet = 6151;
inline constexpr std::uint32_t kNoPictureSince = 6152;  // "%s": the time of the last picture
inline constexpr std::uint32_t kKeySpace = 6153;        // the space bar, in shortcut hints

// The PTZ selection dialog.
inline constexpr std::uint32_t kPtzTitle = 6154;
inline constexpr std::uint32_t kPtzPrompt = 6155;
inline constexpr std::uint32_t kPtzOk = 6156;
inline constexpr std::uint32_t kPtzLeave = 6157;
inline constexpr std::uint32_t kPtzCancel = 6158;

}  // namespace travik::ui::text
