/*
 * Turns one line of control text into a change on the running Recorder and a reply for the person
 * who typed it. The line is split into whitespace-separated words, and the first word with the
 * exact word count picks a branch. Each branch checks its arguments before it touches the
 * recorder. A known command with missing, extra or out-of-range arguments falls through to the
 * final "unknown or malformed" answer, just as an unknown word does. Every reply except the one
 * for an empty line ends with a line break, and only "quit" sets the quit flag.
 */
#include "control_commands.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

#include "key_string.h"
#include "parse_number.h"

namespace travik::sim {

namespace {

// Splits on any run of whitespace, so leading, trailing and repeated spaces or tabs make no empty
// words.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// Accepts only the exact lowercase words; anything else yields nullopt, and the caller treats that
// as malformed.
std::optional<bool> OnOff(const std::string& text) {
    if (text == "on") {
        return true;
    }
    if (text == "off") {
        return false;
    }
    return std::nullopt;
}

// Done and Bad append the line break that ControlResult promises and never set quit.
ControlResult Done(std::string text) {
    return {true, false, std::move(text) + "\n"};
}
ControlResult Bad(std::string text) {
    return {false, false, std::move(text) + "\n"};
}

}  // namespace

// Kept in step by hand with the branches of ExecuteControlCommand; a command added there needs a
// line here.
std::string ControlCommandHelp() {
    return "  help                         this list\n"
           "  status                       state, users, faults, keys, firmware\n"
           "  keys                         every key string received\n"
           "  alarm on|off                 alarm flags in every frame (ends a schedule)\n"
           "  alarm-detail N               alarm detail byte 0..255\n"
           "  alarm-schedule ON OFF        alarm for ON ms, quiet for OFF ms, repeating\n"
           "                               (0 0: no schedule)\n"
           "  retr on|off                  R.E.T.R. bit in every frame\n"
           "  fps N                        frame rate; 0: as fast as the client takes\n"
           "  size WxH|auto                one picture size for every stream\n"
           "  refuse N [STATUS]            refuse the next N commands (default 0xFFFF)\n"
           "  refuse-login N [STATUS]      refuse the next N logins (default 0xFFFC)\n"
           "  drop N [every]               end a stream after N more frames\n"
           "                               (every: each stream, until cleared)\n"
           "  stall MS|on|off              streams send nothing for MS ms or until off\n"
           "  garbage N                    N junk bytes before every record (0: off)\n"
           "  split MIN [MAX]              write records in pieces of MIN..MAX bytes (0: off)\n"
           "  dribble BYTES MS             write BYTES at a time, MS ms apart (0: off)\n"
           "  clear                        clear every fault\n"
           "  reboot                       reboot now (silent, then serve on section 7's port)\n"
           "  config OFFSET WIDTH VALUE    store VALUE in WIDTH (1|2|4) bytes at OFFSET of the\n"
           "                               configuration block, lists or not\n"
           "  quit                         stop the recorder and exit\n";
}

ControlResult ExecuteControlCommand(Recorder& r, std::string_view line) {
    const std::vector<std::string> w = Words(line);
    // A blank or all-whitespace line is a successful no-op with an empty answer.
    if (w.empty()) {
        return {true, false, ""};
    }
    const std::string& cmd = w[0];
    const std::size_t n = w.size();
    // Yields nullopt when word i is absent; otherwise it gives whatever Number makes of the word
    // under the upper bound max. Branch conditions call it to validate, and the bodies call it
    // again to read the value.
    auto arg = [&](std::size_t i, unsigned long max) {
        return i < n ? Number(w[i], max) : std::nullopt;
    };
    using std::chrono::milliseconds;

    if (cmd == "help" && n == 1) {
        return {true, false, ControlCommandHelp()};
    }
    if (cmd == "status" && n == 1) {
        return {true, false, r.StatusReport()};
    }
    if (cmd == "quit" && n == 1) {
        return {true, true, "stopping\n"};
    }
    if (cmd == "keys" && n == 1) {
        std::string text;
        for (const KeyPress& k : r.keys()) {
            text += KeyText(KeyString{k.bytes, k.repeat, k.interval}) + "\n";
        }
        return {true, false, text.empty() ? "no keys yet\n" : text};
    }
    // OnOff is tested in the condition, so the dereference in the body always has a value.
    if (cmd == "alarm" && n == 2 && OnOff(w[1])) {
        r.SetAlarm(*OnOff(w[1]));
        return Done("alarm " + w[1]);
    }
    if (cmd == "alarm-detail" && n == 2 && arg(1, 255)) {
        r.SetAlarmDetail(static_cast<std::uint8_t>(*arg(1, 255)));
        return Done("alarm detail " + w[1]);
    }
    // Both times are bounded to one day in milliseconds; "0 0" (or either value 0) leaves Controls
    // using the plain alarm flag.
    if (cmd == "alarm-schedule" && n == 3 && arg(1, 86'400'000) && arg(2, 86'400'000)) {
        r.SetAlarmSchedule(milliseconds(*arg(1, 86'400'000)), milliseconds(*arg(2, 86'400'000)));
        return Done("alarm schedule " + w[1] + " ms on, " + w[2] + " ms off");
    }
    if (cmd == "retr" && n == 2 && OnOff(w[1])) {
        r.SetRetr(*OnOff(w[1]));
        return Done("R.E.T.R. " + w[1]);
    }
    if (cmd == "fps" && n == 2 && arg(1, 100'000)) {
        r.SetFrameRate(static_cast<unsigned>(*arg(1, 100'000)));
        return Done("frame rate " + w[1]);
    }
    if (cmd == "size" && n == 2) {
        if (w[1] == "auto") {
            r.ForcePictureSize(std::nullopt);
            return Done("picture size by each client's resolution");
        }
        unsigned width = 0;
        unsigned height = 0;
        // The trailing %c catches junk after the height: "640x240" makes sscanf return 2 and is
        // accepted, while "640x240p" returns 3 and is rejected.
        char tail = 0;
        if (std::sscanf(w[1].c_str(), "%ux%u%c", &width, &height, &tail) == 2 && width <= 0xFFFF &&
            height <= 0xFFFF) {
            const PictureSize size{static_cast<std::uint16_t>(width),
                                   static_cast<std::uint16_t>(height)};
            // Only sizes that IsKnownPictureSize accepts are forced; any other well-formed pair
            // still gets the list of valid sizes.
            if (IsKnownPictureSize(size)) {
                r.ForcePictureSize(size);
                return Done("picture size " + w[1]);
            }
        }
        return Bad("sizes: 320x240 640x240 352x240 352x288 704x240 704x288 auto");
    }
    // With no STATUS word the refusal status is kStatusRefused. The count replaces any earlier one
    // and does not add to it.
    if (cmd == "refuse" && (n == 2 || n == 3) && arg(1, 1'000'000) && (n == 2 || arg(2, 0xFFFF))) {
        r.RefuseCommands(static_cast<unsigned>(*arg(1, 1'000'000)),
                         n == 3 ? static_cast<std::uint16_t>(*arg(2, 0xFFFF)) : kStatusRefused);
        return Done("refusing the next " + w[1] + " commands");
    }
    if (cmd == "refuse-login" && (n == 2 || n == 3) && arg(1, 1'000'000) &&
        (n == 2 || arg(2, 0xFFFF))) {
        r.RefuseLogins(static_cast<unsigned>(*arg(1, 1'000'000)),
                       n == 3 ? static_cast<std::uint16_t>(*arg(2, 0xFFFF)) : kStatusLoginFailed);
        return Done("refusing the next " + w[1] + " logins");
    }
    // A third word is allowed only if it is "every"; n == 3 therefore means the drop applies to
    // each stream rather than the first one to claim it.
    if (cmd == "drop" && (n == 2 || (n == 3 && w[2] == "every")) && arg(1, 0xFFFFFFFF)) {
        r.DropStreamsAfter(static_cast<std::uint32_t>(*arg(1, 0xFFFFFFFF)), n == 3);
        return Done("dropping streams after " + w[1] + " frames");
    }
    if (cmd == "stall" && n == 2) {
        if (w[1] == "off") {
            r.ResumeStreams();
            return Done("streams resumed");
        }
        if (w[1] == "on") {
            r.StallStreams(milliseconds(0));
            return Done("streams stalled until 'stall off'");
        }
        // "stall 0" fails this test and falls through to the malformed answer, because a zero
        // duration would mean "forever" in StallStreams.
        if (arg(1, 86'400'000) && *arg(1, 86'400'000) > 0) {
            r.StallStreams(milliseconds(*arg(1, 86'400'000)));
            return Done("streams stalled for " + w[1] + " ms");
        }
    }
    if (cmd == "garbage" && n == 2 && arg(1, 1'000'000)) {
        r.SetGarbage(*arg(1, 1'000'000));
        return Done("garbage " + w[1] + " bytes");
    }
    if (cmd == "split" && (n == 2 || n == 3) && arg(1, 1'000'000) &&
        (n == 2 || arg(2, 1'000'000))) {
        const std::size_t lo = *arg(1, 1'000'000);
        // With one argument the split is fixed at MIN..MIN; a MAX below MIN is raised to MIN by
        // SetWriteSplit. A MIN of 0 turns splitting off.
        r.SetWriteSplit({lo, n == 3 ? *arg(2, 1'000'000) : lo});
        return Done(lo == 0 ? "records leave whole" : "records split");
    }
    if (cmd == "dribble" && n == 3 && arg(1, 1'000'000) && arg(2, 60'000)) {
        r.SetDribble({*arg(1, 1'000'000), milliseconds(*arg(2, 60'000))});
        // Zero bytes per write turns dribbling off whatever the interval; the interval is bounded
        // to one minute.
        return Done(*arg(1, 1'000'000) == 0 ? "dribble off" : "dribbling");
    }
    if (cmd == "clear" && n == 1) {
        r.ClearFaults();
        return Done("faults cleared");
    }
    // The offset bound here only limits parsing; StoreConfigValue also checks the width, the fit
    // of offset plus width, the value's range and overlap with section words.
    if (cmd == "config" && n == 4 && arg(1, kConfigBlockBytes) && arg(2, 4) && arg(3, 0xFFFFFFFF)) {
        if (r.StoreConfigValue(*arg(1, kConfigBlockBytes), *arg(2, 4),
                               static_cast<std::uint32_t>(*arg(3, 0xFFFFFFFF)))) {
            return Done("configuration byte " + w[1] + " holds " + w[3]);
        }
        return Bad("width 1, 2 or 4, inside the block, not over a section word, value fits");
    }
    if (cmd == "reboot" && n == 1) {
        r.Reboot();
        return Done("rebooting");
    }
    return Bad("unknown or malformed command; try help");
}

}  // namespace travik::sim
