// The picture adjustment dialog's conversions: slider positions 0..100 to the
// device values of command 5 and back from the values command 12 reads.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bytes.h"

namespace travik::config {

inline constexpr int kSliderMaximum = 100;

struct SliderPositions {
    int brightness = 50, contrast = 50, saturation = 50;
    bool operator==(const SliderPositions&) const = default;
};

// Device values: brightness -90..90, contrast 0..192, saturation 27..227.
struct PictureValues {
    int brightness = 0, contrast = 96, saturation = 127;
    bool operator==(const PictureValues&) const = default;
};

// What a recorder holds before anyone adjusts it (the simulator's values);
// the dialog's Default button sets the sliders to these.
inline constexpr PictureValues kFactoryPictureValues{0, 96, 127};

// The values command 5 sends for these positions (positions are clamped).
PictureValues ValuesFromPositions(const SliderPositions& positions);

// The positions whose values are nearest to `values`: the exact inverse of
// ValuesFromPositions for every value it produces.
SliderPositions PositionsFromValues(const PictureValues& values);

SliderPositions FactoryPositions();

// Reply data of command 12: brightness (signed byte), contrast, saturation.
// Nothing for fewer than three bytes.
std::optional<PictureValues> ParsePictureReply(ConstBytes reply);

// The dialog opening: command 12, the device values as slider positions.
// Messages 4030 when the command fails, 4021 for an empty reply.
std::optional<SliderPositions> ReadPictureAdjust();

// OK: command 5 with the converted values; message 4026 on failure.
bool SendPictureAdjust(const SliderPositions& positions);

}  // namespace travik::config
