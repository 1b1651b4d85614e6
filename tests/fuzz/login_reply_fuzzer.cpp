// The login reply, long tail ("TYPE" present) and short tail, through
// ParseLoginReply as the login and the re-login take it from the command
// transaction. The fields are checked against the tail tables.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "remote/ctrl_file.h"
#include "session/login.h"

using namespace travik;

namespace {

// Searches the whole input, not just a fixed offset, for the four bytes "TYPE"; finding them
// anywhere means the long-tail layout is expected, and an empty input finds nothing.
bool HasType(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kType[] = {'T', 'Y', 'P', 'E'};
    return std::search(data, data + size, kType, kType + 4) != data + size;
}

// Reads four bytes as a little-endian number; p[3] is widened first so the shift by 24 stays
// unsigned, e.g. bytes 01 00 00 80 give 0x80000001.
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AppKernelObject& k = fuzz::FreshKernel();
    k.b_VideoStandard = 7;  // neither 1 nor 2: shows whether the parse set it

    const bool longTail = HasType(data, size);
    // The parse must succeed exactly when the input reaches the chosen tail's length, 28 bytes
    // with "TYPE" and 21 without.
    const std::size_t needed = longTail ? 28 : 21;
    const bool parsed = session::ParseLoginReply(ConstBytes(data, size));
    FUZZ_CHECK(parsed == (size >= needed && size >= 16));
    // Both calls take whatever result the parse left, including the running value of a refusal, so
    // every outcome passes through them.
    session::UpdateUserLevelIndex(k.w_LoginResult);
    (void)session::LoginFailureMessage(k.w_LoginResult);
    if (!parsed) {
        FUZZ_CHECK(k.w_LoginResult == session::kLoginRunning);
        return 0;
    }

    const SessionToken token = k.ab_SessionToken.Get();
    // The token is the reply's first 15 bytes, and its 16th byte is always zero.
    FUZZ_CHECK(std::equal(token.begin(), token.begin() + 15, data));
    FUZZ_CHECK(token[15] == 0);
    FUZZ_CHECK(k.w_LoginResult == k.w_UserLevel);
    FUZZ_CHECK(k.s_FirmwareVersion.Get().size() <= 7);

    // The minutes field sits 20 bytes before the end in the long tail and 13 in the short, e.g.
    // bytes 10 to 13 of a 30-byte long reply.
    const std::uint32_t minutes = U32(data + size - (longTail ? 20 : 13));
    // 0xFFFFFFFF passes through unmultiplied; any other value becomes seconds, wrapping as a
    // 32-bit number.
    FUZZ_CHECK(k.dw_LifeTimeSeconds == (minutes == 0xFFFFFFFFu ? minutes : minutes * 60u));
    FUZZ_CHECK(k.w_LastConnectionMac1 == data[size - (longTail ? 11 : 4)]);
    FUZZ_CHECK(k.w_LastConnectionMac2 == data[size - (longTail ? 10 : 3)]);
    if (longTail) {
        // A final 'P' gives 2 and any other byte 1; the short tail must leave the marker 7
        // untouched.
        FUZZ_CHECK(k.b_VideoStandard == (data[size - 1] == 'P' ? 2 : 1));
    } else {
        FUZZ_CHECK(k.b_VideoStandard == 7);
    }
    for (const auto& device : k.b_ChannelDevice) {
        FUZZ_CHECK(device < remote::kDeviceModelCount);
    }
    const std::uint8_t type = k.b_DeviceType;
    // Whatever byte the reply carries, the stored type is one of these seven values.
    FUZZ_CHECK(type == '2' || type == 0x84 || type == 0x8A || type == 's' || type == 'q' ||
               type == 'v' || type == 'w');
    return 0;
}
