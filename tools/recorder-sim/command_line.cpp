/*
 * Turns argv into a CommandLine. Most options set fields of Options or of the single Account. The
 * fault options (--refuse, --refuse-login, --drop, --stall, --garbage, --split and --dribble)
 * instead become control-command text in startCommands. Options are read left to right, and the
 * first bad one sets error to "option: reason" and stops parsing; --help returns at once. After
 * the loop the user name is required, and the password comes from the first line of a file or is
 * generated and also returned in generatedPassword.
 */
#include "command_line.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <random>

#include "control_commands.h"
#include "parse_number.h"
#include "protocol/address_text.h"

namespace travik::sim {

namespace {

// "A,B" of two numbers.
std::optional<std::pair<unsigned long, unsigned long>> Pair(const std::string& text,
                                                            unsigned long max) {
    // Splits at the first comma, and both halves must pass Number with the same upper bound:
    // "15,15" with max 255 gives (15, 15), and "15" without a comma gives nullopt.
    const auto comma = text.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    const auto a = Number(text.substr(0, comma), max);
    const auto b = Number(text.substr(comma + 1), max);
    if (!a || !b) {
        return std::nullopt;
    }
    return std::make_pair(*a, *b);
}

std::optional<PictureSize> Size(const std::string& text) {
    unsigned w = 0;
    unsigned h = 0;
    char tail = 0;
    // sscanf returns 2 only when nothing follows the height: "640x240" gives 2, while "640x240p"
    // fills tail and gives 3. Both numbers are bounded by 0xFFFF before the 16-bit casts below, so
    // neither is cut short.
    if (std::sscanf(text.c_str(), "%ux%u%c", &w, &h, &tail) != 2 || w > 0xFFFF || h > 0xFFFF) {
        return std::nullopt;
    }
    const PictureSize size{static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)};
    // A well-formed size that IsKnownPictureSize doesn't accept is refused the same way as
    // malformed text.
    return IsKnownPictureSize(size) ? std::optional(size) : std::nullopt;
}

std::string RandomPassword() {
    static constexpr char kChars[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::random_device device;
    // sizeof kChars counts the terminating zero, so sizeof kChars - 2 is the index of the last of
    // its 32 letters and digits and the zero is never picked. The loop makes twelve independent
    // picks.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string password;
    for (int i = 0; i < 12; ++i) {
        password += kChars[pick(device)];
    }
    return password;
}

}  // namespace

// The option list here is only text; ParseCommandLine alone decides what is accepted, so a new or
// changed option needs both edited.
std::string CommandLineHelp() {
    return "Usage: recorder-sim --user NAME [--password-file FILE] [options]\n"
           "A simulated network video recorder for the Travik client.\n"
           "\n"
           "Network (it listens on the given address only):\n"
           "  --address ADDR              IPv4 address to listen on (127.0.0.1)\n"
           "  --port N                    command and stream port (8080; 0: any free port)\n"
           "  --discovery-port N          UDP discovery port (7777; 0: any free port)\n"
           "  --discovery-answer-port N   port discovery answers go to (3332)\n"
           "  --no-discovery              no UDP discovery responder\n"
           "Account (the first of configuration section 3):\n"
           "  --user NAME                 user name, 1..15 characters (required)\n"
           "  --password-file FILE        the password is the first line of FILE;\n"
           "                              without it a random password is printed\n"
           "  --level N                   user level: 0, 500, 550, 600 (0)\n"
           "  --life-time MIN             account life time in minutes (unlimited)\n"
           "  --max-users N               users logged in at once, 1..10 (5)\n"
           "Device identity (login reply, discovery):\n"
           "  --firmware-version V        seven characters (1.0.4.1)\n"
           "  --device-type C             device type character or 0xNN (2)\n"
           "  --standard N|P              video standard (N)\n"
           "  --short-tail                login reply without the \"TYPE\" tail\n"
           "  --channel-devices A,B       channel 1 and 2 device numbers (15,15)\n"
           "  --further-numbers A,B       the 4th and 5th login reply numbers (0,0)\n"
           "  --mac XX:XX:XX:XX:XX:XX     hardware address (02:00:5e:10:20:30)\n"
           "Pictures:\n"
           "  --large-size WxH            resolution 1 (640x240 for N, 704x288 for P)\n"
           "  --small-size WxH            resolution 2 (320x240 for N, 352x288 for P)\n"
           "                              sizes: 320x240 640x240 352x240 352x288\n"
           "                              704x240 704x288\n"
           "  --jpeg-quality H,M,L        JPEG quality of quality 1, 2, 3 (85,60,35)\n"
           "  --fps N                     frames per second (25; 0: as fast as taken)\n"
           "  --cycle N                   encode N pictures once and send them in turn\n"
           "                              (fast; the picture shows no clock or key)\n"
           "Alarms and faults (also control commands, see below):\n"
           "  --alarm                     alarm flags set\n"
           "  --alarm-detail N            alarm detail byte (1)\n"
           "  --alarm-schedule ON,OFF     alarm for ON ms, quiet for OFF ms, repeating\n"
           "  --retr                      R.E.T.R. bit set\n"
           "  --refuse N                  refuse the first N commands\n"
           "  --refuse-login N            refuse the first N logins (status 0xFFFC)\n"
           "  --drop N                    end every stream after N frames\n"
           "  --stall MS                  streams send nothing for the first MS ms\n"
           "  --garbage N                 N junk bytes before every record\n"
           "  --split MIN,MAX             write records in pieces of MIN..MAX bytes\n"
           "  --dribble BYTES,MS          write BYTES at a time, MS ms apart\n"
           "Timing:\n"
           "  --reboot-silence MS         silence after a reboot (3000)\n"
           "  --reboot-after-firmware     reboot when a firmware image is complete\n"
           "  --request-timeout MS        wait for a command packet (10000)\n"
           "  --session-grace MS          a login without a stream lasts (60000)\n"
           "  --reply-delay MS            answer every command MS ms late (0)\n"
           "Other:\n"
           "  --no-console                read no control commands from standard input\n"
           "  --verbose                   print the log (refusals, logins, keys) on stderr\n"
           "  --help                      this text\n"
           "\n"
           "Control commands on standard input:\n" +
           ControlCommandHelp() + "\nSIGINT or SIGTERM stop the recorder cleanly.\n";
}

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine cl;
    Options& o = cl.options;
    Account account;
    std::string passwordFile;
    bool haveUser = false;

    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        // Consumes the next argument by advancing i, so the loop resumes after the option's value.
        // At the end of argv it returns nullopt and the option fails.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // Returns a copy of cl with the error set. Every caller returns it at once, so options
        // after a bad one are never looked at.
        auto fail = [&](const std::string& what) {
            cl.error = opt + ": " + what;
            return cl;
        };
        // These helpers read the value first, so a value that then fails the check still counts as
        // consumed.
        auto number = [&](unsigned long max) -> std::optional<unsigned long> {
            const auto v = value();
            return v ? Number(*v, max) : std::nullopt;
        };
        auto pair =
            [&](unsigned long max) -> std::optional<std::pair<unsigned long, unsigned long>> {
            const auto v = value();
            return v ? Pair(*v, max) : std::nullopt;
        };

        // Returns before the --user check, so --help works alone. Options before it have already
        // been parsed, and a bad one among them fails first.
        if (opt == "--help" || opt == "-h") {
            cl.help = true;
            return cl;
        } else if (opt == "--address") {
            const auto v = value();
            if (!v || !protocol::ParseDottedAddress(*v)) {
                return fail("needs a dotted IPv4 address");
            }
            o.address = *v;
        } else if (opt == "--port" || opt == "--discovery-port" ||
                   opt == "--discovery-answer-port") {
            // 0 passes the bound and is kept; the help text gives it as any free port.
            const auto v = number(0xFFFF);
            if (!v) {
                return fail("needs a port 0..65535");
            }
            // The chained conditional yields a reference to one of the three port fields, and its
            // last branch can only be --discovery-answer-port.
            auto& target = opt == "--port"             ? o.commandPort
                           : opt == "--discovery-port" ? o.discoveryPort
                                                       : o.discoveryAnswerPort;
            target = static_cast<std::uint16_t>(*v);
        } else if (opt == "--no-discovery") {
            o.discovery = false;
        } else if (opt == "--user") {
            const auto v = value();
            // The 1..15 limit counts bytes of the argument.
            if (!v || v->empty() || v->size() > 15) {
                return fail("needs a name of 1..15 characters");
            }
            account.name = *v;
            haveUser = true;
        } else if (opt == "--password-file") {
            const auto v = value();
            if (!v) {
                return fail("needs a file");
            }
            passwordFile = *v;
        } else if (opt == "--level") {
            // Any level 0..65535 passes here; the four values listed in the help are not checked.
            const auto v = number(0xFFFF);
            if (!v) {
                return fail("needs a level");
            }
            account.level = static_cast<std::uint16_t>(*v);
        } else if (opt == "--life-time") {
            const auto v = number(0xFFFFFFFF);
            if (!v) {
                return fail("needs minutes");
            }
            account.lifeTimeMinutes = static_cast<std::uint32_t>(*v);
        } else if (opt == "--max-users") {
            const auto v = number(10);
            // Number caps the value at 10, and zero is refused separately, which gives 1..10.
            if (!v || *v == 0) {
                return fail("needs 1..10");
            }
            o.maxUsers = static_cast<std::uint16_t>(*v);
        } else if (opt == "--firmware-version") {
            const auto v = value();
            if (!v) {
                return fail("needs a version");
            }
            // Stored as given; its length is not checked here.
            o.firmwareVersion = *v;
        } else if (opt == "--device-type") {
            const auto v = value();
            if (!v || v->empty()) {
                return fail("needs a character or 0xNN");
            }
            // A single character is taken as its own byte, so "2" stores the code of the character
            // 2, not the number 2. Longer text must pass Number up to 255.
            if (v->size() == 1) {
                o.deviceType = static_cast<std::uint8_t>((*v)[0]);
            } else if (const auto n = Number(*v, 255)) {
                o.deviceType = static_cast<std::uint8_t>(*n);
            } else {
                return fail("needs a character or 0xNN");
            }
        } else if (opt == "--standard") {
            const auto v = value();
            if (!v || (*v != "N" && *v != "P")) {
                return fail("needs N or P");
            }
            // Stores the letter 'N' or 'P' itself as the byte.
            o.videoStandard = static_cast<std::uint8_t>((*v)[0]);
        } else if (opt == "--short-tail") {
            o.longLoginTail = false;
        } else if (opt == "--channel-devices" || opt == "--further-numbers") {
            const auto v = pair(255);
            if (!v) {
                return fail("needs A,B of 0..255");
            }
            // a and b refer to the pair of fields the option names, and each gets a value 0..255.
            auto& a = opt == "--channel-devices" ? o.channel1Device : o.furtherNumber1;
            auto& b = opt == "--channel-devices" ? o.channel2Device : o.furtherNumber2;
            a = static_cast<int>(v->first);
            b = static_cast<int>(v->second);
        } else if (opt == "--mac") {
            const auto v = value();
            const auto mac = v ? protocol::ParseMacText(*v) : std::nullopt;
            if (!mac) {
                return fail("needs XX:XX:XX:XX:XX:XX");
            }
            o.mac = *mac;
        } else if (opt == "--large-size" || opt == "--small-size") {
            // The parsed size goes into largeSize or smallSize through a conditional that picks
            // the field.
            const auto v = value();
            const auto size = v ? Size(*v) : std::nullopt;
            if (!size) {
                return fail("needs one of 320x240 640x240 352x240 352x288 704x240 704x288");
            }
            (opt == "--large-size" ? o.largeSize : o.smallSize) = size;
        } else if (opt == "--jpeg-quality") {
            const auto v = value();
            int h = 0, m = 0, l = 0;
            char tail = 0;
            // The %c catches trailing text as in Size: "85,60,35" gives 3, "85,60" gives 2 and
            // "85,60,35x" gives 4. The three values are not range-checked here.
            if (!v || std::sscanf(v->c_str(), "%d,%d,%d%c", &h, &m, &l, &tail) != 3) {
                return fail("needs H,M,L");
            }
            o.jpegQuality = {h, m, l};
        } else if (opt == "--fps") {
            // 0 passes and is kept; the help text gives it as sending pictures as fast as they are
            // taken.
            const auto v = number(100'000);
            if (!v) {
                return fail("needs a number");
            }
            o.framesPerSecond = static_cast<unsigned>(*v);
        } else if (opt == "--cycle") {
            const auto v = number(1000);
            if (!v) {
                return fail("needs 0..1000");
            }
            o.cycleLength = static_cast<unsigned>(*v);
        } else if (opt == "--alarm") {
            o.alarm = true;
        } else if (opt == "--alarm-detail") {
            const auto v = number(255);
            if (!v) {
                return fail("needs 0..255");
            }
            o.alarmDetail = static_cast<std::uint8_t>(*v);
        } else if (opt == "--alarm-schedule") {
            // 86,400,000 ms is 24 hours, which is the bound for each of ON and OFF.
            const auto v = pair(86'400'000);
            if (!v) {
                return fail("needs ON,OFF in ms");
            }
            o.alarmOn = std::chrono::milliseconds(v->first);
            o.alarmOff = std::chrono::milliseconds(v->second);
        } else if (opt == "--retr") {
            o.retr = true;
        } else if (opt == "--refuse" || opt == "--refuse-login" || opt == "--drop" ||
                   opt == "--stall" || opt == "--garbage") {
            // These options are not stored in Options. Each becomes a control command in
            // startCommands, built from the argument text as typed once Number accepts it.
            // "--garbage 4" gives "garbage 4", and "--drop 30" gives "drop 30 every".
            const auto v = value();
            if (!v || !Number(*v, 0xFFFFFFFF)) {
                return fail("needs a number");
            }
            const std::string name = opt.substr(2);
            cl.startCommands.push_back(name == "drop" ? "drop " + *v + " every" : name + " " + *v);
        } else if (opt == "--split" || opt == "--dribble") {
            // Here the parsed numbers are written back, separated by spaces: "--split 10,20" gives
            // "split 10 20".
            const auto v = pair(1'000'000);
            if (!v) {
                return fail("needs A,B");
            }
            cl.startCommands.push_back(opt.substr(2) + " " + std::to_string(v->first) + " " +
                                       std::to_string(v->second));
        } else if (opt == "--reboot-silence" || opt == "--request-timeout" ||
                   opt == "--session-grace" || opt == "--reply-delay") {
            // Each of the four is bounded at 24 hours. The conditional below picks the field, and
            // anything not named earlier in it is --session-grace.
            const auto v = number(86'400'000);
            if (!v) {
                return fail("needs milliseconds");
            }
            const std::chrono::milliseconds ms(*v);
            (opt == "--reboot-silence"    ? o.rebootSilence
             : opt == "--request-timeout" ? o.requestTimeout
             : opt == "--reply-delay"     ? o.replyDelay
                                          : o.sessionGrace) = ms;
        } else if (opt == "--reboot-after-firmware") {
            o.rebootAfterFirmware = true;
        } else if (opt == "--no-console") {
            cl.console = false;
        } else if (opt == "--verbose") {
            o.verbose = true;
        } else {
            return fail("unknown option (see --help)");
        }
    }

    // Checked only after all arguments are read, so --user may come anywhere.
    if (!haveUser) {
        cl.error = "--user is required (see --help)";
        return cl;
    }
    // An empty FILE argument also leads here and gives a random password. That password goes both
    // into the account and into generatedPassword, for the caller to show.
    if (passwordFile.empty()) {
        account.password = cl.generatedPassword = RandomPassword();
    } else {
        std::ifstream in(passwordFile);
        // An empty file fails getline and gives the cannot-read error. A file whose first line is
        // empty reads fine and fails the length check below.
        if (!in || !std::getline(in, account.password)) {
            cl.error = "--password-file: cannot read " + passwordFile;
            return cl;
        }
        // A first line ending in a carriage return and line feed leaves the carriage return in the
        // string; it is dropped before the length check.
        if (!account.password.empty() && account.password.back() == '\r') {
            account.password.pop_back();
        }
        if (account.password.empty() || account.password.size() > 15) {
            cl.error = "--password-file: the password has 1..15 characters";
            return cl;
        }
    }
    // The account list is replaced by this one account.
    o.accounts = {account};
    return cl;
}

}  // namespace travik::sim
