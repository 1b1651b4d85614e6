/*
 * Parses the semicolon-separated login record a client sends, and builds the fixed-layout login
 * reply: token, a text of five numbers, then a tail whose fields sit at fixed distances from the
 * reply's end. The parser and the builder share no state. HoldsType lets the builder reject a
 * short-tail reply that happens to contain the four letters marking the long tail.
 */
#include "login_exchange.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "parse_number.h"

namespace travik::sim {

namespace {

// Plain byte search anywhere in the reply, including inside the token and the number text, not
// only in the tail.
bool HoldsType(const std::vector<std::uint8_t>& reply) {
    static constexpr std::string_view kType = "TYPE";
    return std::search(reply.begin(), reply.end(), kType.begin(), kType.end()) != reply.end();
}

}  // namespace

std::optional<LoginRecord> ParseLoginRecord(ConstBytes payload) {
    const auto* chars = reinterpret_cast<const char*>(payload.data());
    // The text stops at the first zero byte, or covers the whole payload when it holds none.
    const void* zero = std::memchr(chars, 0, payload.size());
    const std::string_view text(chars,
                                zero ? static_cast<const char*>(zero) - chars : payload.size());
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Splits at every ';' and keeps empty fields; text without ';' gives one field, and a trailing
    // ';' gives a final empty field.
    for (;;) {
        const std::size_t semi = text.find(';', start);
        if (semi == std::string_view::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, semi - start));
        start = semi + 1;
    }
    if (fields.size() < 6) {
        return std::nullopt;
    }
    const std::size_t n = fields.size();
    // The numbers are taken from the end, so a ';' inside the password only adds fields in the
    // middle and never moves them.
    const auto channel = Decimal<long>(fields[n - 3]);
    const auto quality = Decimal<long>(fields[n - 2]);
    const auto resolution = Decimal<long>(fields[n - 1]);
    if (!channel || !quality || !resolution) {
        return std::nullopt;
    }
    LoginRecord record;
    record.version = std::string(fields[0]);
    record.user = std::string(fields[1]);
    // The password runs from the third field to the first trailing number.
    const std::size_t passwordBegin = fields[2].data() - text.data();
    // fields[n - 3] starts just after a ';', so one less is that separator; e.g. "v;u;a;b;1;2;3"
    // gives n = 7, a password from offset 4 to 7, so "a;b".
    const std::size_t passwordEnd = fields[n - 3].data() - text.data() - 1;
    record.password = std::string(text.substr(passwordBegin, passwordEnd - passwordBegin));
    record.channel = *channel;
    record.quality = *quality;
    record.resolution = *resolution;
    return record;
}

std::optional<std::vector<std::uint8_t>> BuildLoginReply(const LoginReplyFields& f) {
    const std::string numbers = std::to_string(f.userLevel) + ";" +
                                std::to_string(f.channel1Device) + ";" +
                                std::to_string(f.channel2Device) + ";" +
                                std::to_string(f.further1) + ";" + std::to_string(f.further2) + ";";
    const std::size_t tailSize = f.longTail ? kLongTailSize : kShortTailSize;
    // Token, its zero, number text, its zero, then the tail; e.g. five one-digit numbers make 10
    // characters, so a long tail gives 15 + 1 + 10 + 1 + 28 = 55 bytes.
    const std::size_t length = kTokenSize + 1 + numbers.size() + 1 + tailSize;
    if (length > kLoginReplyMax) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> reply(length, 0);
    // The vector starts all zero, so the zero after the token, the zero after the number text and
    // the tail's padding need no writes.
    std::copy(f.token.begin(), f.token.end(), reply.begin());
    std::copy(numbers.begin(), numbers.end(), reply.begin() + kTokenSize + 1);

    // Both tails start alike: version (L-28 or L-21), a zero, the life time
    // 8 bytes on, the MAC bytes at 17 and 18, the device type at 20.
    const std::size_t t = length - tailSize;
    // At most seven characters are copied; a shorter version leaves zeros in the rest of its
    // field.
    const std::size_t versionLength = std::min(f.firmwareVersion.size(), kVersionTextSize);
    std::copy_n(f.firmwareVersion.begin(), versionLength, &reply[t]);
    PutU32LE(reply, t + 8, f.lifeTimeMinutes);
    reply[t + 17] = f.mac1;
    reply[t + 18] = f.mac2;
    reply[t + 20] = f.deviceType;
    if (f.longTail) {
        // The marker fills L-7..L-4, leaving L-3 and L-2 zero and the video standard in the last
        // byte.
        std::memcpy(reply.data() + length - 7, "TYPE", 4);
        reply[length - 1] = f.videoStandard;
    } else if (HoldsType(reply)) {
        return std::nullopt;
    }
    return reply;
}

}  // namespace travik::sim
