// The commands of travikctl and their help. Each command group lives in its
// own file (cmd_*.cpp); the table in cli.cpp ties names to handlers.
#pragma once

#include <string>
#include <vector>

#include "arguments.h"
#include "output.h"

namespace travik::ctl {

struct Context {
    Io& io;
    Output& out;
    const ParsedArgs& args;  // words[0] is the command name
    const CommonOptions& common;
};

using CommandHandler = int (*)(Context&);

struct CommandDef {
    std::string name;
    std::string synopsis;  // after "travikctl [options] "
    std::string summary;   // one line for the command list
    std::string details;   // the command's --help text
    std::vector<OptionDef> options;
    CommandHandler handler;
};

const std::vector<CommandDef>& Commands();
const CommandDef* FindCommand(const std::string& name);

// A one-line error, then the usage of `command` (or of the program), on
// standard error; returns kExitUsage.
int UsageError(Context& context, const std::string& error);

// The handlers.
int RunLoginCommand(Context& context);
int RunWatchCommand(Context& context);
int RunKeyCommand(Context& context);
int RunKeysCommand(Context& context);
int RunConfigCommand(Context& context);
int RunUsersCommand(Context& context);
int RunRebootCommand(Context& context);
int RunFirmwareCommand(Context& context);
int RunDiscoverCommand(Context& context);
int RunSetIpCommand(Context& context);
int RunResetDefaultCommand(Context& context);

}  // namespace travik::ctl
