#include "protocol/checksum.h"

namespace travik::protocol {

std::uint16_t ComputeCheckSum(ConstBytes data) {
    // 64 bits and folding until the carries are gone keep any length exact;
    // for inputs up to 64 KB this equals the classic "fold twice".
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < data.size(); i += 2) {
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    }
    if (i < data.size()) {
        sum += static_cast<std::uint32_t>(data[i] << 8);
    }
    while (sum >> 16) {
        sum = (sum >> 16) + (sum & 0xFFFF);
    }
    const auto complement = static_cast<std::uint16_t>(~sum & 0xFFFF);
    return static_cast<std::uint16_t>((complement << 8) | (complement >> 8));
}

}  // namespace travik::protocol
