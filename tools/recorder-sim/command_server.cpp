/*
 * Serves one accepted socket per ServeConnection call. Connection reads one fixed-size command
 * packet and checks its keyword, its command code and any forced refusal. It then handles a login
 * or, for other codes, looks up the session by the 16-byte token at offset 16 and dispatches.
 * Sessions, configuration, keys, picture adjustment and firmware assembly live in the shared
 * ServerContext, so connections given the same context act on one recorder state. Each reply is a
 * status record with optional data, and Run then closes the socket, so a connection carries one
 * command.
 */
#include "command_server.h"

#include <poll.h>

#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "key_string.h"
#include "online_user_table.h"
#include "parse_number.h"
#include "protocol/checksum.h"
#include "protocol/command_packet.h"
#include "protocol/config_block.h"
#include "protocol/scramble.h"
#include "stream_sender.h"

namespace travik::sim {

namespace {

using protocol::CommandCode;
using protocol::kCommandPacketSize;
using protocol::kPayloadOffset;
using protocol::kPayloadSize;

// A number written as text ("%d") into a payload: 1..3 digits up to the
// first zero byte.
std::optional<long> NumberPayload(ConstBytes payload) {
    // The text ends at the first zero byte, or at the payload's end if there is none; "2" followed
    // by zeros gives 2.
    const auto* chars = reinterpret_cast<const char*>(payload.data());
    const void* zero = std::memchr(chars, 0, payload.size());
    const std::string_view text(chars,
                                zero ? static_cast<const char*>(zero) - chars : payload.size());
    return Decimal<long>(text, 3);
}

class Connection {
  public:
    Connection(ServerContext& context, UniqueFd fd, const protocol::Ipv4Address& peer,
               const StopSignal& stop)
        : c_(context),
          fd_(std::move(fd)),
          peer_(protocol::DottedText(peer)),
          peerBytes_(peer),
          stop_(stop) {}

    void Run();

  private:
    ConstBytes Payload() const { return ConstBytes(packet_).subspan(kPayloadOffset, kPayloadSize); }

    void Reply(std::uint16_t status, ConstBytes data = {});
    void Refuse(std::uint16_t status, const std::string& why);
    bool ReadData(Bytes into, const char* what);

    void Login();
    void Command(std::uint32_t code, const std::shared_ptr<Session>& session);
    void WriteSection();
    void Chunk();

    ServerContext& c_;
    UniqueFd fd_;
    std::string peer_;
    protocol::Ipv4Address peerBytes_;
    const StopSignal& stop_;
    std::array<std::uint8_t, kCommandPacketSize> packet_{};
    std::chrono::steady_clock::time_point received_{};  // when packet_ was complete
};

void Connection::Reply(std::uint16_t status, ConstBytes data) {
    // The status record holds the reply keyword at the start, then the status at byte 8, the
    // data's checksum at 10 and the data's length at 12, all little-endian. The data follows in
    // the same write.
    std::array<std::uint8_t, protocol::kStatusReplySize> reply{};
    std::memcpy(reply.data(), protocol::kReplyKeyword.data(), protocol::kReplyKeyword.size());
    PutU16LE(reply, 8, status);
    // Stored little-endian, the checksum value puts the sum in network order.
    PutU16LE(reply, 10, protocol::ComputeCheckSum(data));
    PutU16LE(reply, 12, static_cast<std::uint16_t>(data.size()));
    const std::array<ConstBytes, 2> parts{ConstBytes(reply), data};
    // A client that sends without reading the reply (command 2) may already
    // be gone; that is not a fault.
    WriteAll(fd_.get(), parts, c_.options.requestTimeout, stop_);
}

void Connection::Refuse(std::uint16_t status, const std::string& why) {
    // Logs the reason with the peer's address, then sends the status with no data.
    c_.log.Refused(peer_ + ": " + why);
    Reply(status);
}

bool Connection::ReadData(Bytes into, const char* what) {
    // Reads exactly into.size() bytes within the request timeout. On failure it returns false, and
    // each caller then returns without a reply.
    const IoStatus st = ReadExact(fd_.get(), into, c_.options.requestTimeout, stop_);
    if (st != IoStatus::kOk) {
        c_.log.Refused(peer_ + ": " + what + " of " + std::to_string(into.size()) +
                       " bytes did not arrive (" + IoStatusText(st) + ")");
        return false;
    }
    return true;
}

void Connection::Run() {
    const IoStatus st = ReadExact(fd_.get(), packet_, c_.options.requestTimeout, stop_);
    if (st != IoStatus::kOk) {
        // A stop ends the connection quietly; only other read failures are logged as refusals.
        if (st != IoStatus::kStopped) {
            c_.log.Refused(peer_ + ": no complete command packet (" + IoStatusText(st) + ")");
        }
        return;
    }
    // Taken before the reply delay, so a key press keeps the time its packet arrived, not the time
    // it was answered.
    received_ = std::chrono::steady_clock::now();
    if (c_.options.replyDelay.count() > 0) {
        // A slow recorder: the command is taken, its answer comes late. The
        // wait ends early only when the simulator stops.
        pollfd wake{stop_.fd(), POLLIN, 0};
        ::poll(&wake, 1, static_cast<int>(c_.options.replyDelay.count()));
        // The poll waits on the stop descriptor for at most replyDelay. When the simulator stops,
        // the command is dropped with no reply.
        if (stop_.IsSignalled()) {
            return;
        }
    }
    static constexpr std::array<std::uint8_t, 12> kKeyword = {'p', 'e', 'l', 'v', 'o', 'r',
                                                              'd', 'a', 'n', 'u', 'x', 0};
    // The 12 bytes compared include the keyword's trailing zero.
    if (std::memcmp(packet_.data(), kKeyword.data(), kKeyword.size()) != 0) {
        Refuse(kStatusRefused, "wrong keyword");
        CloseGracefully(fd_);
        return;
    }
    const std::uint32_t code = GetU32LE(packet_, 12);
    // Codes above kReadPictureAdjust's value are refused before any token lookup.
    if (code > static_cast<std::uint32_t>(CommandCode::kReadPictureAdjust)) {
        Refuse(kStatusRefused, "unknown command " + std::to_string(code));
        CloseGracefully(fd_);
        return;
    }
    // Checked before the login branch, so forced refusals count logins as well as other commands,
    // and each one replies with the status that was requested.
    if (const auto forced = c_.state.TakeCommandRefusal()) {
        Refuse(*forced, "command " + std::to_string(code) + " refused on request");
        CloseGracefully(fd_);
        return;
    }
    if (code == static_cast<std::uint32_t>(CommandCode::kLogin)) {
        Login();
    } else if (auto session = c_.state.FindSession(ConstBytes(packet_).subspan(16, 16))) {
        Command(code, session);
    } else {
        Refuse(kStatusRefused, "command " + std::to_string(code) + " with an unknown token");
    }
    // Reached after each handler returns, including a finished stream.
    CloseGracefully(fd_);
}

void Connection::Login() {
    // A malformed record and a refused login both send a status without data. Only success sends
    // the reply bytes built by the state.
    const auto record = ParseLoginRecord(Payload());
    if (!record) {
        Refuse(kStatusLoginFailed, "malformed login record");
        return;
    }
    const LoginOutcome outcome = c_.state.Login(*record, peerBytes_);
    if (outcome.status != kStatusOk) {
        Refuse(outcome.status, "login: " + outcome.why);
        return;
    }
    c_.log.Info(peer_ + ": " + record->user + " logged in");
    Reply(kStatusOk, outcome.reply);
}

void Connection::Command(std::uint32_t code, const std::shared_ptr<Session>& session) {
    const ConstBytes payload = Payload();
    const std::string what = "command " + std::to_string(code);
    switch (static_cast<CommandCode>(code)) {
        // Run sends login to Login before this switch, so nothing happens here.
        case CommandCode::kLogin:
            break;
        case CommandCode::kStartStream:
            c_.log.Info(peer_ + ": stream for " + session->name);
            // ServeStream works on the socket until it returns. Command sends no status reply for
            // this code, and Run then closes the socket.
            ServeStream(c_, fd_.get(), session, stop_);
            return;
        case CommandCode::kSelectChannel: {
            const auto channel = NumberPayload(payload);
            if (!channel || (*channel != 1 && *channel != 2)) {
                Refuse(kStatusRefused, what + ": no channel 1 or 2");
                return;
            }
            // Channel, resolution and quality belong to this session only, whereas the picture
            // adjustment below is set on the shared state.
            session->channel = static_cast<std::uint8_t>(*channel);
            Reply(kStatusOk);
            return;
        }
        case CommandCode::kSetResolution: {
            const auto resolution = NumberPayload(payload);
            // A resolution is accepted only if SizeForResolution finds a picture size for it in
            // the options.
            if (!resolution || !SizeForResolution(c_.options, *resolution)) {
                Refuse(kStatusRefused, what + ": unknown resolution");
                return;
            }
            session->resolution = static_cast<std::uint8_t>(*resolution);
            Reply(kStatusOk);
            return;
        }
        case CommandCode::kSetQuality: {
            const auto quality = NumberPayload(payload);
            if (!quality || *quality < 1 || *quality > 3) {
                Refuse(kStatusRefused, what + ": no quality 1..3");
                return;
            }
            session->quality = static_cast<std::uint8_t>(*quality);
            Reply(kStatusOk);
            return;
        }
        case CommandCode::kSetPictureAdjust: {
            const auto adjust = DecodePictureAdjust(payload);
            if (!adjust) {
                Refuse(kStatusRefused, what + ": adjustment out of range");
                return;
            }
            c_.state.SetAdjust(*adjust);
            Reply(kStatusOk);
            return;
        }
        case CommandCode::kReadConfig: {
            // Config returns a copy, and only that copy is scrambled before it is sent.
            ConfigBytes block = c_.state.Config();
            protocol::Scramble(block);
            Reply(kStatusOk, block);
            return;
        }
        case CommandCode::kWriteConfigSection:
            WriteSection();
            return;
        case CommandCode::kReboot:
            c_.log.Info(peer_ + ": reboot");
            // Asked first, so that whoever sees the reply also sees the
            // recorder going down; the reply still leaves before the close.
            c_.requestReboot();
            Reply(kStatusOk);
            return;
        case CommandCode::kUploadChunk:
            Chunk();
            return;
        case CommandCode::kReadOnlineUsers: {
            std::vector<OnlineUserEntry> entries;
            for (const OnlineUser& u : c_.state.OnlineUsers()) {
                OnlineUserEntry e;
                e.resolution = u.resolution;
                e.quality = u.quality;
                e.channel = u.channel;
                // An address that doesn't parse as dotted text keeps the entry's default address.
                e.address = protocol::ParseDottedAddress(u.address).value_or(e.address);
                e.name = u.name;
                e.level = u.level;
                entries.push_back(std::move(e));
            }
            const OnlineUserTable table = EncodeOnlineUsers(entries);
            Reply(kStatusOk, table);
            return;
        }
        case CommandCode::kSendKeyString: {
            const auto key = DecodeKeyPayload(payload);
            if (!key) {
                Refuse(kStatusRefused, what + ": malformed key string");
                return;
            }
            const std::string text = KeyText(*key);
            c_.log.Info(peer_ + ": key " + text);
            // The key carries received_, the time its packet arrived.
            c_.state.AddKey(KeyPress{key->bytes, key->repeat, key->interval, received_}, text);
            Reply(kStatusOk);
            return;
        }
        case CommandCode::kReadPictureAdjust: {
            const PictureAdjust a = c_.state.Adjust();
            // Three bytes in the order brightness, contrast, saturation; brightness is cast to a
            // byte like the other two.
            const std::array<std::uint8_t, 3> data = {static_cast<std::uint8_t>(a.brightness),
                                                      a.contrast, a.saturation};
            Reply(kStatusOk, data);
            return;
        }
    }
}

void Connection::WriteSection() {
    const ConstBytes payload = Payload();
    // The payload holds the checksum, length and word at bytes 0, 2 and 4. The section data itself
    // follows the packet on the socket.
    const std::uint16_t checksum = GetU16LE(payload, 0);
    const std::uint16_t length = GetU16LE(payload, 2);
    const std::uint16_t word = GetU16LE(payload, 4);
    if (length == 0 || length > protocol::kConfigBlockSize) {
        // The rest of the request is not read: CloseGracefully drains it.
        Refuse(kStatusRefused, "section write of " + std::to_string(length) + " bytes");
        return;
    }
    std::vector<std::uint8_t> data(length);
    if (!ReadData(data, "section data")) {
        return;
    }
    // WriteSection returns an empty string when it took the data, and otherwise the reason for the
    // refusal.
    const std::string why = c_.state.WriteSection(word, length, checksum, data);
    if (!why.empty()) {
        Refuse(kStatusRefused, "section write: " + why);
        return;
    }
    Reply(kStatusOk);
}

void Connection::Chunk() {
    const auto header = ParseChunkHeader(Payload());
    if (!header) {
        // Each failure before AcceptChunk is noted in the state. This includes a chunk whose data
        // didn't arrive, which sends no reply.
        c_.state.NoteChunkRefused();
        Refuse(kStatusRefused, "malformed firmware chunk header");
        return;
    }
    // header->length bytes are read from the socket after the packet.
    std::vector<std::uint8_t> data(header->length);
    if (!ReadData(data, "firmware chunk")) {
        c_.state.NoteChunkRefused();
        return;
    }
    const std::string name =
        "firmware chunk " + std::to_string(header->number) + " of " + std::to_string(header->count);
    // The checksum of the data must equal the one in the header.
    if (protocol::ComputeCheckSum(data) != header->checksum) {
        c_.state.NoteChunkRefused();
        Refuse(kStatusRefused, name + ": checksum mismatch");
        return;
    }
    std::string why;
    const auto outcome = c_.state.AcceptChunk(*header, data, why);
    if (outcome == FirmwareAssembly::Outcome::kRefused) {
        Refuse(kStatusRefused, name + ": " + why);
        return;
    }
    if (outcome == FirmwareAssembly::Outcome::kCancelled) {
        c_.log.Info(peer_ + ": firmware upload cancelled");
    } else if (outcome == FirmwareAssembly::Outcome::kCompleted) {
        c_.log.Info(peer_ + ": firmware image complete");
    }
    // As in the reboot command, the reboot is asked for before the OK reply is sent.
    if (outcome == FirmwareAssembly::Outcome::kCompleted && c_.options.rebootAfterFirmware) {
        c_.requestReboot();
    }
    Reply(kStatusOk);
}

}  // namespace

void ServeConnection(ServerContext& context, UniqueFd fd, const protocol::Ipv4Address& peer,
                     const StopSignal& stop) {
    Connection(context, std::move(fd), peer, stop).Run();
}

}  // namespace travik::sim
