// Saving one presented picture as a snapshot file: pictures of half width
// byte for byte as received, full-width pictures with their lines doubled
// (as they are shown) and encoded again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "video/picture.h"

namespace travik::capture {

enum class SnapshotResult {
    kSaved,
    kNotSaved,      // a width that is not saved (nothing written)
    kCreateFailed,  // the file can't be written (message 4019)
    kDoubleFailed,  // the line doubler refused the picture
};

struct SnapshotInput {
    ConstBytes jpeg;                // the picture as received
    const video::Picture* decoded;  // the same picture decoded
    std::uint8_t resolutionCode;    // of the stream: 1, 4 and 6 are full width
    std::uint8_t* bitmapBuffer;     // room for the doubled rows
    std::size_t bitmapSize;
    bool simd;  // a SIMD doubler may run
};

// Saves as `path`, or the next numbered name when that is taken (nothing is
// replaced, no link followed); the file is private (0600) and shows only
// once it is whole.
SnapshotResult SaveSnapshot(const SnapshotInput& in, const std::string& path);

// The snapshot file for `folder` at the local time now; a number is added
// when a snapshot of the same second exists, so that none is replaced.
std::string FreeSnapshotName(const std::string& folder);

}  // namespace travik::capture
