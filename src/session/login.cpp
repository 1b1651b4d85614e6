/*
 * Runs the login to the server and stores what the reply says in the shared kernel object.
 * BuildLoginRecord formats credentials and settings into a semicolon-separated record, and
 * RunLoginTransaction sends it as one command. ParseLoginReply then decodes the reply: a token at
 * the start, numbers from offset 16, and fields counted back from the end. StartupLogin shows the
 * login dialog, starts sendLoginControlCommand on a thread and keeps a progress dialog up until
 * the finish event or the time limit. It repeats the whole sequence until the result counts as
 * logged in or the user gives up.
 */
#include "session/login.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/channel_devices.h"
#include "core/app_kernel_object.h"
#include "core/exit.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "protocol/command_transaction.h"
#include "remote/ctrl_file.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

namespace travik::session {
namespace {

// A reply containing "TYPE" ends with seven more bytes than the short form, so every field lies 7
// bytes further back: 28 against 21, 20 against 13, and so on. The long form also has a last byte
// for the video standard.
struct Tail {
    std::size_t length;  // bytes the tail needs counted back from the end
    std::size_t firmware, lifeTime, mac1, mac2, deviceType;
    bool hasStandard;
};
constexpr Tail kLongTail{28, 28, 20, 11, 10, 8, true};
constexpr Tail kShortTail{21, 21, 13, 4, 3, 1, false};
constexpr std::size_t kTokenLength = 15;
constexpr std::size_t kNumbersOffset = 16;
constexpr std::size_t kFirmwareBytes = 12;
constexpr std::size_t kFirmwareChars = 7;

bool ContainsType(ConstBytes reply) {
    static constexpr std::uint8_t kType[] = {'T', 'Y', 'P', 'E'};
    return std::search(reply.begin(), reply.end(), std::begin(kType), std::end(kType)) !=
           reply.end();
}

// Up to five "%d;" numbers from the text at `at`, as sscanf would read them:
// the count read, each assignment counted even when its ';' is missing.
int ReadNumbers(ConstBytes reply, std::size_t at, long long (&numbers)[5]) {
    // Copying up to the first zero byte, or the end of the reply, gives the parser below a
    // terminated string even when the reply has no terminator.
    std::string text;
    for (std::size_t i = at; i < reply.size() && reply[i] != 0; ++i) {
        text.push_back(static_cast<char>(reply[i]));
    }
    const char* p = text.c_str();
    int count = 0;
    while (count < 5) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') {
            ++p;
        }
        bool negative = false;
        if (*p == '-' || *p == '+') {
            negative = *p == '-';
            ++p;
        }
        if (*p < '0' || *p > '9') {
            break;
        }
        unsigned long long value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Each value is capped at 2^40, so a long run of digits cannot overflow. The narrowing
            // casts later keep only the low bits.
            value = std::min<unsigned long long>(value * 10 + static_cast<unsigned>(*p - '0'),
                                                 1ull << 40);
        }
        numbers[count++] =
            negative ? -static_cast<long long>(value) : static_cast<long long>(value);
        // "500;3;7" gives three numbers: the 7 is counted even though no ';' follows. "500,3"
        // stops after 500 with a count of 1.
        if (*p != ';') {
            break;
        }
        ++p;
    }
    return count;
}

struct DeviceKind {
    std::uint8_t character;
    std::uint8_t stored;
    const char* modelName;  // nullptr: no look-up
};
// The reply's device-type byte is matched against `character`, and `stored` is what is kept, so
// 0x80 is stored as 0x84. When a model name is given and found, its number replaces both channel
// devices.
constexpr DeviceKind kDeviceKinds[] = {
    {0x32, 0x32, nullptr},
    {0x84, 0x84, "4CH NETWORK MEPG2 DVR"},
    {0x80, 0x84, "4CH NETWORK MEPG2 DVR"},
    {0x8A, 0x8A, "615R"},
    {'s', 's', "4CH NETWORK DVR"},
    {'q', 'q', "4CH NETWORK DVR (BASIC)"},
    {'v', 'v', "9CH NETWORK DMR"},
    {'w', 'w', "16CH NETWORK DMR"},
};

}  // namespace

// Only these four results count as logged in; UpdateUserLevelIndex maps the same four values to
// indexes 0..3.
bool IsLoggedIn(std::uint16_t result) {
    return result == 0 || result == 500 || result == 550 || result == 600;
}

std::optional<std::string> BuildLoginRecord() {
    AppKernelObject& k = *g_lpAppKernelObject;
    int resolution = g_Globals.imageResolution.load();
    // Any resolution other than 1 or 2 is corrected to 2 in the globals too, before it is sent.
    if (resolution != 1 && resolution != 2) {
        resolution = 2;
        g_Globals.imageResolution = 2;
    }
    char record[256];
    const int n =
        std::snprintf(record, sizeof record, "%s;%s;%s;%d;%d;%d", g_Globals.clientVersion.c_str(),
                      g_Globals.userName.Get().c_str(), g_Globals.password.Get().c_str(),
                      k.b_SelectedChannel.load(), k.b_ImageQualitySetting.load(), resolution);
    // n is the full formatted length, so a record longer than kLoginRecordArea is refused rather
    // than cut short.
    if (n < 0 || static_cast<std::size_t>(n) > kLoginRecordArea) {
        return std::nullopt;
    }
    return std::string(record, static_cast<std::size_t>(n));
}

bool ParseLoginReply(ConstBytes reply) {
    AppKernelObject& k = *g_lpAppKernelObject;
    const std::size_t length = reply.size();
    const Tail& tail = ContainsType(reply) ? kLongTail : kShortTail;
    // The reply must reach back as far as its tail needs and reach the numbers offset. Otherwise
    // nothing is stored and the result stays at kLoginRunning.
    if (length < tail.length || length < kNumbersOffset) {
        k.w_LoginResult = kLoginRunning;
        return false;
    }

    SessionToken token{};
    std::copy_n(reply.begin(), kTokenLength, token.begin());
    k.ab_SessionToken = token;

    long long numbers[5] = {};
    const int count = ReadNumbers(reply, kNumbersOffset, numbers);

    char firmware[kFirmwareBytes + 1] = {};
    // Twelve bytes are copied from the firmware offset, but only the first seven form the version.
    // With the short tail in a 40-byte reply, they start at byte 19.
    std::memcpy(firmware, reply.data() + length - tail.firmware, kFirmwareBytes);
    firmware[kFirmwareChars] = '\0';
    k.s_FirmwareVersion = std::string(firmware);

    std::uint32_t lifeTime = GetU32LE(reply, length - tail.lifeTime);
    // The unlimited marker is stored unconverted, so it still reads as unlimited.
    if (lifeTime != kUnlimitedLifeTime) {
        lifeTime *= 60u;  // minutes, in 32-bit arithmetic
    }
    k.dw_LifeTimeSeconds.exchange(lifeTime);
    k.w_LastConnectionMac1 = reply[length - tail.mac1];
    k.w_LastConnectionMac2 = reply[length - tail.mac2];
    if (tail.hasStandard) {
        k.b_VideoStandard = reply[length - 1] == 'P' ? 2 : 1;
    }

    // Number 1 is the user level, numbers 2 and 3 are the two channel devices, and numbers 4 and 5
    // are stored as received. Any number the reply lacks leaves its earlier stored value.
    if (count >= 2) {
        k.dw_ChannelDeviceIndex[0] = static_cast<std::uint32_t>(numbers[1]);
        k.b_ChannelDevice[0] = static_cast<std::uint8_t>(numbers[1]);
    }
    if (count >= 3) {
        k.dw_ChannelDeviceIndex[1] = static_cast<std::uint32_t>(numbers[2]);
        k.b_ChannelDevice[1] = static_cast<std::uint8_t>(numbers[2]);
    }
    if (count >= 4) {
        k.b_ReplyNumber4 = static_cast<std::uint8_t>(numbers[3]);
    }
    if (count >= 5) {
        k.b_ReplyNumber5 = static_cast<std::uint8_t>(numbers[4]);
    }

    const std::uint8_t character = reply[length - tail.deviceType];
    const DeviceKind* kind = nullptr;
    // The loop does not stop at a match, so the last matching kind would win. The characters in
    // the table are distinct, so at most one matches.
    for (const auto& candidate : kDeviceKinds) {
        if (candidate.character == character) {
            kind = &candidate;
        }
    }
    k.b_DeviceType = kind ? kind->stored : kDeviceTypeGeneric;
    if (kind && kind->modelName) {
        const int model = remote::ModelNumberByName(kind->modelName);
        if (model >= 0) {
            for (int channel = 0; channel < 2; ++channel) {
                k.dw_ChannelDeviceIndex[channel] = static_cast<std::uint32_t>(model);
                k.b_ChannelDevice[channel] = static_cast<std::uint8_t>(model);
            }
        }
    }
    // Any channel device at or beyond the model count is reset to 0, whether it came from the
    // numbers or from a model look-up. The matching dw_ChannelDeviceIndex is left as it is.
    for (auto& device : k.b_ChannelDevice) {
        if (device >= remote::kDeviceModelCount) {
            device = 0;
        }
    }

    if (count >= 1) {
        k.w_UserLevel = static_cast<std::uint16_t>(numbers[0]);
    }
    // The result is the user level, so a reply without a first number takes its result from the
    // previous user level.
    k.w_LoginResult = k.w_UserLevel.load();
    return true;
}

// Results other than the four logged-in values leave the index unchanged.
void UpdateUserLevelIndex(std::uint16_t result) {
    AppKernelObject& k = *g_lpAppKernelObject;
    switch (result) {
        case 0:
            k.b_UserLevelIndex = 0;
            break;
        case 500:
            k.b_UserLevelIndex = 1;
            break;
        case 600:
            k.b_UserLevelIndex = 2;
            break;
        case 550:
            k.b_UserLevelIndex = 3;
            break;
        default:
            break;
    }
}

bool RunLoginTransaction(bool showStatus) {
    AppKernelObject& k = *g_lpAppKernelObject;
    const auto record = BuildLoginRecord();
    // The result is set to running before anything can fail, so a failed attempt never leaves a
    // stale result from an earlier login.
    k.w_LoginResult = kLoginRunning;
    if (!record) {
        return false;
    }
    protocol::CommandPacket packet{};
    std::copy(record->begin(), record->end(), packet.begin() + protocol::kPayloadOffset);
    std::array<std::uint8_t, kLoginReplyCapacity> reply{};
    std::uint16_t length = 0;
    if (!protocol::SendCommand(0, packet, protocol::kCommandPacketSize, reply, &length, 5, 5,
                               showStatus ? 1 : 0)) {
        return false;
    }
    // Only the length SendCommand reports is parsed, not the whole reply buffer.
    return ParseLoginReply(ConstBytes(reply).first(length));
}

// The body of the login thread. It always returns 0; the outcome reaches StartupLogin only through
// w_LoginResult and the finish event.
std::uint32_t sendLoginControlCommand() {
    AppKernelObject& k = *g_lpAppKernelObject;
    // The finish event is set on every way out, a stop request included.
    struct SetOnExit {
        Handle event;
        ~SetOnExit() { platform::SetEvent(event); }
    } finish{k.h_LoginFinishEvent.load()};
    // Keys carry each channel's device ID, which only the configuration
    // holds; without it they go out with the IDs there were.
    if (RunLoginTransaction(false) && IsLoggedIn(k.w_LoginResult)) {
        config::ReadChannelDeviceIds();
    }
    return 0;
}

// Picks the message StartupLogin shows after a failed attempt. Any result not named here gets the
// general login error.
std::uint32_t LoginFailureMessage(std::uint16_t result) {
    switch (result) {
        case kLoginVersionError:
            return msg::kVersionError;
        case kLoginTooManyUsers:
            return msg::kTooManyUsers;
        case kLoginRefused:
            return msg::kLoginCommandFailed;
        default:
            return msg::kLoginError;
    }
}

// True only with a logged-in result. False when the dialog is cancelled, a field is empty, or the
// thread cannot be started. Any other failure leads back to the login dialog.
bool StartupLogin(LoginDialogPort& dialog, ProgressPort& progress) {
    AppKernelObject& k = *g_lpAppKernelObject;
    // The dot counter runs from 1 to 11 across every progress dialog.
    static int dots = 1;
    for (;;) {
        LoginFields initial;
        initial.userName = g_Globals.userName.Get();
        initial.serverName = g_Globals.serverName.Get();
        initial.port = g_Globals.serverPort.load();
        const auto fields = dialog.Run(initial);
        if (!fields) {
            return false;
        }
        if (fields->userName.empty() || fields->password.empty()) {
            ShowMessage(msg::kUserOrPasswordWrong);
            return false;
        }
        g_Globals.userName = fields->userName;
        g_Globals.password = fields->password;
        g_Globals.serverPort = fields->port;
        g_Globals.serverName = fields->serverName;
        g_Globals.serverAddress = fields->serverName;
        k.w_LoginResult = kLoginRunning;

        k.h_LoginThread = platform::CreateThread(sendLoginControlCommand, 512, "Login");
        if (k.h_LoginThread == platform::kNoHandle) {
            return false;
        }
        const std::uint32_t start = platform::GetTickCount();
        const std::string connecting = resources::LoadString(msg::kConnecting);
        // The dialog closes on its own only at the end or the time limit;
        // closed otherwise (Escape), the user cancelled the login.
        bool ended = false;
        progress.RunModal([&] {
            // The unsigned subtraction keeps the elapsed time right across a wrap of the tick
            // count. Running out of time shows a message and exits the program.
            if (platform::GetTickCount() - start >= kLoginTimeLimitMs) {
                ShowMessage(msg::kServerNotDetected);
                ExitProgram(0);
                ended = true;
                return false;
            }
            progress.SetText(connecting + std::string(static_cast<std::size_t>(dots), '.'));
            dots = dots >= 11 ? 1 : dots + 1;
            // Each tick waits up to 10 ms for the finish event, and a 0 from WaitOne closes the
            // dialog as ended.
            ended = platform::WaitOne(k.h_LoginFinishEvent, 10) == 0;
            return !ended;
        });
        // The thread is stopped after every dialog, so a cancelled login does not keep running in
        // the background.
        platform::StopThread(k.h_LoginThread, 10);

        const std::uint16_t result = k.w_LoginResult;
        if (IsLoggedIn(result)) {
            return true;
        }
        // A failure message appears only when the dialog closed on its own. After a cancel the
        // login dialog simply opens again.
        if (ended) {
            ShowMessage(LoginFailureMessage(result));
        }
        // Reset before the next attempt, so the old result cannot count for the new one.
        k.w_LoginResult = kLoginRunning;
    }
}

}  // namespace travik::session
