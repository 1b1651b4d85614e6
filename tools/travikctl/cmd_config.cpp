// config dump | set | backup | restore | fields: the recorder's configuration
// block through the viewer's read, section write and apply sequence.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "commands.h"
#include "config_backup.h"
#include "config_field_table.h"
#include "core/messages.h"
#include "engine_session.h"
#include "exit_status.h"
#include "password.h"
#include "protocol/config_transfer.h"
#include "resources/string_ids.h"

namespace travik::ctl {
namespace {

using protocol::ConfigBlock;

// Printed as the text of a field marked secret in `config dump`; its JSON value stays empty, so
// the secret reaches neither output.
constexpr char kHidden[] = "(hidden)";

// One checked `config set` word: the table field to write and the value text, which has already
// passed that field's setter on a scratch block.
struct Assignment {
    const ConfigField* field;
    std::string value;
};

// Turns each byte into two lowercase hex digits, so {0x0a, 0xff} gives "0aff"; the four-byte
// buffer holds the two digits and the terminator. Empty input gives an empty string.
std::string Hex(ConstBytes bytes) {
    std::string text;
    char pair[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// Joins section numbers for the text output, so {3, 7} gives "3, 7"; an empty list reads "none"
// rather than a blank.
std::string SectionList(const std::vector<int>& sections) {
    std::string text;
    for (const int s : sections) {
        text += (text.empty() ? "" : ", ") + std::to_string(s);
    }
    return text.empty() ? "none" : text;
}

// Writes `bytes` into a file only its owner can read: a backup holds every
// password of the recorder, scrambled but not encrypted. An existing file
// loses its other readers before it is emptied and written.
bool WritePrivateFile(const std::string& path, ConstBytes bytes) {
    // The 0600 mode given to open applies only when the file is created; an existing file keeps
    // its old mode until the fchmod below.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, 0) == 0;
    // Loops because write may take only part of the buffer: an interrupted call is retried at the
    // same offset, and a zero or negative return ends the loop as a failure.
    for (std::size_t at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        at += ok ? static_cast<std::size_t>(n) : 0;
    }
    // The descriptor is closed on every path after a successful open, and a failed close also
    // counts as a failed write.
    return ::close(fd) == 0 && ok;
}

// Compares only the byte span of one section. SectionOf's result is dereferenced unchecked, so
// `section` must be one it knows, and both images must reach offset plus length.
bool SectionDiffers(const ConfigImage& a, const ConfigImage& b, int section) {
    const auto span = *protocol::SectionOf(section);
    const auto first = static_cast<std::ptrdiff_t>(span.offset);
    const auto last = first + static_cast<std::ptrdiff_t>(span.length);
    return !std::equal(a.begin() + first, a.begin() + last, b.begin() + first);
}

// What the configuration sheet's apply would send for these changes.
// Copies: the block views need writable bytes.
protocol::ApplyPlan PlanChanges(ConfigImage before, ConfigImage after) {
    protocol::ApplyPlan plan;
    // Sections 2 and 4 are only noted in the loop, so a change to either one sends both of them
    // below.
    bool addresses = false;
    // Sections missing from kApplySectionOrder are never planned, whatever their bytes.
    for (const int section : protocol::kApplySectionOrder) {
        if (SectionDiffers(before, after, section)) {
            if (section == 2 || section == 4) {
                addresses = true;
            } else {
                plan.sections.push_back(section);
            }
        }
    }
    // The network page sends its addresses as sections 2 and 4 together.
    if (addresses) {
        plan.sections.push_back(2);
        plan.sections.push_back(4);
        plan.reboot = true;
        // newAddress is filled only when the IP itself changed, so a mask-only change still
        // reboots but announces no new address.
        const auto ip = ConfigBlock(after).Network().Ip();
        if (ip != ConfigBlock(before).Network().Ip()) {
            plan.newAddress = protocol::DottedText(ip);
        }
    }
    // A change in section 7 also reboots and carries the web port read from the edited image.
    if (std::find(plan.sections.begin(), plan.sections.end(), 7) != plan.sections.end()) {
        plan.reboot = true;
        plan.newPort = ConfigBlock(after).Network().WebPort();
    }
    // Sections 2 and 4 were appended after the loop, so the list is rebuilt in kApplySectionOrder
    // order: if that order lists 2, 4, 7, the collected [7, 2, 4] becomes [2, 4, 7].
    std::vector<int> ordered;
    for (const int section : protocol::kApplySectionOrder) {
        if (std::find(plan.sections.begin(), plan.sections.end(), section) != plan.sections.end()) {
            ordered.push_back(section);
        }
    }
    plan.sections = ordered;
    return plan;
}

// Logs in and reads the block into the record. kExitOk or the failure's status.
int LoginAndReadBlock(Context& context, EngineSession& session) {
    if (const int status = ConnectAndLogin(session, context.common, context.io)) {
        return status;
    }
    // Callers read the block from session.kernel().ab_SystemConfig once this succeeds.
    if (!protocol::ReadSystemConfig()) {
        ShowMessage(msg::kGetConfigError);
        return session.Fail(kExitProtocol, "");
    }
    return kExitOk;
}

// Sends the plan through the apply sequence and prints what went out.
int ApplyAndReport(Context& context, EngineSession& session, const protocol::ApplyPlan& plan,
                   std::vector<Field> fields) {
    // An empty plan sends nothing and still reports success with "none", as for a `config set`
    // whose values equal the recorder's current ones.
    if (!plan.sections.empty()) {
        const auto result = protocol::ApplySystemConfig(plan);
        if (result != protocol::ApplyResult::Applied) {
            return session.Fail(kExitProtocol, "the configuration was not applied");
        }
    }
    Json sections = Json::MakeArray();
    for (const int s : plan.sections) {
        sections.Push(s);
    }
    // The fields come by value so these two can be appended; they always print after the caller's
    // own.
    fields.push_back({"Sections sent", "sectionsSent", sections, SectionList(plan.sections)});
    fields.push_back({"Reboot", "reboot", plan.reboot, plan.reboot ? "yes" : "no"});
    context.out.PrintFields(fields);
    return kExitOk;
}

int Dump(Context& context) {
    EngineSession session(context.out);
    if (const int status = LoginAndReadBlock(context, session)) {
        return status;
    }
    const ConfigBlock block(session.kernel().ab_SystemConfig);
    std::vector<Field> fields;
    // Secret fields are listed by name only, with "(hidden)" as text, so a dump never carries a
    // password.
    for (const auto& f : ConfigFields()) {
        if (f.secret) {
            fields.push_back({f.name, f.name, Json(), kHidden});
        } else {
            fields.push_back({f.name, f.name, f.get(block)});
        }
    }
    // Each section in kRawSections is printed whole as the hex of its byte span, under a name such
    // as "section.12".
    for (const int section : kRawSections) {
        const auto span = *protocol::SectionOf(section);
        const std::string name = "section." + std::to_string(section);
        fields.push_back(
            {name, name, Hex(ConstBytes(block.Raw()).subspan(span.offset, span.length))});
    }
    context.out.PrintFields(fields);
    return kExitOk;
}

// Builds the table from the field table alone; no login and no read of the recorder take place.
int ListFields(Context& context) {
    std::vector<Json::Object> rows;
    for (const auto& f : ConfigFields()) {
        rows.push_back({{"field", f.name}, {"section", f.section}, {"values", f.values}});
    }
    context.out.PrintTable({{"Field", "field"}, {"Section", "section"}, {"Values", "values"}}, rows,
                           "fields");
    return kExitOk;
}

// Where one FIELD... word of `config set` takes its value from.
enum class ValueSource { Argument, File, Environment, Prompt };

// One `config set` word after splitting; `source` tells how `text` is to be read.
struct SetWord {
    std::string name;
    ValueSource source = ValueSource::Argument;
    std::string text;  // the value, the file or the variable
};

// FIELD=VALUE, FIELD@file=PATH, FIELD@env=VAR, or FIELD alone (asked for).
SetWord SplitSetWord(const std::string& word) {
    // Only the first '=' splits, so "a=b=c" gives field "a" the value "b=c"; a word with no '=' is
    // always a prompt request.
    const auto eq = word.find('=');
    if (eq == std::string::npos) {
        return {word, ValueSource::Prompt, ""};
    }
    std::string name = word.substr(0, eq);
    std::string text = word.substr(eq + 1);
    // The suffix is sought before the '=' and must leave a name of at least one character:
    // "pw@file=/tmp/x" reads "pw" from /tmp/x, while "@file=x" stays a plain argument for a field
    // named "@file".
    for (const auto& [suffix, source] :
         {std::pair{std::string("@file"), ValueSource::File},
          std::pair{std::string("@env"), ValueSource::Environment}}) {
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return {name.substr(0, name.size() - suffix.size()), source, text};
        }
    }
    return {name, ValueSource::Argument, text};
}

// The value of a FIELD... word; nothing and `error` set when it can't be had.
std::optional<std::string> ValueOf(const SetWord& word, const ConfigField& field, Io& io,
                                   std::string& error) {
    switch (word.source) {
        case ValueSource::Argument:
            if (field.secret) {
                // Arguments are readable by every local user.
                error = "field '" + word.name +
                        "' is secret and takes no value in the arguments: " + "give " + word.name +
                        "@file=FILE, " + word.name + "@env=VAR, or " + word.name +
                        " alone to be asked for it";
                return std::nullopt;
            }
            return word.text;
        case ValueSource::File:
            if (auto value = ReadFirstLine(word.text)) {
                return value;
            }
            error = "can't read a value for " + word.name + " from '" + word.text + "'";
            return std::nullopt;
        case ValueSource::Environment:
            // getenv gives null for an unset variable; a set but empty variable yields an empty
            // value, which the field's setter then judges.
            if (const char* value = std::getenv(word.text.c_str())) {
                return std::string(value);
            }
            error = "environment variable " + word.text + " is not set";
            return std::nullopt;
        case ValueSource::Prompt:
            // A bare name is asked for only with a secret field; for any other field it is
            // reported as a malformed word.
            if (!field.secret) {
                error = "'" + word.name + "' is not FIELD=VALUE";
                return std::nullopt;
            }
            if (auto value = ReadSecretLine(io, "New " + word.name + ": ")) {
                return value;
            }
            error = "no value given for " + word.name;
            return std::nullopt;
    }
    // Reached only if `source` holds a value outside the four listed.
    return std::nullopt;
}

int Set(Context& context) {
    const auto& words = context.args.words;
    // Words 0 and 1 are the command and subcommand, so the field words start at index 2.
    if (words.size() < 3) {
        return UsageError(context, "config set needs at least one FIELD=VALUE");
    }
    std::vector<Assignment> assignments;
    for (std::size_t i = 2; i < words.size(); ++i) {
        const SetWord word = SplitSetWord(words[i]);
        const ConfigField* field = FindConfigField(word.name);
        // An unknown word without '=' is reported as malformed rather than as an unknown field.
        if (field == nullptr) {
            if (word.source == ValueSource::Prompt) {
                return UsageError(context, "'" + words[i] + "' is not FIELD=VALUE");
            }
            return UsageError(context,
                              "unknown field '" + word.name + "' (see 'travikctl config fields')");
        }
        // A field without a setter is read only; the setter serves both as validator here and as
        // writer below.
        if (!field->set) {
            return UsageError(context, "field '" + word.name + "' is read only");
        }
        std::string error;
        const auto value = ValueOf(word, *field, context.io, error);
        if (!value) {
            return UsageError(context, error);
        }
        // Every value is checked before anything goes to the recorder.
        ConfigImage scratch{};
        // The trial write goes into a zeroed image with an empty firmware text, and a returned
        // text is the refusal reason; the real write below passes the recorder's firmware version.
        if (const auto refused = field->set(ConfigBlock(scratch), {*value, ""})) {
            return UsageError(context, "bad value for " + word.name + ": " + *refused);
        }
        assignments.push_back({field, *value});
    }

    EngineSession session(context.out);
    if (const int status = LoginAndReadBlock(context, session)) {
        return status;
    }
    AppKernelObject& k = session.kernel();
    const ConfigImage before = k.ab_SystemConfig;
    ConfigImage after = before;
    const std::string firmware = k.s_FirmwareVersion.Get();
    Json changed = Json::MakeArray();
    std::string changedText;
    // Assignments apply in command-line order, so a field given twice ends with its last value and
    // is listed twice under Fields.
    for (const auto& a : assignments) {
        a.field->set(ConfigBlock(after), {a.value, firmware});
        changed.Push(a.field->name);
        changedText += (changedText.empty() ? "" : ", ") + a.field->name;
    }
    // Compares the read image with the edited one, so only sections whose bytes changed are
    // planned.
    const auto plan = PlanChanges(before, after);
    // The edited image goes back into the kernel's block before the apply, which is given only the
    // plan.
    k.ab_SystemConfig = after;
    return ApplyAndReport(context, session, plan, {{"Fields", "fields", changed, changedText}});
}

int Backup(Context& context) {
    const auto& words = context.args.words;
    if (words.size() != 3) {
        return UsageError(context, "config backup needs exactly one FILE");
    }
    EngineSession session(context.out);
    if (const int status = LoginAndReadBlock(context, session)) {
        return status;
    }
    // The whole block as read is encoded; WritePrivateFile then leaves the file readable by its
    // owner only.
    const auto file = EncodeBackup(session.kernel().ab_SystemConfig);
    if (!WritePrivateFile(words[2], file)) {
        return session.Fail(kExitLocalFile, "can't write '" + words[2] + "'");
    }
    context.out.PrintFields({{"File", "file", words[2]},
                             {"Bytes", "bytes", file.size()},
                             {"Sections", "sections", protocol::kSectionsInBlockOrder.size()}});
    return kExitOk;
}

int Restore(Context& context) {
    const auto& words = context.args.words;
    if (words.size() != 3) {
        return UsageError(context, "config restore needs exactly one FILE");
    }
    // The file is read and decoded before any login, so a bad or oversized file never contacts the
    // recorder.
    std::ifstream in(words[2], std::ios::binary);
    if (!in) {
        context.out.Error("can't read '" + words[2] + "'");
        return kExitLocalFile;
    }
    // One byte more than a backup is enough to refuse anything bigger.
    std::vector<std::uint8_t> bytes(kBackupFileSize + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // gcount is how many bytes really arrived, so a short file shrinks the vector and an oversized
    // one keeps kBackupFileSize + 1 bytes.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::string error;
    const auto backup = DecodeBackup(bytes, error);
    if (!backup) {
        context.out.Error(words[2] + ": " + error);
        return kExitLocalFile;
    }

    EngineSession session(context.out);
    if (const int status = LoginAndReadBlock(context, session)) {
        return status;
    }
    AppKernelObject& k = session.kernel();
    const ConfigImage before = k.ab_SystemConfig;
    ConfigImage device = before;
    ConfigImage saved = *backup;
    // Each section's word must match between recorder and backup before anything changes; the
    // first mismatch ends the restore and shows both words in hex.
    for (const int section : protocol::kSectionsInBlockOrder) {
        const std::uint16_t ours = ConfigBlock(device).SectionWord(section);
        const std::uint16_t theirs = ConfigBlock(saved).SectionWord(section);
        if (ours != theirs) {
            // snprintf truncates a longer text to the 120-byte buffer instead of overrunning it.
            char text[120];
            std::snprintf(text, sizeof text,
                          "section %d: the backup's section word 0x%04X is not the recorder's "
                          "0x%04X; nothing was sent",
                          section, theirs, ours);
            context.out.Error(words[2] + ": " + text);
            return kExitLocalFile;
        }
    }
    // Only sections in kApplySectionOrder are copied from the backup; every other byte stays as
    // the recorder has it.
    ConfigImage after = before;
    for (const int section : protocol::kApplySectionOrder) {
        const auto span = *protocol::SectionOf(section);
        std::copy_n(saved.begin() + static_cast<std::ptrdiff_t>(span.offset), span.length,
                    after.begin() + static_cast<std::ptrdiff_t>(span.offset));
    }
    // Sections that differ in the backup but are never applied are reported, so the user sees what
    // the restore left as it was.
    std::vector<int> untouched;
    for (const int section : protocol::kSectionsInBlockOrder) {
        if (SectionDiffers(before, saved, section) &&
            std::find(protocol::kApplySectionOrder.begin(), protocol::kApplySectionOrder.end(),
                      section) == protocol::kApplySectionOrder.end()) {
            untouched.push_back(section);
        }
    }
    // Only the copied sections whose bytes differ are sent, with the same 2-and-4 pairing and
    // reboot rules as `config set`.
    const auto plan = PlanChanges(before, after);
    k.ab_SystemConfig = after;
    Json kept = Json::MakeArray();
    for (const int s : untouched) {
        kept.Push(s);
    }
    return ApplyAndReport(context, session, plan,
                          {{"File", "file", words[2]},
                           {"Read-only sections that differ", "readOnlySectionsDiffering", kept,
                            SectionList(untouched)}});
}

}  // namespace

// words[1] chooses the subcommand; dump and fields check their argument count here, while set,
// backup and restore check their own.
int RunConfigCommand(Context& context) {
    const auto& words = context.args.words;
    if (words.size() < 2) {
        return UsageError(context, "config needs dump, set, backup, restore or fields");
    }
    const std::string& sub = words[1];
    if (sub == "dump" || sub == "fields") {
        if (words.size() != 2) {
            return UsageError(context, "config " + sub + " takes no arguments");
        }
        return sub == "dump" ? Dump(context) : ListFields(context);
    }
    if (sub == "set") {
        return Set(context);
    }
    if (sub == "backup") {
        return Backup(context);
    }
    if (sub == "restore") {
        return Restore(context);
    }
    return UsageError(context, "unknown config command '" + sub + "'");
}

}  // namespace travik::ctl
