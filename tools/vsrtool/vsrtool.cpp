/*
 * Runs vsrtool: Run parses the arguments into Options, checks which options fit the command, and
 * dispatches to info, verify, recover, extract, export or check-export. Info, verify and recover
 * loop over their files, keeping on after a bad file and carrying the failure in the returned
 * status. Each file's result is printed either as aligned text or as one JSON object on `out`.
 * Errors are prefixed "vsrtool: " on `err`. Extract works on one record file and one folder, and
 * the two export commands are handed to export_commands.
 */
#include "vsrtool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>

#include "capture/file_descriptor.h"
#include "capture/record_index.h"
#include "capture/record_names.h"
#include "capture/record_recover.h"
#include "capture/record_verify.h"
#include "export_commands.h"
#include "json.h"
#include "protocol/address_text.h"
#include "time_range.h"

namespace travik::vsrtool {
namespace {

using capture::RecordIndex;
using ctl::Json;

// The pause length that info reports as a gap unless --gap gives another value.
constexpr std::uint32_t kDefaultGapMs = 2000;

// Printed in full by --help, and after the problem line of every usage error.
const char* kUsage =
    "usage: vsrtool COMMAND [OPTIONS] FILE...\n"
    "Record files (.vsr) of Travik: inspect, check, repair, take pictures out, export.\n"
    "\n"
    "commands:\n"
    "  info FILE [--gap MS]      header, pictures, time span, picture settings, pauses longer\n"
    "                            than MS (2000) between pictures, damage\n"
    "  verify FILE...            every frame record and its mirror, every picture's JPEG\n"
    "                            markers, frame numbers and times; lists every problem\n"
    "  recover FILE [--dry-run]  cut an unfinished picture off the end and rewrite the header\n"
    "                            from the pictures present (a killed recording); never cuts a\n"
    "                            complete picture, leaves a file being recorded alone\n"
    "  extract FILE DIR [--from T] [--to T]\n"
    "                            write the pictures as DIR/NAME-NNNNNN.jpg; T is HH:MM[:SS] or\n"
    "                            YYYY-MM-DD HH:MM[:SS] (local time, both ends included)\n"
    "  export FILE... -o NAME.mkv|NAME.mp4 [--from T] [--to T] [--replace] [--encoder E]\n"
    "                            one video file of the files' pictures in recorded order, each\n"
    "                            at its recorded time, the date and time as subtitles; .mkv keeps\n"
    "                            the JPEG pictures as recorded, .mp4 is H.264 (encoder E); beside\n"
    "                            it NAME.mkv.manifest.json with every file's SHA-256\n"
    "  check-export FILE [--sources DIR]\n"
    "                            FILE is an export or its manifest: hashes the export and its\n"
    "                            record files (beside the manifest, or in DIR) again and says\n"
    "                            whether they are what the manifest says\n"
    "\n"
    "options:\n"
    "  --json                    one JSON object per file on standard output\n"
    "  --help                    this text\n"
    "\n"
    "exit status:\n"
    "  0  done (verify: every file is sound; check-export: every file matches)\n"
    "  1  verify found problems; check-export: a file differs from its manifest\n"
    "  2  bad arguments, or nothing to export\n"
    "  3  a file can't be read, is missing or is not a record file\n"
    "  4  recover, extract or export could not write\n"
    "  5  export: no H.264 encoder on this system (export to .mkv instead)\n";

// Filled in by Run. The first argument that is not an option becomes `command`, and every later
// one goes into `files`; for extract, the second entry is the output folder.
struct Options {
    std::string command;
    std::vector<std::string> files;
    bool json = false;
    bool dryRun = false;
    bool replace = false;
    std::string output;
    std::string sources;
    std::string encoder;
    std::uint32_t gapMs = kDefaultGapMs;
    std::optional<TimeBound> from, to;
};

// Returns kExitUsage, so callers can end with `return Usage(...)`.
int Usage(std::ostream& err, const std::string& problem) {
    err << "vsrtool: " << problem << "\n" << kUsage;
    return kExitUsage;
}

// Accepts 1 to 9 decimal digits only. The largest value, 999999999, fits in 32 bits, so stoul can
// neither throw nor overflow here. Empty text, signs and any other characters give nothing: "2500"
// gives 2500, while "-1" and "1e3" fail.
std::optional<std::uint32_t> Number(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::stoul(text));
}

// An unknown code prints just as "code N".
std::string ResolutionName(std::uint8_t code) {
    const auto size = capture::RecordedSizeFor(code);
    if (!size) {
        return "code " + std::to_string(code);
    }
    return std::to_string(size->width) + "x" + std::to_string(size->height) + " (code " +
           std::to_string(code) + ")";
}

// Whole seconds and three-digit milliseconds: 2500 gives "2.500 s", and 7 gives "0.007 s".
std::string Seconds(std::uint64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%03llu s", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

// Counts of one per-picture setting, "704x288 (code 6) x12, ...".
template <typename Key>
Json Tally(const RecordIndex& index, Key key, std::string& text) {
    // std::map keeps the names sorted, so the text and the JSON both list settings in string order
    // ("10" before "9"). Each frame counts once, under the name `key` gives its record.
    std::map<std::string, std::size_t> counts;
    for (const auto& frame : index.frames) {
        ++counts[key(frame.record)];
    }
    Json json = Json::MakeObject();
    for (const auto& [name, count] : counts) {
        // Adds to the caller's `text`, with a comma before every entry after the first.
        text += (text.empty() ? "" : ", ") + name + " x" + std::to_string(count);
        json.Add(name, count);
    }
    return json;
}

// Lists each byte range as {offset, length}, in the order the index holds them.
Json Ranges(const std::vector<capture::ByteRange>& list) {
    Json ranges = Json::MakeArray();
    for (const auto& r : list) {
        ranges.Push(Json::Object{{"offset", r.offset}, {"length", r.length}});
    }
    return ranges;
}

Json Damage(const RecordIndex& index) {
    return Ranges(index.damaged);
}

Json Repaired(const RecordIndex& index) {
    return Ranges(index.repaired);
}

// The lines every command prints about damage; empty when there is none.
std::string DamageText(const RecordIndex& index) {
    // Up to four lines, always in this order: stale header, cut tail, damaged ranges, rebuilt
    // records. The text is empty when the file is whole.
    std::string text;
    if (!index.HeaderAgrees()) {
        text += "header      says " + std::to_string(index.header.frameCount) +
                " pictures, last at " + std::to_string(index.header.lastSeconds) +
                " s: stale (the recording was not closed normally)\n";
    }
    if (index.cutTailBytes > 0) {
        text += "cut tail    " + std::to_string(index.cutTailBytes) +
                " bytes of an unfinished picture after picture " +
                std::to_string(index.frames.size()) + " are lost\n";
    }
    if (!index.damaged.empty()) {
        text += "damaged     " + std::to_string(index.DamagedBytes()) + " bytes in " +
                std::to_string(index.damaged.size()) + " place(s), first at byte " +
                std::to_string(index.damaged.front().offset) + "; the pictures there are lost\n";
    }
    if (!index.repaired.empty()) {
        text += "rebuilt     " + std::to_string(index.repaired.size()) +
                " picture(s) with a spoilt frame record, read from its copy; first spoilt "
                "record at byte " +
                std::to_string(index.repaired.front().offset) + "\n";
    }
    return text;
}

// Prints the scan error as a JSON object on `out` in JSON mode and always as a line on `err`. It
// returns kExitUnreadable, which the caller stores as its status.
int Unreadable(const std::string& file, const capture::IndexResult& scan, const Options& o,
               std::ostream& out, std::ostream& err) {
    const std::string why = capture::DescribeIndexError(scan);
    if (o.json) {
        out << Json(Json::Object{{"file", file}, {"error", why}}).Dump(2) << "\n";
    }
    err << "vsrtool: " << file << ": " << why << "\n";
    return kExitUnreadable;
}

// Prints each readable file's header, counts, time span, per-picture settings, gaps and damage.
int Info(const Options& o, std::ostream& out, std::ostream& err) {
    // Later good files don't reset the status: one unreadable file anywhere makes the result
    // kExitUnreadable.
    int status = kExitOk;
    for (const std::string& file : o.files) {
        capture::RecordFile record;
        const capture::IndexResult scan = record.Open(file);
        if (!scan.ok()) {
            status = Unreadable(file, scan, o, out, err);
            continue;
        }
        const RecordIndex& index = record.index();
        std::string resolutions, qualities, channels;
        Json res = Tally(
            index, [](const auto& r) { return ResolutionName(r.resolution); }, resolutions);
        Json qua = Tally(
            index,
            [](const auto& r) { return std::string(capture::RecordedQualityName(r.quality)); },
            qualities);
        Json cha = Tally(
            index, [](const auto& r) { return std::to_string(r.channel); }, channels);
        // Only pauses longer than o.gapMs are listed; --gap is parsed for every command, but only
        // info reads it.
        const auto gaps = capture::FindTimeGaps(index, o.gapMs);
        const bool any = !index.frames.empty();
        // The span comes from the first and last pictures' tick counts, not from their wall-clock
        // times. The difference is narrowed to 32 bits before it is widened again, and a file with
        // no pictures gives 0.
        const std::uint64_t span =
            any ? static_cast<std::uint32_t>(index.frames.back().record.tickMs -
                                             index.frames.front().record.tickMs)
                : 0;
        const std::string first =
            any ? capture::FormatLocalTime(index.frames.front().record.time) : "";
        const std::string last =
            any ? capture::FormatLocalTime(index.frames.back().record.time) : "";
        if (o.json) {
            Json gapList = Json::MakeArray();
            for (const auto& g : gaps) {
                // afterFrame is used as an index into frames, so "at" is the local time of the
                // picture that comes before the pause.
                gapList.Push(Json::Object{
                    {"after_picture", g.afterFrame},
                    {"milliseconds", g.milliseconds},
                    {"at", capture::FormatLocalTime(index.frames[g.afterFrame].record.time)}});
            }
            Json info =
                Json::Object{{"file", file},
                             {"model", index.header.model},
                             {"server", protocol::DottedFromNumber(index.header.serverAddress)},
                             {"header_pictures", index.header.frameCount},
                             {"header_start_seconds", index.header.startSeconds},
                             {"header_last_seconds", index.header.lastSeconds},
                             {"pictures", index.frames.size()},
                             {"header_agrees", index.HeaderAgrees()},
                             {"first", first},
                             {"last", last},
                             {"duration_ms", span},
                             {"resolutions", res},
                             {"qualities", qua},
                             {"channels", cha},
                             {"gaps", gapList},
                             {"cut_tail_bytes", index.cutTailBytes},
                             {"damaged", Damage(index)},
                             {"rebuilt_records", Repaired(index)},
                             {"file_bytes", index.fileSize}};
            out << info.Dump(2) << "\n";
            continue;
        }
        out << "file        " << file << "\n"
            << "model       " << index.header.model << "\n"
            << "server      " << protocol::DottedFromNumber(index.header.serverAddress) << "\n"
            << "pictures    " << index.frames.size() << "\n";
        // The time and settings lines are skipped for a file with no pictures, since there is
        // nothing to tally.
        if (any) {
            out << "from        " << first << "\n"
                << "to          " << last << "\n"
                << "duration    " << Seconds(span) << " (by the recorder's tick count)\n"
                << "resolution  " << resolutions << "\n"
                << "quality     " << qualities << "\n"
                << "channel     " << channels << "\n";
        }
        out << "gaps        ";
        if (gaps.empty()) {
            out << "none longer than " << Seconds(o.gapMs) << "\n";
        } else {
            out << gaps.size() << " longer than " << Seconds(o.gapMs) << "\n";
            for (const auto& g : gaps) {
                out << "            after picture " << g.afterFrame << " at "
                    << capture::FormatLocalTime(index.frames[g.afterFrame].record.time) << ": "
                    << Seconds(g.milliseconds) << "\n";
            }
        }
        out << DamageText(index);
    }
    return status;
}

// Checks every file and prints its soundness, damage and each problem found. An unsound file sets
// kExitUnsound only while the status is still kExitOk, but an unreadable file always sets
// kExitUnreadable. So an unreadable file wins whatever order the files come in: for the order
// unsound then unreadable, the result is kExitUnreadable.
int Verify(const Options& o, std::ostream& out, std::ostream& err) {
    int status = kExitOk;
    for (const std::string& file : o.files) {
        const capture::VerifyReport report = capture::VerifyRecordFile(file);
        if (!report.scan.ok()) {
            status = Unreadable(file, report.scan, o, out, err);
            continue;
        }
        const RecordIndex& index = report.scan.index;
        if (!report.Sound() && status == kExitOk) {
            status = kExitUnsound;
        }
        if (o.json) {
            Json problems = Json::MakeArray();
            for (const auto& p : report.problems) {
                problems.Push(
                    Json::Object{{"picture", p.frame}, {"offset", p.offset}, {"what", p.what}});
            }
            out << Json(Json::Object{{"file", file},
                                     {"sound", report.Sound()},
                                     {"pictures", index.frames.size()},
                                     {"header_agrees", index.HeaderAgrees()},
                                     {"header_pictures", index.header.frameCount},
                                     {"cut_tail_bytes", index.cutTailBytes},
                                     {"damaged", Damage(index)},
                                     {"rebuilt_records", Repaired(index)},
                                     {"problems", problems}})
                       .Dump(2)
                << "\n";
            continue;
        }
        out << file << ": " << (report.Sound() ? "sound" : "NOT SOUND") << ", "
            << index.frames.size() << " pictures\n";
        out << DamageText(index);
        for (const auto& p : report.problems) {
            out << "picture " << p.frame << " (byte " << p.offset << "): " << p.what << "\n";
        }
    }
    return status;
}

// Rewrites each file's header, or with --dry-run only reports what would change. A file held by a
// running recording is checked first, left untouched, and counted as a write failure.
int Recover(const Options& o, std::ostream& out, std::ostream& err) {
    int status = kExitOk;
    for (const std::string& file : o.files) {
        const capture::RecoverResult r = capture::RecoverRecordFile(file, o.dryRun);
        if (r.busy) {
            if (o.json) {
                out << Json(Json::Object{{"file", file}, {"error", "being recorded"}}).Dump(2)
                    << "\n";
            }
            err << "vsrtool: " << file
                << ": is being recorded (a recording holds it); left as it is\n";
            status = kExitWriteFailed;
            continue;
        }
        if (!r.scan.ok()) {
            status = Unreadable(file, r.scan, o, out, err);
            continue;
        }
        // A write error is reported, but the report below still prints what the scan found.
        if (r.writeError != 0) {
            err << "vsrtool: " << file << ": can't write: " << std::strerror(r.writeError) << "\n";
            status = kExitWriteFailed;
        }
        const RecordIndex& before = r.scan.index;
        if (o.json) {
            out << Json(Json::Object{{"file", file},
                                     {"changed", r.changed && !o.dryRun && r.ok()},
                                     {"would_change", r.changed},
                                     {"pictures", before.frames.size()},
                                     {"header_pictures_before", before.header.frameCount},
                                     {"cut_bytes", r.cutBytes},
                                     {"damaged", Damage(before)},
                                     {"rebuilt_records", Repaired(before)}})
                       .Dump(2)
                << "\n";
            continue;
        }
        if (!r.changed) {
            out << file << ": nothing to recover, " << before.frames.size() << " pictures\n";
            out << DamageText(before);
            continue;
        }
        // r.header is the header that was written, or with --dry-run the one that would be;
        // before.header is what the file said.
        out << file << ": " << (o.dryRun ? "would write" : "header written") << ": "
            << r.header.frameCount << " pictures (header said " << before.header.frameCount
            << "), last at " << r.header.lastSeconds << " s";
        if (r.cutBytes > 0) {
            out << "; " << r.cutBytes << " bytes of an unfinished picture at the end "
                << (o.dryRun ? "would be" : "were") << " cut off";
        }
        out << "\n";
        if (!before.damaged.empty()) {
            out << "damage stays in the file (no complete picture is cut): "
                << before.DamagedBytes() << " bytes in " << before.damaged.size() << " place(s)\n";
        }
        if (!before.repaired.empty()) {
            out << before.repaired.size()
                << " picture(s) with a spoilt frame record are kept, read from its copy\n";
        }
    }
    return status;
}

// Run dispatches here only with exactly two files, so files[0] is the record and files[1] the
// folder.
int Extract(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& file = o.files[0];
    const std::string& folder = o.files[1];
    capture::RecordFile record;
    const capture::IndexResult scan = record.Open(file);
    if (!scan.ok()) {
        return Unreadable(file, scan, o, out, err);
    }
    // Takes the base name after the last '/', then drops everything from the last '.':
    // "dir/cam.vsr" becomes "cam". A name with no '.' is kept whole, because substr takes npos as
    // its full length.
    std::string stem = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    std::vector<std::uint8_t> picture;
    Json written = Json::MakeArray();
    std::size_t count = 0;
    for (std::size_t i = 0; i < record.index().frames.size(); ++i) {
        const capture::SystemTime& t = record.index().frames[i].record.time;
        // Pictures outside the bounds are skipped, with both ends included.
        if ((o.from && CompareToBound(t, *o.from) < 0) || (o.to && CompareToBound(t, *o.to) > 0)) {
            continue;
        }
        char number[32];
        // The number is the picture's index in the whole file, not a count of pictures written, so
        // a filtered run leaves gaps in the numbering: picture 7 becomes "cam-000007.jpg".
        std::snprintf(number, sizeof number, "-%06zu.jpg", i);
        const std::string path = capture::InFolder(folder, stem + number);
        capture::FileDescriptor fd(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        // The first failure stops the whole command with kExitWriteFailed; pictures already
        // written stay in the folder.
        if (!record.ReadPicture(i, picture) || !fd.valid() ||
            !capture::WriteAt(fd.get(), 0, picture) || fd.Close() != 0) {
            err << "vsrtool: " << path << ": can't write: " << std::strerror(errno) << "\n";
            return kExitWriteFailed;
        }
        ++count;
        written.Push(
            Json::Object{{"picture", i}, {"path", path}, {"time", capture::FormatLocalTime(t)}});
    }
    if (o.json) {
        out << Json(Json::Object{{"file", file}, {"written", written}}).Dump(2) << "\n";
    } else {
        out << count << " pictures written to " << folder << "\n";
    }
    return kExitOk;
}

}  // namespace

// Reads the arguments in one pass, with options allowed anywhere. An option that takes a value is
// only recognised when another argument follows it: a trailing "--gap" falls through to "unknown
// option --gap". A lone "-" is not an option and is taken as the command or a file.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Help returns as soon as it is reached, so an unknown option before it still gives a
        // usage error.
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return kExitOk;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "--replace") {
            o.replace = true;
        } else if ((a == "-o" || a == "--output") && hasValue) {
            o.output = args[++i];
        } else if (a == "--sources" && hasValue) {
            o.sources = args[++i];
        } else if (a == "--encoder" && hasValue) {
            o.encoder = args[++i];
        } else if (a == "--gap" && hasValue) {
            const auto ms = Number(args[++i]);
            if (!ms) {
                return Usage(err, "--gap takes milliseconds");
            }
            o.gapMs = *ms;
        } else if ((a == "--from" || a == "--to") && hasValue) {
            const auto bound = ParseTimeBound(args[++i]);
            if (!bound) {
                return Usage(err, a + " takes HH:MM[:SS] or YYYY-MM-DD HH:MM[:SS]");
            }
            (a == "--from" ? o.from : o.to) = bound;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(err, "unknown option " + a);
        } else if (o.command.empty()) {
            o.command = a;
        } else {
            o.files.push_back(a);
        }
    }
    // These two flags catch options that don't belong to the chosen command.
    const bool dateOptions = o.from || o.to;
    const bool exportOptions = o.replace || !o.output.empty() || !o.encoder.empty();
    // Export needs at least one file and -o, and takes neither --dry-run nor --sources; --json,
    // --replace, --encoder and the bounds are passed on.
    if (o.command == "export" && !o.files.empty() && !o.output.empty() && !o.dryRun &&
        o.sources.empty()) {
        if (!o.output.ends_with(".mkv") && !o.output.ends_with(".mp4")) {
            return Usage(err, "the export's name ends in .mkv or .mp4");
        }
        return RunExportCommand({o.files, o.output, o.replace, o.json, o.from, o.to, o.encoder},
                                out, err);
    }
    // Check-export takes exactly one file, and --sources only here; bounds, --dry-run and the
    // export options are refused.
    if (o.command == "check-export" && o.files.size() == 1 && !dateOptions && !o.dryRun &&
        !exportOptions) {
        return RunCheckExport(o.files[0], o.sources, o.json, out, err);
    }
    // Past the two export commands, any export option or --sources is misuse: "info f --replace"
    // gives "bad use of info".
    if (exportOptions || !o.sources.empty()) {
        return Usage(err, "bad use of " + (o.command.empty() ? std::string("options") : o.command));
    }
    // Info and verify refuse bounds and --dry-run. Recover accepts --dry-run but not bounds, and
    // extract accepts bounds but not --dry-run.
    if (o.command == "info" && !o.files.empty() && !dateOptions && !o.dryRun) {
        return Info(o, out, err);
    }
    if (o.command == "verify" && !o.files.empty() && !dateOptions && !o.dryRun) {
        return Verify(o, out, err);
    }
    if (o.command == "recover" && !o.files.empty() && !dateOptions) {
        return Recover(o, out, err);
    }
    if (o.command == "extract" && o.files.size() == 2 && !o.dryRun) {
        return Extract(o, out, err);
    }
    // Every combination not matched above ends here, including an unknown command name.
    return Usage(err, o.command.empty() ? "no command" : "bad use of " + o.command);
}

}  // namespace travik::vsrtool
