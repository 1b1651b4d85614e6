// key, keys: the front-panel keys of the command file beside the executable.
#include <algorithm>

#include "commands.h"
#include "engine_session.h"
#include "exit_status.h"
#include "platform/system.h"
#include "remote/key_dispatch.h"
#include "resources/string_ids.h"

namespace travik::ctl {
namespace {

// The name as typed on the command line: "[PLAY]" becomes "PLAY".
std::string BareKeyName(std::string_view section) {
    // Brackets are stripped only when both ends have them, so "[PLAY" stays unchanged.
    if (section.size() >= 2 && section.front() == '[' && section.back() == ']') {
        section = section.substr(1, section.size() - 2);
    }
    return std::string(section);
}

// A model number out of range, negatives included, gives an empty name, so the output reads e.g.
// "9 ()".
std::string ModelName(int model) {
    return model >= 0 && model < static_cast<int>(remote::kDeviceModelNames.size())
               ? std::string(remote::kDeviceModelNames[static_cast<std::size_t>(model)])
               : std::string();
}

// --channel defaults to 1; only 1 or 2 pass, and anything else gives nothing for the caller to
// report.
std::optional<int> ChannelOption(Context& context) {
    const auto text = context.args.Value("channel");
    if (!text) {
        return 1;
    }
    const auto channel = ParseNumber(*text, 1, 2);
    if (!channel) {
        return std::nullopt;
    }
    return static_cast<int>(*channel);
}

// Logs in on `channel` and loads the command file. kExitOk or a status.
int Prepare(Context& context, EngineSession& session, remote::RemoteControl& remote, int channel) {
    // The channel is written into the kernel before login, and only when the session is already
    // ready.
    if (session.ready()) {
        session.kernel().b_SelectedChannel = static_cast<std::uint8_t>(channel);
    }
    if (const int status = ConnectAndLogin(session, context.common, context.io)) {
        return status;
    }
    // The command file is read from the executable's directory joined with kCtrlFileName.
    remote.SetConnected(true);
    remote.LoadCommandFile(platform::ExecutableDirectory() + remote::kCtrlFileName);
    const auto shown = session.Messages();
    // Only a failure to open the command file stops here, with a local-file status.
    if (std::find(shown.begin(), shown.end(), remote::kMsgCtrlFileOpenFailed) != shown.end()) {
        return session.Fail(kExitLocalFile, "");
    }
    // Messages about single lines of the file do not stop a key from going out.
    session.ClearMessages();
    return kExitOk;
}

}  // namespace

int RunKeyCommand(Context& context) {
    const auto& words = context.args.words;
    if (words.size() != 2) {
        return UsageError(context,
                          words.size() < 2 ? "key needs a key name" : "key takes one key name");
    }
    // keyIndex counts from kFirstKeySection in kSectionNames, which later gives the printed key
    // name.
    const auto keyIndex = remote::KeyIndexByName(words[1]);
    if (!keyIndex) {
        return UsageError(context, "unknown key '" + words[1] + "' (see 'travikctl keys')");
    }
    const auto channel = ChannelOption(context);
    if (!channel) {
        return UsageError(context, "--channel must be 1 or 2");
    }
    // --id defaults to 0 and must lie from 0 to 255.
    long long id = 0;
    if (const auto text = context.args.Value("id")) {
        const auto number = ParseNumber(*text, 0, 255);
        if (!number) {
            return UsageError(context, "--id must be a number from 0 to 255");
        }
        id = *number;
    }
    long long step = 1;
    if (const auto text = context.args.Value("turbo-step")) {
        const auto number = ParseNumber(*text, 1, 255);
        if (!number) {
            return UsageError(context, "--turbo-step must be a number from 1 to 255");
        }
        step = *number;
    }
    const bool turbo = context.args.Has("turbo");

    EngineSession session(context.out);
    remote::RemoteControl remote;
    if (const int status = Prepare(context, session, remote, *channel)) {
        return status;
    }
    // Channels 1 and 2 become indexes 0 and 1 for the device ID and for b_ChannelDevice.
    remote.SetDeviceId(*channel - 1, static_cast<std::uint8_t>(id));
    remote.SetTurboStep(static_cast<std::uint8_t>(step));
    const int model = session.kernel().b_ChannelDevice[static_cast<std::size_t>(*channel - 1)];
    const std::string keyName = BareKeyName(
        remote::kSectionNames[static_cast<std::size_t>(remote::kFirstKeySection + *keyIndex)]);
    // A refused key with no message shown is reported as the R.E.T.R. block; a send-failure
    // message gives a protocol status, and any other message a local-file status.
    if (!remote.SendKey(turbo, *keyIndex)) {
        const auto shown = session.Messages();
        if (shown.empty()) {
            return session.Fail(kExitProtocol,
                                "the key " + keyName + " is blocked while R.E.T.R. is on");
        }
        const bool sendFailed =
            std::find(shown.begin(), shown.end(), remote::kMsgSendCommandFailed) != shown.end();
        return session.Fail(sendFailed ? kExitProtocol : kExitLocalFile, "");
    }
    // Repeat shows the turbo step only with --turbo given, otherwise 1.
    context.out.PrintFields({
        {"Key", "key", keyName},
        {"Channel", "channel", *channel},
        {"Model", "model", model, std::to_string(model) + " (" + ModelName(model) + ")"},
        {"Device ID", "deviceId", static_cast<int>(id)},
        {"Repeat", "repeat", turbo ? static_cast<int>(step) : 1},
        {"Result", "result", "accepted"},
    });
    return kExitOk;
}

int RunKeysCommand(Context& context) {
    if (context.args.words.size() > 1) {
        return UsageError(context, "keys takes no arguments");
    }
    const auto channel = ChannelOption(context);
    if (!channel) {
        return UsageError(context, "--channel must be 1 or 2");
    }
    EngineSession session(context.out);
    remote::RemoteControl remote;
    if (const int status = Prepare(context, session, remote, *channel)) {
        return status;
    }
    const int model = session.kernel().b_ChannelDevice[static_cast<std::size_t>(*channel - 1)];
    Json keys = Json::MakeArray();
    std::string text = "Model " + std::to_string(model) + " (" + ModelName(model) + "), channel " +
                       std::to_string(*channel) + ":\n";
    // Lists the keys the command file has for the channel's model; an empty list still succeeds,
    // with a note in the text.
    const auto names = remote.KeysOfModel(model);
    for (const auto& section : names) {
        keys.Push(BareKeyName(section));
        text += "  " + BareKeyName(section) + "\n";
    }
    if (names.empty()) {
        text += "  (the command file has no keys for this model)\n";
    }
    Json result = Json::MakeObject();
    result.Add("channel", *channel).Add("model", model).Add("modelName", ModelName(model));
    result.Add("keys", std::move(keys));
    context.out.PrintResult(result, text);
    return kExitOk;
}

}  // namespace travik::ctl
