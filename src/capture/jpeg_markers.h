// A structural check of one JPEG picture as a record file holds it: the
// start-of-image marker, a chain of marker segments with lengths that fit,
// a frame header before the scan, and the end-of-image marker at the end.
// The entropy-coded data itself is not decoded.
#pragma once

#include <string>

#include "core/bytes.h"

namespace travik::capture {

// Empty when the markers are sound, else what is wrong.
std::string CheckJpegMarkers(ConstBytes jpeg);

}  // namespace travik::capture
