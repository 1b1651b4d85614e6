/*
 * Packs the connected users into a fixed, zero-initialised table of fixed-size entries, writing
 * each user's resolution, quality, channel, address, name and level at fixed offsets.
 */
#include "online_user_table.h"

#include <algorithm>

#include "core/bytes.h"

namespace travik::sim {

OnlineUserTable EncodeOnlineUsers(std::span<const OnlineUserEntry> users) {
    OnlineUserTable table{};
    // Users past the table's entry count are dropped; entries with no user stay all zero.
    const std::size_t count = std::min(users.size(), protocol::kOnlineUserEntries);
    for (std::size_t i = 0; i < count; ++i) {
        const OnlineUserEntry& u = users[i];
        const Bytes entry = Bytes(table).subspan(i * protocol::kOnlineUserEntrySize,
                                                 protocol::kOnlineUserEntrySize);
        entry[0] = u.resolution;
        entry[1] = u.quality;
        entry[2] = u.channel;
        // Byte 3 is 1 in every written entry and 0 in every unused one.
        entry[3] = 1;
        // Address at 16, name in a 16-byte field at 36, level little-endian at 52.
        std::copy(u.address.begin(), u.address.end(), entry.begin() + 16);
        PutFixedText(entry, 36, 16, u.name);
        PutU16LE(entry, 52, u.level);
    }
    return table;
}

}  // namespace travik::sim
