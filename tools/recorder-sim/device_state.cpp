/*
 * Holds the simulated recorder's shared state behind a single mutex: the live configuration block
 * and its factory copy, login sessions keyed by token, received key presses, firmware assembly,
 * and the fault and stream settings changed by control commands. Login creates a session,
 * FindSession looks it up from the token field of later commands, and StreamOpened and
 * StreamClosed count the streams that keep it alive. A session with no stream expires once it has
 * been idle longer than sessionGrace. Stream code reads all its settings at once through Controls.
 * Methods ending in Locked expect mutex_ to be held already.
 */
#include "device_state.h"

#include <algorithm>
#include <sstream>

#include "key_string.h"
#include "protocol/checksum.h"
#include "protocol/config_block.h"
#include "protocol/config_fields.h"
#include "protocol/scramble.h"

namespace travik::sim {

namespace {

// Login accepts only this exact version text; any other gets kStatusVersionError.
constexpr std::string_view kClientVersion = "1.0.0.1";

// Our own section words: the section number under a fixed high byte, so
// that a write names its section unambiguously (lengths repeat).
constexpr std::uint16_t SectionWordOf(int section) {
    // For example, section 3 gets 0x5303. WriteSection finds the target section by matching this
    // word at each section's offset, and StoreConfigValue refuses to overwrite these words.
    return static_cast<std::uint16_t>(0x5300 | section);
}

// Builds the factory configuration from the options. Section words go in first, so every section
// is addressable. The fields are then written through ConfigBlock views over bytes, and the filled
// bytes are returned.
ConfigBytes FactoryBlock(const Options& o) {
    ConfigBytes bytes{};
    for (int s = protocol::kFirstSection; s <= protocol::kLastSection; ++s) {
        PutU16LE(bytes, protocol::SectionOf(s)->offset, SectionWordOf(s));
    }
    protocol::ConfigBlock block(bytes);
    // Section 1 is read only to clients, so it has no setter: the MAC
    // follows the section word.
    std::copy(o.mac.begin(), o.mac.end(), bytes.begin() + 2);

    auto net = block.Network();
    // An address that does not parse leaves an all-default Ipv4Address in the block rather than
    // failing.
    net.SetIp(protocol::ParseDottedAddress(o.address).value_or(protocol::Ipv4Address{}));
    net.SetNetMask(o.netMask);
    net.SetGateway(o.gateway);
    net.SetDns(o.dns);
    net.SetWebPort(o.commandPort);

    auto accounts = block.Accounts();
    accounts.SetMaxUsers(o.maxUsers);
    // Accounts beyond the block's kAccounts slots are ignored.
    for (std::size_t i = 0; i < o.accounts.size() && i < protocol::AccountFields::kAccounts; ++i) {
        accounts.SetUserName(i, o.accounts[i].name);
        accounts.SetPassword(i, o.accounts[i].password);
        accounts.SetLevel(i, o.accounts[i].level);
        accounts.SetLifeTime(i, o.accounts[i].lifeTimeMinutes);
    }

    auto peripherals = block.Peripherals();
    for (std::size_t c = 0; c < protocol::PeripheralFields::kChannels; ++c) {
        peripherals.SetDeviceId(c, 1);
        peripherals.SetBaudRate(c, 9600);
    }
    auto alarm = block.Alarm();
    alarm.SetDurationSeconds(5);
    alarm.SetPostAlarmPictures(1);
    alarm.SetPictureSize(1);
    return bytes;
}

std::string Dotted(const protocol::Ipv4Address& a) {
    return protocol::DottedText(a);
}

}  // namespace

// Resolutions 1 and 2 depend on the video standard ('P' picks the 288-line sizes) unless an option
// overrides them; 3 to 6 are fixed. For example, resolution 2 under 'P' with no smallSize gives
// 352x288. Any other value yields nullopt, which Login treats as unknown.
std::optional<PictureSize> SizeForResolution(const Options& options, long resolution) {
    const bool pal = options.videoStandard == 'P';
    switch (resolution) {
        case 1:
            return options.largeSize.value_or(pal ? PictureSize{704, 288} : PictureSize{640, 240});
        case 2:
            return options.smallSize.value_or(pal ? PictureSize{352, 288} : PictureSize{320, 240});
        case 3:
            return PictureSize{352, 240};
        case 4:
            return PictureSize{704, 240};
        case 5:
            return PictureSize{352, 288};
        case 6:
            return PictureSize{704, 288};
        default:
            return std::nullopt;
    }
}

// The random engine is seeded from std::random_device and feeds NewTokenLocked. The alarm
// schedule's phase counts from construction until SetAlarmSchedule restarts it.
DeviceState::DeviceState(const Options& options, SimLog& log)
    : options_(options),
      log_(log),
      block_(FactoryBlock(options)),
      factory_(block_),
      random_(std::random_device{}()),
      alarm_(options.alarm),
      alarmDetail_(options.alarmDetail),
      alarmOn_(options.alarmOn),
      alarmOff_(options.alarmOff),
      scheduleStart_(SteadyClock::now()),
      retr_(options.retr),
      fps_(options.framesPerSecond) {}

// Changes the factory copy too, so a later FactoryReset keeps the port actually in use.
void DeviceState::SetInitialWebPort(std::uint16_t port) {
    std::lock_guard lock(mutex_);
    protocol::ConfigBlock(block_).Network().SetWebPort(port);
    protocol::ConfigBlock(factory_).Network().SetWebPort(port);
}

// Config takes the lock and returns a copy, so the read needs no lock of its own.
std::uint16_t DeviceState::WebPort() const {
    ConfigBytes copy = Config();
    return protocol::ConfigBlock(copy).Network().WebPort();
}

Token DeviceState::NewTokenLocked() {
    // No zero byte (a client may treat the token as text) and no 'T', so
    // that a token never spells the "TYPE" that marks the long login tail.
    std::uniform_int_distribution<int> byte(1, 254);
    // Draws 1..254, so 0 and 255 never appear, and redraws any 'T'.
    Token token{};
    for (auto& b : token) {
        do {
            b = static_cast<std::uint8_t>(byte(random_));
        } while (b == 'T');
    }
    return token;
}

// Only sessions without an open stream can expire; a streaming session stays however long it has
// been idle.
void DeviceState::ExpireSessionsLocked(SteadyClock::time_point now) {
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        const Session& s = *it->second;
        if (s.openStreams == 0 && now - s.lastActivity > options_.sessionGrace) {
            log_.Info("session of " + s.name + " expired without a stream");
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

// The checks run in a fixed order: stale sessions are expired first so they do not count against
// the user limit. A pending login refusal then consumes one try before the version or account is
// looked at. The version, the account and the user limit come next. The session is stored only
// once its reply has been built.
LoginOutcome DeviceState::Login(const LoginRecord& record, const protocol::Ipv4Address& peer) {
    std::lock_guard lock(mutex_);
    const auto now = SteadyClock::now();
    ExpireSessionsLocked(now);
    LoginOutcome out;
    if (refuseLogins_ > 0) {
        --refuseLogins_;
        out.status = refuseLoginStatus_;
        out.why = "login refused on request";
        return out;
    }
    if (record.version != kClientVersion) {
        out.status = kStatusVersionError;
        out.why = "client version \"" + record.version + "\"";
        return out;
    }
    auto accounts = protocol::ConfigBlock(block_).Accounts();
    std::optional<std::size_t> account;
    for (std::size_t i = 0; i < protocol::AccountFields::kAccounts; ++i) {
        const std::string name = accounts.UserName(i);
        // Empty account names are unused slots, so an empty user name can never log in.
        if (!name.empty() && name == record.user && accounts.Password(i) == record.password) {
            account = i;
            break;
        }
    }
    if (!account) {
        out.status = kStatusLoginFailed;
        out.why = "wrong user name or password for \"" + record.user + "\"";
        return out;
    }
    // A MaxUsers of 0 is treated as 1, so at least one session is always possible.
    const std::size_t maxUsers = std::max<std::uint16_t>(accounts.MaxUsers(), 1);
    if (sessions_.size() >= maxUsers) {
        out.status = kStatusTooManyUsers;
        out.why = std::to_string(sessions_.size()) + " users already logged in";
        return out;
    }

    auto session = std::make_shared<Session>();
    session->token = NewTokenLocked();
    session->name = record.user;
    session->level = accounts.Level(*account);
    session->address = peer;
    // Out-of-range requests are replaced by defaults rather than refused: channel 1 unless 2 is
    // asked, quality 1 unless 1..3, resolution 1 unless SizeForResolution knows it.
    session->channel = static_cast<std::uint8_t>(record.channel == 2 ? 2 : 1);
    session->quality =
        static_cast<std::uint8_t>(record.quality >= 1 && record.quality <= 3 ? record.quality : 1);
    session->resolution = static_cast<std::uint8_t>(
        SizeForResolution(options_, record.resolution) ? record.resolution : 1);
    session->lastActivity = now;

    LoginReplyFields f;
    f.token = session->token;
    f.userLevel = session->level;
    f.channel1Device = options_.channel1Device;
    f.channel2Device = options_.channel2Device;
    f.further1 = options_.furtherNumber1;
    f.further2 = options_.furtherNumber2;
    f.firmwareVersion = options_.firmwareVersion;
    f.lifeTimeMinutes = accounts.LifeTime(*account);
    const protocol::MacAddress mac = protocol::ConfigBlock(block_).Mac();
    // The reply carries only the last two MAC bytes.
    f.mac1 = mac[4];
    f.mac2 = mac[5];
    f.deviceType = options_.deviceType;
    f.longTail = options_.longLoginTail;
    f.videoStandard = options_.videoStandard;
    auto reply = BuildLoginReply(f);
    // On failure nothing is stored, so a refused login leaves no session behind.
    if (!reply) {
        out.status = kStatusRefused;
        out.why = "login reply would not fit 64 bytes";
        return out;
    }
    sessions_.emplace(session->token, session);
    out.status = kStatusOk;
    out.reply = std::move(*reply);
    return out;
}

std::shared_ptr<Session> DeviceState::FindSession(ConstBytes token16) {
    // The field must be the kTokenSize token bytes followed by a zero byte; anything else fails
    // before the lock is taken.
    if (token16.size() != kTokenSize + 1 || token16[kTokenSize] != 0) {
        return nullptr;
    }
    Token token{};
    std::copy_n(token16.begin(), kTokenSize, token.begin());
    std::lock_guard lock(mutex_);
    const auto now = SteadyClock::now();
    // Expiring first means a session past its grace is not found. A successful lookup refreshes
    // lastActivity, which keeps the session alive between commands.
    ExpireSessionsLocked(now);
    const auto it = sessions_.find(token);
    if (it == sessions_.end()) {
        return nullptr;
    }
    it->second->lastActivity = now;
    return it->second;
}

void DeviceState::StreamOpened(const std::shared_ptr<Session>& session) {
    std::lock_guard lock(mutex_);
    ++session->openStreams;
}

// The last stream to close ends its session at once, without waiting for the grace time. The map
// is erased only if it still holds this very object, so a session already cleared or replaced is
// left alone.
void DeviceState::StreamClosed(const std::shared_ptr<Session>& session) {
    std::lock_guard lock(mutex_);
    if (--session->openStreams > 0) {
        return;
    }
    const auto it = sessions_.find(session->token);
    if (it != sessions_.end() && it->second == session) {
        sessions_.erase(it);
        log_.Info("session of " + session->name + " ended with its stream");
    }
}

// Objects still held through shared_ptr by open streams survive; their later StreamClosed finds no
// entry and erases nothing.
void DeviceState::EndAllSessions() {
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

std::vector<OnlineUser> DeviceState::OnlineUsers() {
    std::lock_guard lock(mutex_);
    ExpireSessionsLocked(SteadyClock::now());
    std::vector<OnlineUser> users;
    for (const auto& [token, s] : sessions_) {
        OnlineUser u;
        u.name = s->name;
        u.address = Dotted(s->address);
        u.level = s->level;
        u.channel = s->channel;
        const auto size = forcedSize_ ? forcedSize_ : SizeForResolution(options_, s->resolution);
        // Reported as 1 for widths of 640 or more and 2 otherwise, including an unknown size. A
        // forced size overrides each session's own: 704x288 reports 1, and 352x288 reports 2.
        u.resolution = size && size->width >= 640 ? 1 : 2;
        u.quality = s->quality;
        u.streaming = s->openStreams > 0;
        users.push_back(std::move(u));
    }
    return users;
}

ConfigBytes DeviceState::Config() const {
    std::lock_guard lock(mutex_);
    return block_;
}

// Returns an empty string on success and a reason otherwise. The section is found by the word at
// its offset, and section 1 is refused. The announced length and the payload size must both equal
// the section length, and the checksum is computed over the received scrambled bytes. Scramble is
// then applied to a copy to get the plain bytes, which must start with the same word, so the
// section word survives every write.
std::string DeviceState::WriteSection(std::uint16_t word, std::uint16_t length,
                                      std::uint16_t checksum, ConstBytes scrambled) {
    std::lock_guard lock(mutex_);
    std::optional<int> section;
    for (int s = protocol::kFirstSection; s <= protocol::kLastSection; ++s) {
        if (GetU16LE(block_, protocol::SectionOf(s)->offset) == word) {
            section = s;
            break;
        }
    }
    if (!section) {
        return "no section has the word " + std::to_string(word);
    }
    const auto span = *protocol::SectionOf(*section);
    const std::string name = "section " + std::to_string(*section);
    if (*section == 1) {
        return name + " (device identity) is read only";
    }
    if (length != span.length || scrambled.size() != span.length) {
        return name + " announced " + std::to_string(length) + " bytes, it has " +
               std::to_string(span.length);
    }
    if (protocol::ComputeCheckSum(scrambled) != checksum) {
        return name + " checksum mismatch";
    }
    std::vector<std::uint8_t> plain(scrambled.begin(), scrambled.end());
    protocol::Scramble(plain);
    if (GetU16LE(plain, 0) != word) {
        return name + " data does not begin with its section word";
    }
    std::copy(plain.begin(), plain.end(),
              block_.begin() + static_cast<std::ptrdiff_t>(span.offset));
    log_.Info(name + " written");
    return {};
}

// Works on a copy of the block; an empty user never matches, as in Login.
bool DeviceState::CheckAnyAccount(const std::string& user, const std::string& password) const {
    ConfigBytes copy = Config();
    auto accounts = protocol::ConfigBlock(copy).Accounts();
    for (std::size_t i = 0; i < protocol::AccountFields::kAccounts; ++i) {
        if (!user.empty() && accounts.UserName(i) == user && accounts.Password(i) == password) {
            return true;
        }
    }
    return false;
}

void DeviceState::SetNetwork(const protocol::Ipv4Address& ip, const protocol::Ipv4Address& mask,
                             const protocol::Ipv4Address& gateway, const protocol::Ipv4Address& dns,
                             std::uint16_t webPort) {
    std::lock_guard lock(mutex_);
    auto net = protocol::ConfigBlock(block_).Network();
    net.SetIp(ip);
    net.SetNetMask(mask);
    net.SetGateway(gateway);
    net.SetDns(dns);
    net.SetWebPort(webPort);
}

// Writing offset > size - width rather than offset + width > size keeps the sum from overflowing.
bool DeviceState::StoreConfigValue(std::size_t offset, std::size_t width, std::uint32_t value) {
    if ((width != 1 && width != 2 && width != 4) || offset > kConfigBlockBytes - width) {
        return false;
    }
    // The value must fit the width: with width 1, 256 >> 8 is 1, so it is refused.
    if (width < 4 && value >> (8 * width) != 0) {
        return false;
    }
    // The section words name the sections to writes: they stay ours.
    for (int s = protocol::kFirstSection; s <= protocol::kLastSection; ++s) {
        const std::size_t word = protocol::SectionOf(s)->offset;
        // Refuses any overlap of [offset, offset+width) with the two-byte word. With a word at
        // 100, a 4-byte write at 97 covers 97..100 and is refused, while one at 96 covers 96..99
        // and passes.
        if (offset < word + 2 && word < offset + width) {
            return false;
        }
    }
    std::lock_guard lock(mutex_);
    // Stored little-endian: the lowest byte goes at offset.
    for (std::size_t i = 0; i < width; ++i) {
        block_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    log_.Info("configuration byte " + std::to_string(offset) + " holds " + std::to_string(value) +
              " (" + std::to_string(width) + " bytes)");
    return true;
}

// Restores every field, including section contents written by clients and by StoreConfigValue.
void DeviceState::FactoryReset() {
    std::lock_guard lock(mutex_);
    block_ = factory_;
}

std::array<std::uint8_t, 6> DeviceState::Mac() const {
    ConfigBytes copy = Config();
    return protocol::ConfigBlock(copy).Mac();
}

void DeviceState::SetAdjust(const PictureAdjust& adjust) {
    std::lock_guard lock(mutex_);
    adjust_ = adjust;
}

PictureAdjust DeviceState::Adjust() const {
    std::lock_guard lock(mutex_);
    return adjust_;
}

void DeviceState::AddKey(const KeyPress& key, const std::string& text) {
    std::lock_guard lock(mutex_);
    // Bounded like the log: a test reads the recent ones.
    constexpr std::size_t kMaxKeys = 10000;
    // At 10000 entries the oldest key is dropped before the new one is added.
    if (keys_.size() == kMaxKeys) {
        keys_.erase(keys_.begin());
    }
    keys_.push_back(key);
    // The text of the newest key is reported by Summary and handed to streams through Controls.
    lastKey_ = text;
}

std::vector<KeyPress> DeviceState::Keys() const {
    std::lock_guard lock(mutex_);
    return keys_;
}

FirmwareAssembly::Outcome DeviceState::AcceptChunk(const ChunkHeader& header, ConstBytes data,
                                                   std::string& why) {
    std::lock_guard lock(mutex_);
    return firmware_.Accept(header, data, why);
}

void DeviceState::NoteChunkRefused() {
    std::lock_guard lock(mutex_);
    firmware_.NoteRefused();
}

FirmwareResult DeviceState::Firmware() const {
    std::lock_guard lock(mutex_);
    return firmware_.Result();
}

// A snapshot taken under one lock, so a stream sees one consistent set of settings.
StreamControls DeviceState::Controls() {
    std::lock_guard lock(mutex_);
    const auto now = SteadyClock::now();
    StreamControls c;
    c.alarm = alarm_;
    // A schedule overrides the alarm flag only when both times are positive. Phase is the time
    // since the schedule started, modulo the period: with 1000 on and 3000 off, 5500 ms gives
    // phase 1500, so the alarm is off.
    if (alarmOn_.count() > 0 && alarmOff_.count() > 0) {
        const auto period = alarmOn_ + alarmOff_;
        const auto phase =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - scheduleStart_) % period;
        c.alarm = phase < alarmOn_;
    }
    c.alarmDetail = alarmDetail_;
    c.retr = retr_;
    c.framesPerSecond = fps_;
    c.forcedSize = forcedSize_;
    c.adjust = adjust_;
    c.lastKey = lastKey_;
    // Stalled either until ResumeStreams or until a deadline that passes on its own.
    c.stalled = stallForever_ || now < stallUntil_;
    c.garbage = garbage_;
    c.split = split_;
    c.dribble = dribble_;
    c.dropEpoch = dropEpoch_;
    c.dropAfter = dropAfter_;
    return c;
}

void DeviceState::SetAlarm(bool on) {
    std::lock_guard lock(mutex_);
    alarm_ = on;
    // Setting the flag ends any schedule, so the flag takes effect at once.
    alarmOn_ = alarmOff_ = std::chrono::milliseconds(0);
}

void DeviceState::SetAlarmDetail(std::uint8_t detail) {
    std::lock_guard lock(mutex_);
    alarmDetail_ = detail;
}

void DeviceState::SetAlarmSchedule(std::chrono::milliseconds on, std::chrono::milliseconds off) {
    std::lock_guard lock(mutex_);
    alarmOn_ = on;
    alarmOff_ = off;
    // Restarting the clock makes each new schedule begin with its on phase.
    scheduleStart_ = SteadyClock::now();
}

void DeviceState::SetRetr(bool on) {
    std::lock_guard lock(mutex_);
    retr_ = on;
}

void DeviceState::SetFrameRate(unsigned fps) {
    std::lock_guard lock(mutex_);
    fps_ = fps;
}

void DeviceState::ForcePictureSize(std::optional<PictureSize> size) {
    std::lock_guard lock(mutex_);
    forcedSize_ = size;
}

// Both refusal counters are replaced, not added to; TakeCommandRefusal and Login each consume one
// per refused request.
void DeviceState::RefuseCommands(unsigned count, std::uint16_t status) {
    std::lock_guard lock(mutex_);
    refuseCommands_ = count;
    refuseCommandStatus_ = status;
}

void DeviceState::RefuseLogins(unsigned tries, std::uint16_t status) {
    std::lock_guard lock(mutex_);
    refuseLogins_ = tries;
    refuseLoginStatus_ = status;
}

std::optional<std::uint16_t> DeviceState::TakeCommandRefusal() {
    std::lock_guard lock(mutex_);
    if (refuseCommands_ == 0) {
        return std::nullopt;
    }
    --refuseCommands_;
    return refuseCommandStatus_;
}

// The new epoch marks this order, so streams can compare it with what they read from Controls.
// Claims made under an older epoch fail.
void DeviceState::DropStreamsAfter(std::uint32_t frames, bool everyStream) {
    std::lock_guard lock(mutex_);
    ++dropEpoch_;
    dropAfter_ = frames;
    dropEvery_ = everyStream;
}

// Fails for an old epoch or when no drop is pending. A one-time drop is cleared by its first
// claimant, so only one stream ends; with every, each claimant succeeds.
bool DeviceState::ClaimDrop(std::uint64_t epoch) {
    std::lock_guard lock(mutex_);
    if (epoch != dropEpoch_ || dropAfter_ == 0) {
        return false;
    }
    if (!dropEvery_) {
        dropAfter_ = 0;
    }
    return true;
}

void DeviceState::StallStreams(std::chrono::milliseconds duration) {
    std::lock_guard lock(mutex_);
    // A zero or negative duration means stall until ResumeStreams.
    stallForever_ = duration.count() <= 0;
    stallUntil_ = SteadyClock::now() + duration;
}

void DeviceState::ResumeStreams() {
    std::lock_guard lock(mutex_);
    stallForever_ = false;
    stallUntil_ = {};
}

void DeviceState::SetGarbage(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    garbage_ = bytes;
}

void DeviceState::SetWriteSplit(WriteSplit split) {
    std::lock_guard lock(mutex_);
    // A maximum below the minimum is raised to it, so {10, 4} becomes {10, 10}.
    if (split.maxBytes < split.minBytes) {
        split.maxBytes = split.minBytes;
    }
    split_ = split;
}

void DeviceState::SetDribble(Dribble dribble) {
    std::lock_guard lock(mutex_);
    dribble_ = dribble;
}

// Bumps the drop epoch so any pending claim fails. The alarm, R.E.T.R., frame rate and forced size
// are not faults and stay as they are.
void DeviceState::ClearFaults() {
    std::lock_guard lock(mutex_);
    refuseCommands_ = 0;
    refuseLogins_ = 0;
    ++dropEpoch_;
    dropAfter_ = 0;
    stallForever_ = false;
    stallUntil_ = {};
    garbage_ = 0;
    split_ = {};
    dribble_ = {};
}

std::string DeviceState::Summary() {
    // Controls and OnlineUsers lock mutex_ themselves, so they run before this function takes its
    // own lock.
    const StreamControls c = Controls();
    const auto users = OnlineUsers();
    std::lock_guard lock(mutex_);
    std::ostringstream out;
    out << "alarm " << (c.alarm ? "on" : "off") << " (detail " << int(c.alarmDetail) << ")"
        << ", R.E.T.R. " << (c.retr ? "on" : "off") << ", fps "
        << (c.framesPerSecond ? std::to_string(c.framesPerSecond) : "unlimited") << "\n";
    out << "adjust brightness " << int(adjust_.brightness) << " contrast " << int(adjust_.contrast)
        << " saturation " << int(adjust_.saturation) << "\n";
    out << "faults: refuse " << refuseCommands_ << " commands, refuse " << refuseLogins_
        << " logins, drop after " << dropAfter_ << (dropEvery_ ? " (every stream)" : "")
        << ", stalled " << (c.stalled ? "yes" : "no") << ", garbage " << garbage_ << ", split "
        << split_.minBytes << ".." << split_.maxBytes << ", dribble " << dribble_.bytesPerWrite
        << "/" << dribble_.interval.count() << "ms\n";
    out << "users " << users.size() << ":";
    for (const auto& u : users) {
        out << " " << u.name << "@" << u.address << (u.streaming ? "(stream)" : "");
    }
    out << "\nkeys " << keys_.size() << (lastKey_.empty() ? "" : ", last " + lastKey_) << "\n";
    const FirmwareResult fw = firmware_.Result();
    out << "firmware: " << fw.chunksReceived << "/" << fw.chunkCount << " chunks"
        << (fw.complete ? ", complete " + std::to_string(fw.image.size()) + " bytes" : "")
        << (fw.cancelled ? ", cancelled" : "") << ", " << fw.chunksRefused << " refused\n";
    return out.str();
}

}  // namespace travik::sim
