// login: what the recorder's login reply told.
#include <cstdio>

#include "commands.h"
#include "core/globals.h"
#include "engine_session.h"
#include "exit_status.h"
#include "protocol/config_lists.h"
#include "protocol/discovery.h"
#include "remote/ctrl_file.h"

namespace travik::ctl {
namespace {

// Only the low byte is printed, so 0x1A5 prints as "0xA5"; eight chars hold "0x", two hex digits
// and the terminator.
std::string Hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

// A model number past the end of kDeviceModelNames gives an empty name, so the channel line then
// reads like "7 ()".
std::string ModelName(unsigned model) {
    return model < remote::kDeviceModelNames.size() ? std::string(remote::kDeviceModelNames[model])
                                                    : std::string();
}

}  // namespace

// Nothing is printed before login; a nonzero status from ConnectAndLogin is returned as it is.
int RunLoginCommand(Context& context) {
    if (context.args.words.size() > 1) {
        return UsageError(context, "login takes no arguments");
    }
    EngineSession session(context.out);
    if (const int status = ConnectAndLogin(session, context.common, context.io)) {
        return status;
    }
    const AppKernelObject& k = session.kernel();
    const std::uint16_t level = k.w_UserLevel;
    const std::uint8_t type = k.b_DeviceType;
    const std::uint32_t lifeTime = k.dw_LifeTimeSeconds;
    // The unlimited value becomes a JSON null and the text "unlimited"; any other value stays a
    // number, e.g. 600 shows as "600 s".
    const bool unlimited = lifeTime == kUnlimitedLifeTime;
    const unsigned channel1 = k.b_ChannelDevice[0];
    const unsigned channel2 = k.b_ChannelDevice[1];
    // Each entry is a text label, a JSON key, the value, and for some a separate text form used in
    // place of the value.
    std::vector<Field> fields = {
        {"Server", "server", g_Globals.serverAddress.Get()},
        {"User level", "userLevel", level},
        {"User level name", "userLevelName", protocol::LevelName(level)},
        {"Device type", "deviceType", Hex2(type)},
        {"Model name", "modelName", protocol::DeviceTypeName(type)},
        {"Video standard", "videoStandard", k.b_VideoStandard == 2 ? "PAL" : "NTSC"},
        {"Firmware version", "firmwareVersion", k.s_FirmwareVersion.Get()},
        {"Life time", "lifeTimeSeconds", unlimited ? Json() : Json(lifeTime),
         unlimited ? "unlimited" : std::to_string(lifeTime) + " s"},
        {"Channel 1 device", "channel1Device", channel1,
         std::to_string(channel1) + " (" + ModelName(channel1) + ")"},
        {"Channel 2 device", "channel2Device", channel2,
         std::to_string(channel2) + " (" + ModelName(channel2) + ")"},
    };
    context.out.PrintFields(fields);
    return kExitOk;
}

}  // namespace travik::ctl
