/*
 * Entry point of the command-line tool. It holds the command table, builds the help texts and
 * dispatches to a command's handler. RunTravikctl splits the arguments twice. The first pass
 * checks them against every command's options together, only to find the command word and any
 * general help request. The second pass checks them against the chosen command's own options, so
 * options that belong to other commands are refused. It then reads the common options, builds the
 * Output and Context the handler works through, and returns the handler's exit status. Help text
 * goes to io.out; usage errors and synopses go to io.err.
 */
#include <algorithm>
#include <ostream>

#include "commands.h"
#include "exit_status.h"
#include "travikctl.h"

namespace travik::ctl {
namespace {

// One discovery option table serves discover directly and set-ip and reset-default through
// WithDiscovery.
const std::vector<OptionDef> kDiscoveryOptions = {
    {"target", "ADDRESS", "where the search goes (default 255.255.255.255)"},
    {"device-port", "N", "UDP port the recorders listen on (default 7777)"},
    {"answer-port", "N", "UDP port answers come back to (default 3332)"},
    {"source-port", "N", "UDP port requests are sent from (default 3333)"},
    {"local", "ADDRESS", "own address requests are sent from (default: this host's)"},
};

// Takes the vector by value and returns it with the discovery options appended after the given
// ones.
std::vector<OptionDef> WithDiscovery(std::vector<OptionDef> options) {
    options.insert(options.end(), kDiscoveryOptions.begin(), kDiscoveryOptions.end());
    return options;
}

const std::vector<OptionDef> kSelectOptions = {
    {"mac", "MAC", "the recorder by its MAC address (aa:bb:cc:dd:ee:ff)"},
    {"device", "ADDRESS", "the recorder by the address it answered with"},
};

// Keeps a's options before b's, which is also their order in the help.
std::vector<OptionDef> Join(std::vector<OptionDef> a, const std::vector<OptionDef>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr char kProgramSynopsis[] =
    "travikctl [--server HOST] [--port N] [--user NAME] "
    "[--password-file F | --password-env VAR] [--json] COMMAND [ARGS]";

// Each head is "--name VALUE", or "--name" for a flag, padded to two spaces past the longest head.
// With heads "--json" (6) and "--port N" (8), the width is 8, so "--json" gets 4 spaces and
// "--port N" gets 2.
std::string OptionLines(const std::vector<OptionDef>& options) {
    std::size_t width = 0;
    std::vector<std::string> heads;
    for (const auto& o : options) {
        heads.push_back("--" + o.name + (o.value.empty() ? "" : " " + o.value));
        width = std::max(width, heads.back().size());
    }
    std::string text;
    for (std::size_t i = 0; i < options.size(); ++i) {
        text += "  " + heads[i] + std::string(width - heads[i].size() + 2, ' ') + options[i].help +
                "\n";
    }
    return text;
}

std::string ProgramHelp() {
    std::string text = std::string("usage: ") + kProgramSynopsis + "\n\n" +
                       "Drives a recorder with the viewer's engine, from a shell.\n\n" +
                       "Common options:\n" + OptionLines(CommonOptionDefs()) +
                       "\nThe password is never taken from the arguments: it is read from "
                       "--password-file,\nfrom --password-env, or typed at a prompt without "
                       "echo (one line of standard\ninput when that is not a terminal).\n\n"
                       "Commands:\n";
    // Command names are padded the same way as OptionLines pads heads, two spaces past the longest
    // name, so the summaries line up.
    std::size_t width = 0;
    for (const auto& c : Commands()) {
        width = std::max(width, c.name.size());
    }
    for (const auto& c : Commands()) {
        text += "  " + c.name + std::string(width - c.name.size() + 2, ' ') + c.summary + "\n";
    }
    text +=
        "\n'travikctl COMMAND --help' describes a command.\n\n"
        "Exit status: 0 success, 2 bad arguments, 3 recorder not reachable, 4 login refused,\n"
        "5 protocol error or command refused by the recorder, 6 discovery request refused,\n"
        "7 local file error, 130 ended by Ctrl-C (SIGINT), 143 ended by SIGTERM.\n";
    return text;
}

// The Options section is left out for a command whose table is empty, such as login.
std::string CommandHelp(const CommandDef& c) {
    std::string text = "usage: travikctl [options] " + c.synopsis + "\n\n" + c.details + "\n";
    if (!c.options.empty()) {
        text += "\nOptions:\n" + OptionLines(c.options);
    }
    text += "\nCommon options: see 'travikctl --help'.\n";
    return text;
}

// Options that several commands share appear more than once. FindOptionDef takes the first copy.
// In the table below every repeated name has the same value name each time it appears, so it is
// parsed the same way whichever copy is found.
std::vector<OptionDef> AllCommandOptions() {
    std::vector<OptionDef> all;
    for (const auto& c : Commands()) {
        all.insert(all.end(), c.options.begin(), c.options.end());
    }
    return all;
}

}  // namespace

const std::vector<CommandDef>& Commands() {
    // The table is built once, on first call. Each entry gives name, synopsis, summary, details,
    // own options and the handler that RunTravikctl calls.
    static const std::vector<CommandDef> commands = {
        {"login",
         "login",
         "log in and show what the recorder told",
         "Logs in and prints the reply: user level and its name, device type and model\n"
         "name, video standard, firmware version, life time and the two channel devices.",
         {},
         RunLoginCommand},
        {"watch",
         "watch [--frames N] [--seconds S] [--save DIR]",
         "receive, assemble and decode the live pictures",
         "Logs in and runs the viewer's receiver, frame assembler and decoder. Prints one\n"
         "line per picture (index, size, channel, quality, alarm flags and detail, status\n"
         "text, JPEG length, decode result) and the frame and data rates every 2 seconds.\n"
         "Ends after N pictures, after S seconds, on Ctrl-C, or with the failure that\n"
         "ended the stream.",
         {{"frames", "N", "stop after N pictures"},
          {"seconds", "S", "stop after S seconds"},
          {"save", "DIR", "write each JPEG as it arrived to DIR/picture-NNNNNN.jpg"}},
         RunWatchCommand},
        {"key",
         "key NAME [--turbo] [--channel 1|2] [--id N] [--turbo-step N]",
         "press one front-panel key",
         "Sends one front-panel key by its section name in the command file beside the\n"
         "executable (PLAY, CH1, JOYSTICK_LEFT, ...) for the device model of the channel.\n"
         "'travikctl keys' lists the keys of the current model.",
         {{"turbo", "", "send with the turbo repeat count"},
          {"turbo-step", "N", "repeat count of --turbo, 1..255 (default 1)"},
          {"channel", "N", "camera channel 1 or 2 (default 1)"},
          {"id", "N", "device ID on the channel's control bus, 0..255 (default 0)"}},
         RunKeyCommand},
        {"keys",
         "keys [--channel 1|2]",
         "list the keys of the current device model",
         "Logs in and lists the keys that the command file defines for the device model\n"
         "of the channel.",
         {{"channel", "N", "camera channel 1 or 2 (default 1)"}},
         RunKeysCommand},
        {"config",
         "config dump | set FIELD=VALUE... | backup FILE | restore FILE | fields",
         "read, change, back up and restore the recorder's configuration",
         "dump     every field of every interpreted section, and the raw bytes of the\n"
         "         others (passwords are shown as hidden)\n"
         "set      changes fields; the changed sections are sent in the viewer's order,\n"
         "         and the recorder reboots when the network settings changed. Passwords\n"
         "         are never given in the arguments: FIELD@file=F takes the first line of\n"
         "         F, FIELD@env=VAR the variable, and FIELD alone asks for it without\n"
         "         echo (or reads one line of standard input, before the login password)\n"
         "backup   writes the whole configuration block to FILE, readable by its owner\n"
         "         only (it holds the passwords)\n"
         "restore  checks FILE section by section and sends the sections that differ\n"
         "fields   lists the field names and their values (no recorder needed)",
         {},
         RunConfigCommand},
        {"users",
         "users",
         "list the users logged in to the recorder",
         "Logs in and prints the online-user table.",
         {},
         RunUsersCommand},
        {"reboot",
         "reboot",
         "reboot the recorder",
         "Logs in and sends the reboot command.",
         {},
         RunRebootCommand},
        {"firmware",
         "firmware FILE",
         "upload a firmware file",
         "Checks the file's header against the recorder's firmware version and uploads\n"
         "it in chunks, with a progress bar on a terminal. Ctrl-C cancels the upload.",
         {},
         RunFirmwareCommand},
        {"discover", "discover [--target ADDRESS]", "search the network for recorders",
         "Sends the discovery search and lists every recorder that answers within the\n"
         "search window.",
         kDiscoveryOptions, RunDiscoverCommand},
        {"set-ip",
         "set-ip (--mac MAC | --device ADDRESS) [--ip A] [--mask A] [--gateway A] [--dns A] "
         "[--web-port N]",
         "give a recorder new network settings",
         "Searches, selects the recorder and sends it new network settings; values not\n"
         "given stay as the recorder answered. Needs the recorder's user name and\n"
         "password (--user and the password options).",
         WithDiscovery(Join(kSelectOptions, {{"ip", "A", "new address"},
                                             {"mask", "A", "new net mask"},
                                             {"gateway", "A", "new gateway"},
                                             {"dns", "A", "new DNS server"},
                                             {"web-port", "N", "new web port"}})),
         RunSetIpCommand},
        {"reset-default", "reset-default (--mac MAC | --device ADDRESS) [--web-port N]",
         "put a recorder back to factory settings",
         "Searches, selects the recorder and orders it back to factory settings, keeping\n"
         "its address, mask, gateway and DNS server. Needs the recorder's user name and\n"
         "password.",
         WithDiscovery(Join(kSelectOptions, {{"web-port", "N", "web port to keep"}})),
         RunResetDefaultCommand},
    };
    return commands;
}

// Looks up a command by exact, case-sensitive name and returns nullptr when there is none. The
// pointer refers into the static table and stays valid.
const CommandDef* FindCommand(const std::string& name) {
    for (const auto& c : Commands()) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

// The message goes through the command's Output. The returned kExitUsage makes RunTravikctl follow
// it with the command's synopsis.
int UsageError(Context& context, const std::string& error) {
    context.out.Error(error);
    return kExitUsage;
}

int RunTravikctl(const std::vector<std::string>& args, Io& io) {
    // When a command is known, its synopsis is printed; otherwise the program synopsis is. The
    // stream is flushed before kExitUsage is returned.
    const auto usage = [&](const std::string& error, const CommandDef* command) {
        io.err << "travikctl: " << error << "\n"
               << "usage: "
               << (command ? "travikctl [options] " + command->synopsis
                           : std::string(kProgramSynopsis))
               << "\n";
        io.err.flush();
        return kExitUsage;
    };

    std::string error;
    // Because the first pass accepts every command's options, "travikctl --frames 5 watch" and
    // "travikctl watch --frames 5" both reach the command word.
    const auto first = SplitArguments(args, AllCommandOptions(), error);
    if (!first) {
        return usage(error, nullptr);
    }
    // With no words at all, "--help" or "-h" prints the program help; anything else is a usage
    // error.
    if (first->words.empty()) {
        if (first->help) {
            io.out << ProgramHelp();
            return kExitOk;
        }
        return usage("no command given", nullptr);
    }
    const std::string& name = first->words.front();
    // "help" and "help COMMAND" are handled here and are not in the command table.
    if (name == "help") {
        if (first->words.size() < 2) {
            io.out << ProgramHelp();
            return kExitOk;
        }
        const CommandDef* command = FindCommand(first->words[1]);
        if (command == nullptr) {
            return usage("unknown command '" + first->words[1] + "'", nullptr);
        }
        io.out << CommandHelp(*command);
        return kExitOk;
    }
    const CommandDef* command = FindCommand(name);
    if (command == nullptr) {
        return usage("unknown command '" + name + "'", nullptr);
    }
    // The second pass goes over the full argument list again with only this command's options.
    // "watch --turbo", for example, now fails as an unknown option and is shown with watch's
    // synopsis.
    const auto parsed = SplitArguments(args, command->options, error);
    if (!parsed) {
        return usage(error, command);
    }
    // Help is checked before the common options are read, so "watch --help --port x" still prints
    // help.
    if (parsed->help) {
        io.out << CommandHelp(*command);
        return kExitOk;
    }
    const auto common = ReadCommonOptions(*parsed, error);
    if (!common) {
        return usage(error, command);
    }
    // --json switches the Output the handler uses into JSON mode.
    Output out(io, common->json);
    Context context{io, out, *parsed, *common};
    const int status = command->handler(context);
    // A handler that returns the usage status, for example through UsageError, gets its synopsis
    // printed after the message.
    if (status == kExitUsage) {
        io.err << "usage: travikctl [options] " << command->synopsis << "\n";
        io.err.flush();
    }
    return status;
}

}  // namespace travik::ctl
