/*
 * Connects vsrtool's argument parsing to the exporter and to the export checker. RunExportCommand
 * turns an ExportCommand into an ExportRequest, runs it, and reports the manifest. RunCheckExport
 * hashes an export and its record files again and reports a verdict for each file. In JSON mode a
 * failure also prints an object with an "error" member on `out`, so a JSON reader always gets one
 * object. Each function returns an exit status built from the result.
 */
#include "export_commands.h"

#include <cstring>

#include "export_check.h"
#include "exporter.h"
#include "json.h"
#include "vsrtool.h"

namespace travik::vsrtool {
namespace {

using ctl::Json;
using exporting::CheckVerdict;

// Case-sensitive suffix test: "a.mp4" matches ".mp4", but "a.MP4" does not.
bool EndsWith(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Sorts export statuses into exit codes. Nothing to export, overlapping inputs and mixed recorders
// count as usage errors. Cancelled, existing-file and write failures all count as failed writes.
// The return after the switch covers a value that matches none of the cases.
int StatusOf(exporting::ExportStatus status) {
    switch (status) {
        case exporting::ExportStatus::kDone:
            return kExitOk;
        case exporting::ExportStatus::kUnreadable:
            return kExitUnreadable;
        case exporting::ExportStatus::kNoEncoder:
            return kExitNoEncoder;
        case exporting::ExportStatus::kNothingToExport:
        case exporting::ExportStatus::kOverlap:
        case exporting::ExportStatus::kMixedRecorders:
            return kExitUsage;
        case exporting::ExportStatus::kCancelled:
        case exporting::ExportStatus::kExists:
        case exporting::ExportStatus::kWriteFailed:
            return kExitWriteFailed;
    }
    return kExitWriteFailed;
}

// Words for the text report. A differing file is in capitals so it stands out among the lines;
// JSON uses VerdictKey's lower-case keys instead.
const char* VerdictText(CheckVerdict verdict) {
    switch (verdict) {
        case CheckVerdict::kMatches:
            return "matches";
        case CheckVerdict::kDiffers:
            return "DIFFERS";
        case CheckVerdict::kMissing:
            return "not found";
        case CheckVerdict::kUnreadable:
            return "can't be read";
    }
    return "";
}

const char* VerdictKey(CheckVerdict verdict) {
    switch (verdict) {
        case CheckVerdict::kMatches:
            return "matches";
        case CheckVerdict::kDiffers:
            return "differs";
        case CheckVerdict::kMissing:
            return "missing";
        case CheckVerdict::kUnreadable:
            return "unreadable";
    }
    return "";
}

}  // namespace

// Runs one export and prints its result in one of two forms: a JSON object on `out`, or aligned
// text lines. Errors and warnings always go to `err`. The returned exit status comes from
// StatusOf.
int RunExportCommand(const ExportCommand& c, std::ostream& out, std::ostream& err) {
    exporting::ExportRequest request;
    for (const std::string& file : c.files) {
        // The sources keep the order in which the files were given on the command line.
        request.sources.push_back({file});
    }
    request.output = c.output;
    request.replace = c.replace;
    request.createdBy = "vsrtool";
    request.h264Encoder = c.encoder;
    // Only the ".mp4" suffix selects H.264. Every other name is written as Matroska, and Run has
    // already limited names to .mkv or .mp4.
    request.format = EndsWith(c.output, ".mp4") ? exporting::ExportFormat::kMp4H264
                                                : exporting::ExportFormat::kMatroska;
    // A filter is set only when a bound was given. Both ends are inclusive: with --from set to
    // 10:00, a picture at 09:59:59 compares as -1 and is dropped, while one at 10:00:00 compares
    // as 0 and is kept.
    if (c.from || c.to) {
        // The bounds are captured by value, so the filter does not refer to `c` after this
        // function returns.
        request.keep = [from = c.from, to = c.to](const capture::FrameRecord& r) {
            return !(from && CompareToBound(r.time, *from) < 0) &&
                   !(to && CompareToBound(r.time, *to) > 0);
        };
    }
    const exporting::ExportResult result = exporting::RunExport(request);
    // The failure goes to `err` in both modes; in JSON mode the error object is printed on `out`
    // as well.
    if (!result.ok()) {
        if (c.json) {
            out << Json(Json::Object{{"output", c.output}, {"error", result.message}}).Dump(2)
                << "\n";
        }
        err << "vsrtool: " << result.message << "\n";
        return StatusOf(result.status);
    }
    const exporting::ExportManifest& m = result.manifest;
    // Warnings reach `err` in both modes, and the JSON result also lists them.
    for (const std::string& warning : result.warnings) {
        err << "vsrtool: " << warning << "\n";
    }
    if (c.json) {
        Json warnings = Json::MakeArray();
        for (const std::string& warning : result.warnings) {
            warnings.Push(Json(warning));
        }
        out << Json(Json::Object{{"output", result.output},
                                 {"manifest", result.manifestPath},
                                 {"pictures", m.pictures},
                                 {"first_picture", m.firstPicture},
                                 {"last_picture", m.lastPicture},
                                 {"duration_ms", m.durationMs},
                                 {"gaps", m.gaps.size()},
                                 {"bytes", m.exported.bytes},
                                 {"sha256", m.exported.sha256},
                                 {"warnings", warnings}})
                   .Dump(2)
            << "\n";
        return kExitOk;
    }
    // The gap threshold shown is twice the frame interval: a 40 ms interval prints "(80 ms)". Only
    // the number of gaps is printed, not the gaps themselves.
    out << "exported    " << result.output << "\n"
        << "pictures    " << m.pictures << ", " << m.firstPicture << " to " << m.lastPicture << "\n"
        << "gaps        " << m.gaps.size() << " longer than two frame intervals ("
        << 2 * m.frameIntervalMs << " ms)\n";
    // The line appears only when some pictures could not be decoded.
    if (m.leftOut > 0) {
        out << "left out    " << m.leftOut << " pictures that can't be decoded\n";
    }
    out << "sha256      " << m.exported.sha256 << "\n"
        << "manifest    " << result.manifestPath << "\n";
    return kExitOk;
}

int RunCheckExport(const std::string& path, const std::string& sourceFolder, bool json,
                   std::ostream& out, std::ostream& err) {
    // A manifest error means there is nothing to compare, so the report stops here with
    // kExitUnreadable and no per-file lines.
    const exporting::ExportCheck check = exporting::CheckExport(path, sourceFolder);
    if (!check.manifestError.empty()) {
        if (json) {
            out << Json(Json::Object{{"manifest", check.manifestPath},
                                     {"error", check.manifestError}})
                       .Dump(2)
                << "\n";
        }
        err << "vsrtool: " << check.manifestPath << ": " << check.manifestError << "\n";
        return kExitUnreadable;
    }
    // Checked in order of precedence. Any differing file gives kExitUnsound, even if others are
    // missing. Only when every file matches is the result kExitOk. Otherwise some file is missing
    // or unreadable while none differ: for the verdicts match, missing, match the result is
    // kExitUnreadable.
    const int status = check.AnyDiffers() ? kExitUnsound
                       : check.AllMatch() ? kExitOk
                                          : kExitUnreadable;
    if (json) {
        Json files = Json::MakeArray();
        for (const auto& f : check.files) {
            // Marks each entry as the export or one of its source record files. The expected
            // values always come from the manifest.
            Json file = Json::Object{{"role", f.source ? "source" : "export"},
                                     {"file", f.expected.file},
                                     {"path", f.path},
                                     {"verdict", VerdictKey(f.verdict)},
                                     {"expected_sha256", f.expected.sha256},
                                     {"expected_bytes", f.expected.bytes}};
            // Actual size and hash exist only for files that were read, meaning those that match
            // or differ.
            if (f.verdict == CheckVerdict::kMatches || f.verdict == CheckVerdict::kDiffers) {
                file.Add("sha256", f.actual.sha256);
                file.Add("bytes", f.actual.bytes);
            }
            files.Push(std::move(file));
        }
        out << Json(Json::Object{{"manifest", check.manifestPath},
                                 {"all_match", check.AllMatch()},
                                 {"files", files}})
                   .Dump(2)
            << "\n";
        return status;
    }
    out << "manifest    " << check.manifestPath << "\n";
    for (const auto& f : check.files) {
        out << (f.source ? "source      " : "export      ") << f.path << ": "
            << VerdictText(f.verdict);
        if (f.verdict == CheckVerdict::kDiffers) {
            out << " (now " << f.actual.bytes << " bytes, SHA-256 " << f.actual.sha256
                << "; the manifest says " << f.expected.bytes << " bytes, " << f.expected.sha256
                << ")";
        } else if (f.verdict == CheckVerdict::kUnreadable) {
            // f.error holds an errno value, shown as the system's message.
            out << " (" << std::strerror(f.error) << ")";
        }
        out << "\n";
    }
    // Counts every entry but one, the export itself, as the record files in the final text line.
    const std::size_t sources = check.files.size() - 1;
    if (status == kExitOk) {
        out << "result      the export and its " << sources
            << (sources == 1 ? " record file are" : " record files are")
            << " exactly as the manifest says\n";
    } else if (status == kExitUnsound) {
        out << "result      CHANGED: a file differs from the manifest\n";
    } else {
        // Reached when nothing differs but not every file matched.
        out << "result      not every file could be checked; those found match\n";
    }
    return status;
}

}  // namespace travik::vsrtool
