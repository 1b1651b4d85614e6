// discover, set-ip, reset-default: the search dialog's exchanges over UDP.
#include "commands.h"
#include "core/globals.h"
#include "engine_session.h"
#include "exit_status.h"
#include "password.h"
#include "platform/system.h"
#include "protocol/discovery_exchange.h"
#include "resources/string_ids.h"

namespace travik::ctl {
namespace {

using protocol::FoundDevice;

// Puts the discovery target, ports and own address into the globals.
// kExitOk or kExitUsage after the error line.
int SetUpDiscovery(Context& context) {
    const auto& args = context.args;
    // Without --target the search is broadcast to 255.255.255.255.
    const std::string target = args.Value("target").value_or("255.255.255.255");
    const auto targetAddress = protocol::ParseDottedAddress(target);
    if (!targetAddress) {
        return UsageError(context, "--target must be a dotted address, not '" + target + "'");
    }
    // Each port option given overwrites its global atomic; an absent option leaves that global's
    // current value in place.
    const std::pair<const char*, std::atomic<std::uint16_t>*> ports[] = {
        {"device-port", &g_Globals.discoveryDevicePort},
        {"answer-port", &g_Globals.discoveryAnswerPort},
        {"source-port", &g_Globals.discoverySendPort},
    };
    for (const auto& [name, field] : ports) {
        if (const auto text = args.Value(name)) {
            // Port 0 is refused; each port must lie from 1 to 65535.
            const auto port = ParseNumber(*text, 1, 65535);
            if (!port) {
                return UsageError(context,
                                  std::string("--") + name + " must be a number from 1 to 65535");
            }
            *field = static_cast<std::uint16_t>(*port);
        }
    }
    std::string local;
    if (const auto text = args.Value("local")) {
        if (!protocol::ParseDottedAddress(*text)) {
            return UsageError(context, "--local must be a dotted address");
        }
        local = *text;
    } else if ((*targetAddress)[0] == 127) {
        // A search of this host stays on the loopback interface.
        local = "127.0.0.1";
    } else {
        local = platform::LocalHostAddress();
    }
    // Target and local address are stored only after all options have parsed.
    g_Globals.discoveryTarget = target;
    g_Globals.localAddress = local;
    return kExitOk;
}

// One table row per answering recorder; "device" holds the readable type name and "typeCode" keeps
// the raw code.
Json::Object DeviceRow(const FoundDevice& d) {
    return {{"address", d.address},   {"mac", d.mac},
            {"port", d.port},         {"device", protocol::DeviceTypeName(d.typeCode)},
            {"typeCode", d.typeCode}, {"mask", d.mask},
            {"gateway", d.gateway},   {"dns", d.dns}};
}

// Turns the message number of a set-ip or reset-default exchange into an exit status: the three
// success messages, including an unchanged network setting, give kExitOk, and any unlisted number
// counts as refused by the device.
int ExitForMessage(std::uint32_t number) {
    switch (number) {
        case msg::kApplySettingSucceeded:
        case msg::kResetDefaultSucceeded:
        case msg::kNetworkSettingUnchanged:
            return kExitOk;
        case msg::kUserOrPasswordWrong:
            return kExitLoginRefused;
        case msg::kUserNameWrong:
        case msg::kPasswordWrong:
            return kExitUsage;
        case msg::kConnectError:
        case msg::kSendCommandTimeout:
        case msg::kSelectListItem:
        case msg::kBindFailed:
            return kExitConnection;
        case msg::kReceiveDataError:
            return kExitProtocol;
        default:
            return kExitDeviceRefused;
    }
}

// ReadSelection returns one only when exactly one of the two members is set.
struct Selection {
    std::optional<std::string> mac;
    std::optional<std::string> address;
};

std::optional<Selection> ReadSelection(Context& context, std::string& error) {
    Selection s{context.args.Value("mac"), context.args.Value("device")};
    // Giving both options and giving neither are refused alike.
    if (s.mac.has_value() == s.address.has_value()) {
        error = "give the recorder with either --mac or --device";
        return std::nullopt;
    }
    if (s.mac && !protocol::ParseMacText(*s.mac)) {
        error = "--mac must be six hexadecimal pairs separated by ':'";
        return std::nullopt;
    }
    if (s.address && !protocol::ParseDottedAddress(*s.address)) {
        error = "--device must be a dotted address";
        return std::nullopt;
    }
    return s;
}

// The first device in search order that matches wins; --mac compares parsed bytes, while --device
// compares the address text as reported by the recorder.
std::optional<FoundDevice> Select(const std::vector<FoundDevice>& devices, const Selection& s) {
    for (const auto& d : devices) {
        if (s.mac ? d.macBytes == *protocol::ParseMacText(*s.mac) : d.address == *s.address) {
            return d;
        }
    }
    return std::nullopt;
}

// The common part of set-ip and reset-default: arguments checked, the
// password obtained, the search run and the recorder selected; then `run`.
int RunChange(Context& context, const std::string& verb,
              const std::function<std::uint32_t(const std::optional<FoundDevice>&,
                                                const protocol::Authority&)>& run,
              const std::function<std::vector<Field>(const FoundDevice&)>& describe) {
    // words[0] is the verb itself; everything else must come as options.
    if (context.args.words.size() > 1) {
        return UsageError(context, verb + " takes no arguments besides its options");
    }
    std::string error;
    const auto selection = ReadSelection(context, error);
    if (!selection) {
        return UsageError(context, error);
    }
    EngineSession session(context.out);
    // Discovery options are checked before the password is obtained, so a bad --target is reported
    // before any prompt.
    if (const int status = SetUpDiscovery(context)) {
        return status;
    }
    const auto password = ObtainPassword(context.common, context.io, error);
    if (!password) {
        return UsageError(context, error);
    }
    const auto devices = protocol::RunSearch();
    // Any message the engine showed during the search counts as a connection failure, even when
    // devices were returned.
    if (!session.Messages().empty()) {
        return session.Fail(kExitConnection, "");
    }
    const auto selected = Select(devices, *selection);
    if (!selected) {
        context.out.Error(
            "no recorder with " +
            (selection->mac ? "MAC " + *selection->mac : "address " + *selection->address) +
            " answered the search");
    }
    // Pairs the common user with the password just obtained; `run` receives this and the
    // selection, which may be empty.
    const protocol::Authority authority{context.common.user, *password};
    const std::uint32_t number = run(selected, authority);
    // Only the message number that `run` returns decides success.
    const int status = ExitForMessage(number);
    if (status != kExitOk) {
        return session.Fail(status, "");
    }
    // describe sees the recorder as it answered the search, together with whatever values the run
    // step stored.
    std::vector<Field> fields = describe(*selected);
    fields.push_back({"Result", "result", MessageText(number)});
    fields.push_back({"Message", "message", number});
    context.out.PrintFields(fields);
    return kExitOk;
}

// With the option absent the fallback is returned unchecked; a given value must be a dotted
// address.
std::optional<std::string> AddressOption(Context& context, const char* name,
                                         const std::string& fallback, std::string& error) {
    const auto text = context.args.Value(name);
    if (!text) {
        return fallback;
    }
    if (!protocol::ParseDottedAddress(*text)) {
        error = std::string("--") + name + " must be a dotted address";
        return std::nullopt;
    }
    return *text;
}

// Absent gives the fallback, so the 0 passed in the early check never reaches the recorder once a
// device is found.
std::optional<std::uint32_t> WebPortOption(Context& context, std::uint32_t fallback,
                                           std::string& error) {
    const auto text = context.args.Value("web-port");
    if (!text) {
        return fallback;
    }
    const auto port = ParseNumber(*text, 1, 65535);
    if (!port) {
        error = "--web-port must be a number from 1 to 65535";
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*port);
}

}  // namespace

int RunDiscoverCommand(Context& context) {
    if (context.args.words.size() > 1) {
        return UsageError(context, "discover takes no arguments besides its options");
    }
    EngineSession session(context.out);
    if (const int status = SetUpDiscovery(context)) {
        return status;
    }
    const auto devices = protocol::RunSearch();
    // Any engine message during the search is a connection failure here too.
    if (!session.Messages().empty()) {
        return session.Fail(kExitConnection, "");
    }
    std::vector<Json::Object> rows;
    for (const auto& d : devices) {
        rows.push_back(DeviceRow(d));
    }
    // JSON output still prints an empty "devices" table; text output prints a single line instead.
    if (rows.empty() && !context.out.json()) {
        context.out.Raw("(no recorder answered)\n");
        return kExitOk;
    }
    context.out.PrintTable({{"IP", "address"},
                            {"MAC", "mac"},
                            {"PORT", "port"},
                            {"DEVICE", "device"},
                            {"MASK", "mask"},
                            {"GATEWAY", "gateway"},
                            {"DNS", "dns"}},
                           rows, "devices");
    return kExitOk;
}

int RunSetIpCommand(Context& context) {
    // Values are checked before the search; the recorder's own fill the rest.
    std::string error;
    // The results are discarded: these calls only reject bad values before the search.
    for (const char* name : {"ip", "mask", "gateway", "dns"}) {
        if (!AddressOption(context, name, "", error)) {
            return UsageError(context, error);
        }
    }
    if (!WebPortOption(context, 0, error)) {
        return UsageError(context, error);
    }
    // Both lambdas capture `edit` by reference: run fills it, and describe then reports the values
    // sent.
    protocol::NetworkEdit edit;
    return RunChange(
        context, "set-ip",
        [&](const std::optional<FoundDevice>& selected, const protocol::Authority& authority) {
            if (selected) {
                edit.address = *AddressOption(context, "ip", selected->address, error);
                edit.mac = selected->mac;
                edit.mask = *AddressOption(context, "mask", selected->mask, error);
                edit.gateway = *AddressOption(context, "gateway", selected->gateway, error);
                edit.dns = *AddressOption(context, "dns", selected->dns, error);
                edit.port = *WebPortOption(context, selected->port, error);
            }
            return protocol::SetUpDevice(
                selected, [&] { return authority; }, edit);
        },
        [&](const FoundDevice& d) {
            return std::vector<Field>{
                {"MAC", "mac", d.mac},       {"Address", "address", edit.address},
                {"Mask", "mask", edit.mask}, {"Gateway", "gateway", edit.gateway},
                {"DNS", "dns", edit.dns},    {"Web port", "webPort", edit.port}};
        });
}

int RunResetDefaultCommand(Context& context) {
    std::string error;
    if (!WebPortOption(context, 0, error)) {
        return UsageError(context, error);
    }
    // Shared with both lambdas: run sets it and describe reports it.
    std::uint32_t port = 0;
    return RunChange(
        context, "reset-default",
        [&](const std::optional<FoundDevice>& selected, const protocol::Authority& authority) {
            // With a recorder, the port is --web-port or the recorder's own port; without one it
            // is 0.
            port = selected ? *WebPortOption(context, selected->port, error) : 0;
            return protocol::ResetDevice(
                selected, [&] { return authority; }, port);
        },
        [&](const FoundDevice& d) {
            return std::vector<Field>{{"MAC", "mac", d.mac},
                                      {"Address", "address", d.address},
                                      {"Web port", "webPort", port}};
        });
}

}  // namespace travik::ctl
