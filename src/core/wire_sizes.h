// Sizes that the kernel record and the wire formats share.
#pragma once

#include <cstddef>

namespace travik {

inline constexpr std::size_t kConfigBlockSize = 1360;  // the recorder's configuration block
inline constexpr std::size_t kSessionTokenSize = 16;   // the token a login hands out

}  // namespace travik
