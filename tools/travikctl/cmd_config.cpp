// config dump | set | backup | restore | fields: the recorder's configuration
// block through the viewer's read, section write and apply sequence.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "commands.h"
#include "config_backup.h"
#include "config_field_table.h"
#include "core/messages.h"
#include "engine_session.h"
#include "exit_status.h"
#include "protocol/config_transfer.h"
#include "resources/string_ids.h"

namespace travik::ctl {
namespace {

using protocol::ConfigBlock;

constexpr char kHidden[] = "(hidden)";

struct Assignment {
    const ConfigField* field;
    std::string value;
};

std::string Hex(ConstBytes bytes) {
    std::string text;
    char pair[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string SectionList(const std::vector<int>& sections) {
    std::string text;
    for (const int s : sections) {
        text += (text.empty() ? "" : ", ") + std::to_string(s);
    }
    return text.empty() ? "none" : text;
}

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
    bool addresses = false;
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
        const auto ip = ConfigBlock(after).Network().Ip();
        if (ip != ConfigBlock(before).Network().Ip()) {
            plan.newAddress = protocol::DottedText(ip);
        }
    }
    if (std::find(plan.sections.begin(), plan.sections.end(), 7) != plan.sections.end()) {
        plan.reboot = true;
        plan.newPort = ConfigBlock(after).Network().WebPort();
    }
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
    if (!protocol::ReadSystemConfig()) {
        ShowMessage(msg::kGetConfigError);
        return session.Fail(kExitProtocol, "");
    }
    return kExitOk;
}

// Sends the plan through the apply sequence and prints what went out.
int ApplyAndReport(Context& context, EngineSession& session, const protocol::ApplyPlan& plan,
                   std::vector<Field> fields) {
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
    for (const auto& f : ConfigFields()) {
        if (f.secret) {
            fields.push_back({f.name, f.name, Json(), kHidden});
        } else {
            fields.push_back({f.name, f.name, f.get(block)});
        }
    }
    for (const int section : kRawSections) {
        const auto span = *protocol::SectionOf(section);
        const std::string name = "section." + std::to_string(section);
        fields.push_back(
            {name, name, Hex(ConstBytes(block.Raw()).subspan(span.offset, span.length))});
    }
    context.out.PrintFields(fields);
    return kExitOk;
}

int ListFields(Context& context) {
    std::vector<Json::Object> rows;
    for (const auto& f : ConfigFields()) {
        rows.push_back({{"field", f.name}, {"section", f.section}, {"values", f.values}});
    }
    context.out.PrintTable({{"Field", "field"}, {"Section", "section"}, {"Values", "values"}}, rows,
                           "fields");
    return kExitOk;
}

int Set(Context& context) {
    const auto& words = context.args.words;
    if (words.size() < 3) {
        return UsageError(context, "config set needs at least one FIELD=VALUE");
    }
    std::vector<Assignment> assignments;
    for (std::size_t i = 2; i < words.size(); ++i) {
        const auto eq = words[i].find('=');
        if (eq == std::string::npos) {
            return UsageError(context, "'" + words[i] + "' is not FIELD=VALUE");
        }
        const std::string name = words[i].substr(0, eq);
        const ConfigField* field = FindConfigField(name);
        if (field == nullptr) {
            return UsageError(context,
                              "unknown field '" + name + "' (see 'travikctl config fields')");
        }
        if (!field->set) {
            return UsageError(context, "field '" + name + "' is read only");
        }
        // Every value is checked before anything goes to the recorder.
        ConfigImage scratch{};
        if (const auto error = field->set(ConfigBlock(scratch), {words[i].substr(eq + 1), ""})) {
            return UsageError(context, "bad value for " + name + ": " + *error);
        }
        assignments.push_back({field, words[i].substr(eq + 1)});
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
    for (const auto& a : assignments) {
        a.field->set(ConfigBlock(after), {a.value, firmware});
        changed.Push(a.field->name);
        changedText += (changedText.empty() ? "" : ", ") + a.field->name;
    }
    const auto plan = PlanChanges(before, after);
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
    const auto file = EncodeBackup(session.kernel().ab_SystemConfig);
    std::ofstream out(words[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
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
    std::ifstream in(words[2], std::ios::binary);
    if (!in) {
        context.out.Error("can't read '" + words[2] + "'");
        return kExitLocalFile;
    }
    // One byte more than a backup is enough to refuse anything bigger.
    std::vector<std::uint8_t> bytes(kBackupFileSize + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
    for (const int section : protocol::kSectionsInBlockOrder) {
        const std::uint16_t ours = ConfigBlock(device).SectionWord(section);
        const std::uint16_t theirs = ConfigBlock(saved).SectionWord(section);
        if (ours != theirs) {
            char text[120];
            std::snprintf(text, sizeof text,
                          "section %d: the backup's section word 0x%04X is not the recorder's "
                          "0x%04X; nothing was sent",
                          section, theirs, ours);
            context.out.Error(words[2] + ": " + text);
            return kExitLocalFile;
        }
    }
    ConfigImage after = before;
    for (const int section : protocol::kApplySectionOrder) {
        const auto span = *protocol::SectionOf(section);
        std::copy_n(saved.begin() + static_cast<std::ptrdiff_t>(span.offset), span.length,
                    after.begin() + static_cast<std::ptrdiff_t>(span.offset));
    }
    std::vector<int> untouched;
    for (const int section : protocol::kSectionsInBlockOrder) {
        if (SectionDiffers(before, saved, section) &&
            std::find(protocol::kApplySectionOrder.begin(), protocol::kApplySectionOrder.end(),
                      section) == protocol::kApplySectionOrder.end()) {
            untouched.push_back(section);
        }
    }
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
