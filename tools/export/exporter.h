// An export from start to end: the record files read and put in time order,
// the chosen pictures written to a video file at their recorded times, the
// files hashed and the manifest written beside the export. Runs on any one
// thread; progress is reported from it and it stops when asked to.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "capture/record_format.h"
#include "export_manifest.h"

namespace travik::exporting {

enum class ExportFormat {
    kMatroska,  // the pictures as recorded
    kMp4H264,   // re-encoded, smaller
};

struct ExportSource {
    std::string path;
    // The pictures taken, by position in the file (both included).
    std::size_t first = 0;
    std::size_t last = SIZE_MAX;
};

struct ExportRequest {
    std::vector<ExportSource> sources;
    // Further choice of pictures (a time range); empty takes all.
    std::function<bool(const capture::FrameRecord&)> keep;
    std::string output;
    ExportFormat format = ExportFormat::kMatroska;
    // An existing export or manifest of that name is replaced (the user was asked).
    bool replace = false;
    std::string createdBy;
    std::string h264Encoder;  // empty: libx264, else the system's default
};

enum class ExportStage { kReading, kWriting, kHashing };

struct ExportProgress {
    ExportStage stage = ExportStage::kReading;
    std::size_t picture = 0;  // pictures written
    std::size_t pictures = 0;
    double fraction = 0;  // of the whole export, 0..1
};

enum class ExportStatus {
    kDone,
    kCancelled,
    kNothingToExport,  // no source, or no picture in the range
    kUnreadable,       // a record file can't be read
    kOverlap,          // two files hold the same stretch of time
    kMixedRecorders,   // files of different recorders
    kNoEncoder,        // MP4 asked for, no H.264 encoder
    kExists,           // the export or its manifest exists and replace was not asked for
    kWriteFailed,
};

struct ExportResult {
    ExportStatus status = ExportStatus::kDone;
    std::string message;  // for the user: what went wrong, or what was written
    std::string output;
    std::string manifestPath;
    ExportManifest manifest;
    // Damage in the sources (also in `message` and in the manifest).
    std::vector<std::string> warnings;
    bool ok() const { return status == ExportStatus::kDone; }
};

using ExportProgressCallback = std::function<void(const ExportProgress&)>;

ExportResult RunExport(const ExportRequest& request, const ExportProgressCallback& progress = {},
                       std::stop_token stop = {});

}  // namespace travik::exporting
