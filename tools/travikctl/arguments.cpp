/*
 * Splits a command line into options and plain words, checking it against the common option table
 * plus a table the caller supplies, and turns the common options into typed settings.
 * SplitArguments can be run once per option table. ReadCommonOptions reads only from a finished
 * ParsedArgs, so it comes after the split. Option values are kept in a map keyed by name, so a
 * repeated option keeps its last value. ParseNumber is the strict decimal reader used for ranged
 * numbers such as the port.
 */
#include "arguments.h"

#include <algorithm>

namespace travik::ctl {
namespace {

// This is a linear search returning the first match, or nullptr. Common options are searched
// before `extra`, so an extra definition with a common name is never reached.
const OptionDef* FindOptionDef(const std::vector<OptionDef>& defs, std::string_view name) {
    const auto it =
        std::find_if(defs.begin(), defs.end(), [&](const OptionDef& s) { return s.name == name; });
    return it == defs.end() ? nullptr : &*it;
}

}  // namespace

const std::vector<OptionDef>& CommonOptionDefs() {
    // The function-local static is built once, on first call, and the returned reference stays
    // valid for the rest of the program.
    static const std::vector<OptionDef> defs = {
        {"server", "HOST", "the recorder: host name or dotted address"},
        {"port", "N", "its web port (default 80)"},
        {"user", "NAME", "user name (default admin)"},
        {"password-file", "F", "read the password from the first line of F"},
        {"password-env", "VAR", "read the password from environment variable VAR"},
        {"json", "", "JSON output instead of aligned text"},
        {"help", "", "show the help"},
    };
    return defs;
}

// Returns a copy of the stored text. A flag yields an empty string, so an absent option (nullopt)
// differs from a flag that is present.
std::optional<std::string> ParsedArgs::Value(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<ParsedArgs> SplitArguments(const std::vector<std::string>& args,
                                         const std::vector<OptionDef>& extra, std::string& error) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A word is any argument after "--", anything shorter than two characters, or anything not
        // starting with "--". A lone "-" is a word, "-h" means help, and any other single-dash
        // argument is rejected.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (arg == "-h" && !optionsEnded) {
                parsed.help = true;
                continue;
            }
            if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && arg != "-") {
                error = "unknown option '" + arg + "'";
                return std::nullopt;
            }
            parsed.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--port=8080" gives name "port" and value "8080". "--port=" gives a present, empty
        // value. "--=x" gives an empty name, which no definition matches.
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // The test runs after the "=" split, so "--password=..." is refused too.
        if (name == "password") {
            // A password in the arguments would be visible to every user.
            error = "--password is not accepted; use --password-file, --password-env or the prompt";
            return std::nullopt;
        }
        const OptionDef* def = FindOptionDef(CommonOptionDefs(), name);
        if (def == nullptr) {
            def = FindOptionDef(extra, name);
        }
        if (def == nullptr) {
            error = "unknown option '--" + name + "'";
            return std::nullopt;
        }
        // An empty value name marks a flag.
        if (def->value.empty()) {
            if (inlineValue) {
                error = "option '--" + name + "' takes no value";
                return std::nullopt;
            }
            // Help is recorded in the help field rather than the map, so Has("help") stays false.
            if (name == "help") {
                parsed.help = true;
            } else {
                parsed.options[name] = "";
            }
            continue;
        }
        // The next argument is taken as the value even when it starts with "--": "--user --json"
        // sets the user to "--json".
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = "option '--" + name + "' needs a value " + def->value;
                return std::nullopt;
            }
            inlineValue = args[++i];
        }
        // A later occurrence of the same option overwrites the earlier one.
        parsed.options[name] = *inlineValue;
    }
    return parsed;
}

std::optional<long long> ParseNumber(std::string_view text, long long low, long long high) {
    // Allowing at most 12 digits keeps the value below 10^12, so the loop cannot overflow long
    // long. "+5", " 5" and "-1" are rejected.
    if (text.empty() || text.size() > 12) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // Both bounds are inclusive: with low 1 and high 65535, "0" fails and "65535" passes.
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<CommonOptions> ReadCommonOptions(const ParsedArgs& parsed, std::string& error) {
    CommonOptions common;
    if (const auto server = parsed.Value("server")) {
        // "--server=" is an error. An absent --server leaves the server empty and raises no error
        // here.
        if (server->empty()) {
            error = "--server needs a host name or address";
            return std::nullopt;
        }
        common.server = *server;
    }
    if (const auto port = parsed.Value("port")) {
        const auto number = ParseNumber(*port, 1, 65535);
        if (!number) {
            error = "--port must be a number from 1 to 65535, not '" + *port + "'";
            return std::nullopt;
        }
        // The range check guarantees the number fits in 16 bits.
        common.port = static_cast<std::uint16_t>(*number);
    }
    if (const auto user = parsed.Value("user")) {
        // The length is counted in bytes of the given text.
        if (user->empty() || user->size() > 15) {
            error = "--user must have 1 to 15 characters";
            return std::nullopt;
        }
        common.user = *user;
    }
    // Both password sources are stored as given; nothing here stops both being set at once.
    common.passwordFile = parsed.Value("password-file");
    common.passwordEnv = parsed.Value("password-env");
    common.json = parsed.Has("json");
    return common;
}

}  // namespace travik::ctl
