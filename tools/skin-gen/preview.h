// Pictures of the viewer's layouts put together from the generated bitmaps,
// for a person to judge the skin as a whole: every panel style in every
// layout, keys where the panel table places them.
#pragma once

#include <string>

namespace travik::skin {

bool WritePreviews(const std::string& bmpDirectory, const std::string& outDirectory);

}  // namespace travik::skin
