// The online-user table of command 10 through DecodeOnlineUsers: only whole
// entries, at most ten, and only those flagged valid become users.
#include <cstring>

#include "fuzz_support.h"
#include "protocol/address_text.h"
#include "protocol/online_users.h"

using namespace travik;
using namespace travik::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto users = DecodeOnlineUsers(ConstBytes(data, size));

    // Builds the expected users independently of the decoder, in input order.
    std::vector<const std::uint8_t*> valid;
    // Stops at the first partial entry or once the offset reaches kOnlineUserTableSize, so
    // trailing bytes and entries beyond the table never count.
    for (std::size_t at = 0;
         at + kOnlineUserEntrySize <= size && at < protocol::kOnlineUserTableSize;
         at += kOnlineUserEntrySize) {
        // Byte 3 equal to 1 marks an entry as a user; any other value drops it.
        if (data[at + 3] == 1) {
            valid.push_back(data + at);
        }
    }
    FUZZ_CHECK(users.size() == valid.size());
    for (std::size_t i = 0; i < users.size(); ++i) {
        const OnlineUser& user = users[i];
        const std::uint8_t* entry = valid[i];
        // The name is up to 16 bytes from offset 36, ending at the first zero byte if there is
        // one.
        const std::size_t nameLength = strnlen(reinterpret_cast<const char*>(entry + 36), 16);
        FUZZ_CHECK(user.name == std::string(reinterpret_cast<const char*>(entry + 36), nameLength));
        // The level is a little-endian 16-bit number at bytes 52 and 53.
        FUZZ_CHECK(user.level == (entry[52] | entry[53] << 8));
        FUZZ_CHECK(ParseDottedAddress(user.address) ==
                   (Ipv4Address{entry[16], entry[17], entry[18], entry[19]}));
        // Only 1 and 3 have their own names; every other byte means CIF, as every byte but 2 means
        // channel 1 and every quality byte but 2 and 3 means high.
        FUZZ_CHECK(user.resolution == (entry[0] == 1 ? "D1" : entry[0] == 3 ? "QCIF" : "CIF"));
        FUZZ_CHECK(user.channel == (entry[2] == 2 ? "CH 2" : "CH 1"));
        FUZZ_CHECK(user.qualityText == (entry[1] == 2   ? kQualityMiddleText
                                        : entry[1] == 3 ? kQualityLowText
                                                        : kQualityHighText));
    }
    return 0;
}
