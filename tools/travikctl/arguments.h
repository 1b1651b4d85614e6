// The command line: common options anywhere, the command word, then the
// command's own options and words. Nothing here touches the network.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travik::ctl {

struct OptionDef {
    std::string name;   // without the leading "--"
    std::string value;  // the value's name in the help; empty: a flag
    std::string help;
};

// Options every command takes.
const std::vector<OptionDef>& CommonOptionDefs();

struct ParsedArgs {
    std::map<std::string, std::string> options;  // flags hold ""
    std::vector<std::string> words;              // command word first
    bool help = false;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::optional<std::string> Value(const std::string& name) const;
};

// Splits `args` (without the program name) against the common options and
// `extra`; "--name=value" and "--name value" both work, "--" ends the
// options. Nothing and `error` set for an unknown option or a missing value.
std::optional<ParsedArgs> SplitArguments(const std::vector<std::string>& args,
                                         const std::vector<OptionDef>& extra, std::string& error);

// A decimal number within [low, high]: digits only, no sign, no blanks.
std::optional<long long> ParseNumber(std::string_view text, long long low, long long high);

struct CommonOptions {
    std::string server;
    std::uint16_t port = 80;
    std::string user = "admin";
    std::optional<std::string> passwordFile;
    std::optional<std::string> passwordEnv;
    bool json = false;
};

// The common options of `parsed`; nothing and `error` set for a bad value.
std::optional<CommonOptions> ReadCommonOptions(const ParsedArgs& parsed, std::string& error);

}  // namespace travik::ctl
