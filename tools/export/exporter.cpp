#include "exporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

extern "C" {
#include <libavutil/log.h>
}

#include "capture/record_index.h"
#include "capture/record_verify.h"
#include "export_timeline.h"
#include "pending_file.h"
#include "picture_track.h"
#include "protocol/address_text.h"
#include "sha256.h"

namespace travik::exporting {
namespace {

// Shares of the progress bar: writing, then hashing the files.
constexpr double kCopyWriteShare = 0.8;
constexpr double kEncodeWriteShare = 0.97;

struct Source {
    ExportSource request;
    capture::RecordFile file;
    std::vector<std::size_t> chosen;  // positions in the file
};

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolutionText(std::uint8_t code) {
    const auto size = capture::RecordedSizeFor(code);
    return size ? std::to_string(size->width) + "x" + std::to_string(size->height)
                : "code " + std::to_string(code);
}

template <typename T>
void AddOnce(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) {
        list.push_back(value);
    }
}

ExportResult Fail(ExportStatus status, std::string message) {
    ExportResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::int64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

class Job {
  public:
    Job(const ExportRequest& request, const ExportProgressCallback& progress, std::stop_token stop)
        : request_(request), progress_(progress), stop_(std::move(stop)) {}

    ExportResult Run() {
        result_.output = request_.output;
        result_.manifestPath = ManifestPathFor(request_.output);
        if (request_.sources.empty() || request_.output.empty()) {
            return Fail(ExportStatus::kNothingToExport, "No record file to export.");
        }
        if (!request_.replace) {
            for (const std::string& path : {result_.output, result_.manifestPath}) {
                if (Exists(path)) {
                    return Fail(ExportStatus::kExists, path + " already exists.");
                }
            }
        }
        if (auto failed = OpenSources()) {
            return *failed;
        }
        if (auto failed = Write()) {
            return *failed;
        }
        if (auto failed = HashAndDescribe()) {
            ::unlink(result_.output.c_str());  // an export without its manifest is no use
            return *failed;
        }
        result_.message = std::to_string(result_.manifest.pictures) + " pictures exported to " +
                          result_.output + "; manifest " + result_.manifestPath + ".";
        return result_;
    }

  private:
    bool Stopped() const { return stop_.stop_requested(); }

    void Report(ExportStage stage, double fraction) {
        if (progress_) {
            progress_({stage, written_, pictures_.size(), std::clamp(fraction, 0.0, 1.0)});
        }
    }

    std::optional<ExportResult> OpenSources() {
        Report(ExportStage::kReading, 0);
        for (const ExportSource& wanted : request_.sources) {
            if (Stopped()) {
                return Fail(ExportStatus::kCancelled, "The export was cancelled.");
            }
            Source source;
            source.request = wanted;
            const capture::IndexResult scan = source.file.Open(wanted.path);
            if (!scan.ok()) {
                return Fail(ExportStatus::kUnreadable,
                            wanted.path + ": " + capture::DescribeIndexError(scan) + ".");
            }
            const auto& frames = source.file.index().frames;
            for (std::size_t i = wanted.first; i < frames.size() && i <= wanted.last; ++i) {
                if (!request_.keep || request_.keep(frames[i].record)) {
                    source.chosen.push_back(i);
                }
            }
            if (!source.chosen.empty()) {
                sources_.push_back(std::move(source));
            }
        }
        if (sources_.empty()) {
            return Fail(ExportStatus::kNothingToExport, "No picture lies in the chosen range.");
        }
        // In the order they were recorded, whatever order they were named in.
        const auto firstTime = [](const Source& s) {
            return LocalMilliseconds(s.file.index().frames[s.chosen.front()].record.time);
        };
        if (std::all_of(sources_.begin(), sources_.end(),
                        [&](const Source& s) { return firstTime(s).has_value(); })) {
            std::stable_sort(
                sources_.begin(), sources_.end(),
                [&](const Source& a, const Source& b) { return *firstTime(a) < *firstTime(b); });
        }
        std::uint32_t address = 0;
        for (std::size_t n = 0; n < sources_.size(); ++n) {
            const Source& s = sources_[n];
            const std::uint32_t own = s.file.index().header.serverAddress;
            if (own != 0 && address != 0 && own != address) {
                return Fail(ExportStatus::kMixedRecorders,
                            BaseName(s.request.path) + " was recorded from " +
                                protocol::DottedFromNumber(own) + ", the files before it from " +
                                protocol::DottedFromNumber(address) +
                                ": one export holds the pictures of one recorder.");
            }
            address = own != 0 ? own : address;
            if (n > 0) {
                const Source& before = sources_[n - 1];
                const auto& end = before.file.index().frames[before.chosen.back()].record.time;
                const auto& begin = s.file.index().frames[s.chosen.front()].record.time;
                const auto endMs = LocalMilliseconds(end), beginMs = LocalMilliseconds(begin);
                if (endMs && beginMs && *beginMs < *endMs) {
                    return Fail(ExportStatus::kOverlap,
                                BaseName(before.request.path) + " runs to " +
                                    capture::FormatLocalTime(end) + ", after " +
                                    BaseName(s.request.path) + " begins at " +
                                    capture::FormatLocalTime(begin) +
                                    ": the files hold the same time twice. Export them one "
                                    "at a time.");
                }
            }
            for (const std::size_t i : s.chosen) {
                pictures_.push_back({s.file.index().frames[i].record, n > 0 && i == s.chosen[0]});
                pictureBytes_ += s.file.index().frames[i].record.length;
            }
        }
        recorderAddress_ = address;
        return std::nullopt;
    }

    double WriteShare() const {
        return request_.format == ExportFormat::kMatroska ? kCopyWriteShare : kEncodeWriteShare;
    }

    std::optional<ExportResult> Write() {
        std::string error;
        std::unique_ptr<PictureTrack> track;
        if (request_.format == ExportFormat::kMp4H264) {
            track = MakeH264Track(request_.h264Encoder, error);
            if (!track) {
                return Fail(ExportStatus::kNoEncoder, error);
            }
        } else {
            track = MakeJpegCopyTrack();
        }
        timeline_ = PlanTimeline(pictures_);
        PendingFile out;
        if (const int e = out.Create(request_.output); e != 0) {
            return Fail(ExportStatus::kWriteFailed,
                        request_.output + ": can't write: " + std::strerror(e) + ".");
        }
        const auto writeFailed = [&](const std::string& why) {
            return Fail(ExportStatus::kWriteFailed, request_.output + ": " + why + ".");
        };
        VideoMuxer muxer;
        std::vector<std::uint8_t> jpeg;
        const Source* source = &sources_.front();
        if (!muxer.Open(out.fd(), track->container(), error) ||
            !source->file.ReadPicture(source->chosen.front(), jpeg) ||
            !track->Begin(muxer, jpeg, pictures_.front().record.resolution, error) ||
            !muxer.AddCaptions(error)) {
            return writeFailed(error.empty() ? "can't read the first picture" : error);
        }
        muxer.SetTag("title", Title());
        muxer.SetTag("comment",
                     "Recorded pictures with their local date and time as "
                     "subtitles; the manifest " +
                         BaseName(result_.manifestPath) + " holds their checksums.");
        if (!muxer.Start(error)) {
            return writeFailed(error);
        }
        std::size_t at = 0;
        std::uint64_t bytes = 0;
        for (const Source& s : sources_) {
            for (const std::size_t i : s.chosen) {
                if (Stopped()) {
                    return Fail(ExportStatus::kCancelled, "The export was cancelled.");
                }
                if (!s.file.ReadPicture(i, jpeg)) {
                    return Fail(ExportStatus::kUnreadable,
                                s.request.path + ": picture " + std::to_string(i + 1) +
                                    " can't be read: the file changed during the export.");
                }
                const std::int64_t pts = timeline_.ptsMs[at], duration = timeline_.durationMs[at];
                if (!track->Write(muxer, jpeg, pts, duration, error) ||
                    !muxer.WriteCaption(capture::FormatLocalTime(pictures_[at].record.time), pts,
                                        duration, error)) {
                    return writeFailed(error);
                }
                bytes += jpeg.size();
                written_ = ++at;
                Report(ExportStage::kWriting,
                       WriteShare() * static_cast<double>(bytes) /
                           static_cast<double>(std::max<std::uint64_t>(pictureBytes_, 1)));
            }
        }
        if (!track->End(muxer, error) || !muxer.Finish(error)) {
            return writeFailed(error);
        }
        leftOut_ = track->LeftOut();
        if (Stopped()) {
            return Fail(ExportStatus::kCancelled, "The export was cancelled.");
        }
        if (const int e = out.Commit(request_.replace); e != 0) {
            return e == EEXIST ? Fail(ExportStatus::kExists, request_.output + " already exists.")
                               : writeFailed(std::string("can't write: ") + std::strerror(e));
        }
        return std::nullopt;
    }

    std::string Title() const {
        const auto& first = pictures_.front().record;
        std::string title = "Recording";
        if (recorderAddress_ != 0) {
            title += " of " + protocol::DottedFromNumber(recorderAddress_);
        }
        const std::string from = capture::FormatLocalTime(first.time).substr(0, 19);
        const std::string to = capture::FormatLocalTime(pictures_.back().record.time).substr(0, 19);
        // "2026-03-10 10:15:00 to 10:17:30" when both lie on one day.
        title += ", channel " + std::to_string(first.channel) + ", " + from + " to " +
                 (to.compare(0, 11, from, 0, 11) == 0 ? to.substr(11) : to);
        return title;
    }

    // Hashes a file for the manifest, moving the progress bar on.
    std::optional<HashedFile> Hash(const std::string& path, std::string& error) {
        const FileHash hash = HashFile(path, [&](std::uint64_t done) {
            const double share = static_cast<double>(hashed_ + done) /
                                 static_cast<double>(std::max<std::uint64_t>(hashTotal_, 1));
            Report(ExportStage::kHashing, WriteShare() + (1 - WriteShare()) * share);
            return !Stopped();
        });
        if (!hash.ok()) {
            error = hash.error == ECANCELED
                        ? std::string()
                        : path + ": can't read: " + std::strerror(hash.error) + ".";
            return std::nullopt;
        }
        hashed_ += hash.bytes;
        return HashedFile{BaseName(path), hash.bytes, hash.hex};
    }

    std::optional<ExportResult> HashAndDescribe() {
        hashTotal_ =
            static_cast<std::uint64_t>(std::max<std::int64_t>(0, FileSizeOf(request_.output)));
        for (const Source& s : sources_) {
            hashTotal_ += s.file.index().fileSize;
        }
        ExportManifest& m = result_.manifest;
        std::string error;
        const auto failed = [&] {
            return error.empty() ? Fail(ExportStatus::kCancelled, "The export was cancelled.")
                                 : Fail(ExportStatus::kUnreadable, error);
        };
        const auto exported = Hash(request_.output, error);
        if (!exported) {
            return failed();
        }
        m.exported = *exported;
        for (const Source& s : sources_) {
            const auto hashed = Hash(s.request.path, error);
            if (!hashed) {
                return failed();
            }
            m.sources.push_back({*hashed, s.chosen.front(), s.chosen.back(), s.chosen.size()});
        }
        m.createdBy = request_.createdBy;
        m.created = capture::FormatLocalTime(capture::LocalTimeNow()).substr(0, 19);
        m.recorderAddress =
            recorderAddress_ != 0 ? protocol::DottedFromNumber(recorderAddress_) : std::string();
        m.model = sources_.front().file.index().header.model;
        for (const ExportPicture& p : pictures_) {
            AddOnce(m.channels, static_cast<int>(p.record.channel));
            AddOnce(m.resolutions, ResolutionText(p.record.resolution));
            AddOnce(m.qualities, std::string(capture::RecordedQualityName(p.record.quality)));
        }
        m.firstPicture = capture::FormatLocalTime(pictures_.front().record.time);
        m.lastPicture = capture::FormatLocalTime(pictures_.back().record.time);
        m.pictures = pictures_.size() - leftOut_;
        m.leftOut = leftOut_;
        m.durationMs = timeline_.ptsMs.back() + timeline_.durationMs.back();
        m.frameIntervalMs = timeline_.frameIntervalMs;
        for (const ExportGap& g : timeline_.gaps) {
            m.gaps.push_back({g.afterPicture,
                              capture::FormatLocalTime(pictures_[g.afterPicture].record.time),
                              capture::FormatLocalTime(pictures_[g.afterPicture + 1].record.time),
                              g.milliseconds});
        }
        const bool copy = request_.format == ExportFormat::kMatroska;
        m.container = copy ? "matroska" : "mp4";
        m.video = copy ? "mjpeg, the pictures as recorded" : "h264";
        PendingFile file;
        const std::string text = ManifestJson(m);
        int e = file.Create(result_.manifestPath);
        if (e == 0 &&
            !capture::WriteAt(
                file.fd(), 0,
                ConstBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
            e = errno;
        }
        if (e == 0) {
            e = file.Commit(request_.replace);
        }
        if (e != 0) {
            return Fail(
                e == EEXIST ? ExportStatus::kExists : ExportStatus::kWriteFailed,
                result_.manifestPath +
                    (e == EEXIST ? " already exists."
                                 : ": can't write: " + std::string(std::strerror(e)) + "."));
        }
        return std::nullopt;
    }

    const ExportRequest& request_;
    const ExportProgressCallback& progress_;
    std::stop_token stop_;
    ExportResult result_;
    std::vector<Source> sources_;
    std::vector<ExportPicture> pictures_;
    std::uint64_t pictureBytes_ = 0;
    std::uint64_t hashTotal_ = 1;
    std::uint64_t hashed_ = 0;
    ExportTimeline timeline_;
    std::uint32_t recorderAddress_ = 0;
    std::size_t written_ = 0;
    std::size_t leftOut_ = 0;
};

}  // namespace

ExportResult RunExport(const ExportRequest& request, const ExportProgressCallback& progress,
                       std::stop_token stop) {
    // The encoder's statistics are of no use to the user; errors still show.
    if (av_log_get_level() == AV_LOG_INFO) {
        av_log_set_level(AV_LOG_ERROR);
    }
    return Job(request, progress, std::move(stop)).Run();
}

}  // namespace travik::exporting
