/*
 * Runs one export as a Job: open and order the chosen record files, write the video, hash
 * everything and write the manifest, then commit video and manifest together. Run calls
 * OpenSources, Write and HashAndDescribe in that order, each giving back a failure result or
 * nothing; OpenSources fills pictures_ and pictureUtc_, which Write and the manifest read by
 * position. A second thread, started just before Write, hashes the source files into
 * sourceHashes_, which the main thread reads only after sourcesDone_ and a join. Both outputs are
 * PendingFiles, committed by CommitPair at the end; progress reports give stage, pictures written
 * and a fraction made of a write share and a hash share.
 */
#include "exporter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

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
// With the Matroska copy the bar is 80% writing and 20% hashing; with the H.264 encode 97% and 3%.
constexpr double kEncodeWriteShare = 0.97;

// One record file of the export: the request it came from, the open file with its index, the frame
// positions kept from that index, and its place in time from PlaceSources.
struct Source {
    ExportSource request;
    capture::RecordFile file;
    std::vector<std::size_t> chosen;  // positions in the file
    SourcePlace place;
};

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An unknown code is shown as "code N", so the manifest still records it.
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

// Holds references to the request and the progress callback, so it must not outlive the RunExport
// call that builds it.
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
        // Without replace, an existing video or manifest refuses at once; CommitPair checks again
        // at the end and its EEXIST maps to the same status.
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
        // The record files are hashed on the second core while the export
        // is written (their bytes are in the page cache from the index).
        hashTotal_ = 0;
        // The indexed file sizes are summed so that hashing progress has a denominator before any
        // hash starts.
        for (const Source& s : sources_) {
            hashTotal_ += s.file.index().fileSize;
        }
        // Started only after OpenSources, so sources_ no longer changes while the hasher walks it.
        sourceHasher_ = std::jthread([this](std::stop_token own) { HashSources(own); });
        if (auto failed = Write()) {
            return *failed;
        }
        // Until both are complete nothing of an earlier export is touched: a
        // failure or a cancel leaves the old export and its manifest as they
        // were, and the pending files go.
        if (auto failed = HashAndDescribe()) {
            return *failed;
        }
        // A stop asked for after hashing still cancels here, before CommitPair, so no earlier
        // export is replaced.
        if (Stopped()) {
            return Fail(ExportStatus::kCancelled, "The export was cancelled.");
        }
        if (const int e = CommitPair(video_, manifest_, request_.replace); e != 0) {
            return Fail(
                e == EEXIST ? ExportStatus::kExists : ExportStatus::kWriteFailed,
                request_.output + (e == EEXIST
                                       ? " or its manifest already exists."
                                       : ": can't write: " + std::string(std::strerror(e)) + "."));
        }
        // The count is the manifest's, without the pictures the encoder left out.
        result_.message = std::to_string(result_.manifest.pictures) + " pictures exported to " +
                          result_.output + "; manifest " + result_.manifestPath + ".";
        for (const std::string& warning : result_.warnings) {
            result_.message += "\n" + warning;
        }
        return result_;
    }

  private:
    bool Stopped() const { return stop_.stop_requested(); }

    void Report(ExportStage stage, double fraction) {
        if (progress_) {
            // The fraction is clamped to 0..1; the pictures written and the total go with every
            // stage.
            progress_({stage, written_, pictures_.size(), std::clamp(fraction, 0.0, 1.0)});
        }
    }

    // Opens every requested file in request order, keeps its chosen frames, orders the files by
    // time and refuses mixed recorders or overlapping files; then flattens the pictures into
    // pictures_ with a UTC moment for each in pictureUtc_.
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
            // wanted.first and wanted.last are inclusive positions, clipped to the index; keep,
            // when set, filters single frame records.
            for (std::size_t i = wanted.first; i < frames.size() && i <= wanted.last; ++i) {
                if (!request_.keep || request_.keep(frames[i].record)) {
                    source.chosen.push_back(i);
                }
            }
            // A file with no kept picture is dropped without warnings.
            if (!source.chosen.empty()) {
                Warn(source);
                sources_.push_back(std::move(source));
            }
        }
        if (sources_.empty()) {
            return Fail(ExportStatus::kNothingToExport, "No picture lies in the chosen range.");
        }
        // In the order they were recorded, whatever order they were named in:
        // by the moment (UTC) of their first pictures, so that the hour
        // repeated when summer time ends does not mix them up.
        std::vector<SourceClock> clocks;
        for (const Source& s : sources_) {
            const auto& frames = s.file.index().frames;
            struct stat info {};
            std::optional<std::int64_t> modified;
            if (::stat(s.request.path.c_str(), &info) == 0) {
                // Modification time to the millisecond; a failed stat leaves it empty, and
                // PlaceSources then can't use it.
                modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 +
                           info.st_mtim.tv_nsec / 1'000'000;
            }
            clocks.push_back(
                {frames[s.chosen.front()].record, frames[s.chosen.back()].record, modified});
        }
        const std::vector<SourcePlace> places = PlaceSources(clocks);
        for (std::size_t n = 0; n < sources_.size(); ++n) {
            sources_[n].place = places[n];
            if (places[n].ambiguous) {
                result_.warnings.push_back(
                    "Note: " + BaseName(sources_[n].request.path) + " begins at " +
                    capture::FormatLocalTime(clocks[n].first.time) +
                    ", a local time of the hour repeated when summer time ended; it was placed "
                    "by its tick counts or its file time (the manifest gives UTC offsets).");
            }
        }
        // Sorted only when every file's time is a date, else the requested order stands;
        // stable_sort keeps the requested order among equal starts.
        if (std::all_of(sources_.begin(), sources_.end(),
                        [](const Source& s) { return s.place.known; })) {
            std::stable_sort(sources_.begin(), sources_.end(),
                             [](const Source& a, const Source& b) {
                                 return a.place.firstUtcMs < b.place.firstUtcMs;
                             });
        }
        std::uint32_t address = 0;
        for (std::size_t n = 0; n < sources_.size(); ++n) {
            const Source& s = sources_[n];
            const std::uint32_t own = s.file.index().header.serverAddress;
            // A header address of 0 is unknown and goes with anything; the first nonzero address
            // binds all later files to that recorder.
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
                // Sorted files must not begin before the previous one's end; checked only when
                // both places are known.
                if (before.place.known && s.place.known &&
                    s.place.firstUtcMs < before.place.lastUtcMs) {
                    return Fail(ExportStatus::kOverlap,
                                BaseName(before.request.path) + " runs to " +
                                    capture::FormatLocalTime(end) + ", after " +
                                    BaseName(s.request.path) + " begins at " +
                                    capture::FormatLocalTime(begin) +
                                    ": the files hold the same time twice. Export them one "
                                    "at a time.");
                }
            }
            const std::uint32_t firstTick = s.file.index().frames[s.chosen.front()].record.tickMs;
            for (const std::size_t i : s.chosen) {
                const capture::FrameRecord& record = s.file.index().frames[i].record;
                // firstOfFile marks only the first kept picture of the second and later files, so
                // PictureStep does not trust a tick difference there without the local times.
                pictures_.push_back({record, n > 0 && i == s.chosen[0]});
                pictureBytes_ += record.length;
                // The moment of each picture, for its UTC offset: by the
                // tick count from the file's first one.
                const std::uint32_t since = record.tickMs - firstTick;
                std::optional<std::int64_t> utc;
                if (s.place.known && since < (1u << 31)) {
                    utc = s.place.firstUtcMs + since;
                } else if (const auto candidates = UtcCandidates(record.time);
                           !candidates.empty()) {
                    utc = candidates.front();
                }
                pictureUtc_.push_back(utc);
            }
        }
        recorderAddress_ = address;
        return std::nullopt;
    }

    // What the user must know about a damaged source: the export holds what
    // could be read, and the manifest lists the rest.
    void Warn(const Source& s) {
        // Each kind of damage found by the index gets its own line, added to the warnings that Run
        // appends to the message.
        const capture::RecordIndex& index = s.file.index();
        const std::string name = BaseName(s.request.path);
        if (!index.damaged.empty()) {
            result_.warnings.push_back(
                "Warning: " + name + " has " + std::to_string(index.DamagedBytes()) +
                " damaged bytes in " + std::to_string(index.damaged.size()) +
                " place(s); pictures there are missing from the export (see the manifest).");
        }
        if (!index.repaired.empty()) {
            result_.warnings.push_back("Warning: " + name + " has " +
                                       std::to_string(index.repaired.size()) +
                                       " picture(s) with a damaged frame record, read from its "
                                       "copy (see the manifest).");
        }
        if (index.cutTailBytes > 0) {
            result_.warnings.push_back("Warning: " + name + " ends in an unfinished picture (" +
                                       std::to_string(index.cutTailBytes) +
                                       " bytes); its recording was not closed normally.");
        }
    }

    double WriteShare() const {
        return request_.format == ExportFormat::kMatroska ? kCopyWriteShare : kEncodeWriteShare;
    }

    // The H.264 track can fail to be made, the JPEG copy track is always made. The first picture
    // is read before Start so that the track can Begin with it and its resolution; then every
    // chosen picture is written with its planned pts and duration, with a caption of its local
    // time over the same span.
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
        // Planned before anything is written; ptsMs and durationMs follow the positions of
        // pictures_, counted by at across all sources.
        timeline_ = PlanTimeline(pictures_);
        PendingFile& out = video_;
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
                // A read failing now, after the index was built, is reported as the file having
                // changed.
                if (!s.file.ReadPicture(i, jpeg)) {
                    return Fail(ExportStatus::kUnreadable,
                                s.request.path + ": picture " + std::to_string(i + 1) +
                                    " can't be read: the file changed during the export.");
                }
                const std::int64_t pts = timeline_.ptsMs[at], duration = timeline_.durationMs[at];
                if (!track->Write(muxer, jpeg, pts, duration, error) ||
                    !muxer.WriteCaption(TimeText(at), pts, duration, error)) {
                    return writeFailed(error);
                }
                bytes += jpeg.size();
                written_ = ++at;
                // Progress goes by bytes of pictures, not by count, scaled into the write share;
                // the max with 1 avoids a division by zero.
                Report(ExportStage::kWriting,
                       WriteShare() * static_cast<double>(bytes) /
                           static_cast<double>(std::max<std::uint64_t>(pictureBytes_, 1)));
            }
        }
        if (!track->End(muxer, error) || !muxer.Finish(error)) {
            return writeFailed(error);
        }
        // Pictures the track didn't use; the manifest's picture count subtracts them.
        leftOut_ = track->LeftOut();
        if (Stopped()) {
            return Fail(ExportStatus::kCancelled, "The export was cancelled.");
        }
        return std::nullopt;
    }

    // "2026-03-29 02:30:00.000 +02:00": the local time with its UTC offset.
    std::string TimeText(std::size_t picture) const {
        // The offset is added only when the fields form a plausible date and a UTC moment was
        // found for that picture; otherwise the bare local text.
        const capture::SystemTime& t = pictures_[picture].record.time;
        const std::string local = capture::FormatLocalTime(t);
        const bool date = t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
                          t.hour <= 23 && t.minute <= 59 && t.second <= 60;
        return date && pictureUtc_[picture] ? local + " " + UtcOffsetText(t, *pictureUtc_[picture])
                                            : local;
    }

    std::string Title() const {
        const auto& first = pictures_.front().record;
        std::string title = "Recording";
        if (recorderAddress_ != 0) {
            title += " of " + protocol::DottedFromNumber(recorderAddress_);
        }
        // The first 19 characters are "YYYY-MM-DD hh:mm:ss", without milliseconds; when the first
        // 11 ("YYYY-MM-DD ") agree, the end shows only its time.
        const std::string from = capture::FormatLocalTime(first.time).substr(0, 19);
        const std::string to = capture::FormatLocalTime(pictures_.back().record.time).substr(0, 19);
        // "2026-03-10 10:15:00 to 10:17:30" when both lie on one day.
        title += ", channel " + std::to_string(first.channel) + ", " + from + " to " +
                 (to.compare(0, 11, from, 0, 11) == 0 ? to.substr(11) : to);
        return title;
    }

    void ReportHashing(std::uint64_t exportDone) {
        // Export bytes hashed so far plus the hasher's running total, over all bytes to hash,
        // placed after the write share: a Matroska copy with half hashed gives 0.8 + 0.2 × 0.5 =
        // 0.9.
        const double share =
            static_cast<double>(exportDone + sourcesHashed_.load()) /
            static_cast<double>(std::max<std::uint64_t>(hashTotal_ + exportBytes_, 1));
        Report(ExportStage::kHashing, WriteShare() + (1 - WriteShare()) * share);
    }

    // The second core's part: every source file's SHA-256, in order.
    void HashSources(const std::stop_token& own) {
        std::uint64_t before = 0;
        for (const Source& s : sources_) {
            FileHash hash = HashFile(s.request.path, [&](std::uint64_t done) {
                sourcesHashed_ = before + done;
                return !own.stop_requested() && !Stopped();
            });
            before += hash.bytes;
            const bool ok = hash.ok();
            sourceHashes_.push_back(std::move(hash));
            if (!ok) {
                break;
            }
        }
        // Set last: the main thread reads sourceHashes_ only after seeing this flag and joining.
        sourcesDone_ = true;
    }

    // A missing entry, from a hasher that stopped early, counts as ECANCELED; a cancel leaves
    // error empty, which failed() in HashAndDescribe turns into a cancel result rather than a read
    // error.
    std::optional<HashedFile> SourceHash(std::size_t n, std::string& error) const {
        if (n >= sourceHashes_.size() || !sourceHashes_[n].ok()) {
            const int e = n < sourceHashes_.size() ? sourceHashes_[n].error : ECANCELED;
            error = e == ECANCELED || Stopped()
                        ? std::string()
                        : sources_[n].request.path + ": can't read: " + std::strerror(e) + ".";
            return std::nullopt;
        }
        return HashedFile{BaseName(sources_[n].request.path), sourceHashes_[n].bytes,
                          sourceHashes_[n].hex};
    }

    // A thread flushes the video while this one hashes it and then waits for the source hasher;
    // the manifest is written and flushed last. Each return after the flusher starts calls
    // videoFlushed first, so a flush failure is reported in place of a later error.
    std::optional<ExportResult> HashAndDescribe() {
        // hiddenPath is where the pending video lies before the commit; a size that can't be read
        // counts as 0.
        exportBytes_ =
            static_cast<std::uint64_t>(std::max<std::int64_t>(0, FileSizeOf(video_.hiddenPath())));
        std::string error;
        const auto failed = [&] {
            return error.empty() ? Fail(ExportStatus::kCancelled, "The export was cancelled.")
                                 : Fail(ExportStatus::kUnreadable, error);
        };
        // The export is hashed from the page cache while the disk takes it,
        // and its manifest is written and flushed meanwhile too; a flush that
        // fails still fails the export before anything is committed.
        int flushError = 0;
        std::jthread flusher([&] { flushError = video_.Finish(); });
        const auto videoFlushed = [&]() -> std::optional<ExportResult> {
            flusher.join();
            if (flushError != 0) {
                return Fail(ExportStatus::kWriteFailed,
                            request_.output + ": can't write: " + std::strerror(flushError) + ".");
            }
            return std::nullopt;
        };
        const FileHash exportHash = HashFile(video_.hiddenPath(), [&](std::uint64_t done) {
            ReportHashing(done);
            return !Stopped();
        });
        if (!exportHash.ok()) {
            if (auto flushFailed = videoFlushed()) {
                return flushFailed;
            }
            error = exportHash.error == ECANCELED
                        ? std::string()
                        : request_.output +
                              ": can't read back: " + std::strerror(exportHash.error) + ".";
            return failed();
        }
        // Bounded by the hasher, which stops when the export is stopped.
        while (!sourcesDone_.load()) {
            ReportHashing(exportHash.bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        sourceHasher_.join();
        ReportHashing(exportHash.bytes);
        ExportManifest& m = result_.manifest;
        m.exported = {BaseName(request_.output), exportHash.bytes, exportHash.hex};
        for (std::size_t n = 0; n < sources_.size(); ++n) {
            const Source& s = sources_[n];
            const auto hashed = SourceHash(n, error);
            if (!hashed) {
                if (auto flushFailed = videoFlushed()) {
                    return flushFailed;
                }
                return failed();
            }
            ManifestSource source;
            source.hashed = *hashed;
            source.firstPicture = s.chosen.front();
            source.lastPicture = s.chosen.back();
            source.pictures = s.chosen.size();
            const capture::RecordIndex& index = s.file.index();
            source.headerCurrent = index.HeaderAgrees();
            source.cutTailBytes = index.cutTailBytes;
            for (const auto& r : index.damaged) {
                source.damaged.push_back({r.offset, r.length});
            }
            for (const auto& r : index.repaired) {
                source.rebuiltRecords.push_back({r.offset, r.length});
            }
            m.sources.push_back(std::move(source));
        }
        m.createdBy = request_.createdBy;
        // Local time of the export, cut to seconds.
        m.created = capture::FormatLocalTime(capture::LocalTimeNow()).substr(0, 19);
        m.recorderAddress =
            recorderAddress_ != 0 ? protocol::DottedFromNumber(recorderAddress_) : std::string();
        m.model = sources_.front().file.index().header.model;
        for (const ExportPicture& p : pictures_) {
            AddOnce(m.channels, static_cast<int>(p.record.channel));
            AddOnce(m.resolutions, ResolutionText(p.record.resolution));
            AddOnce(m.qualities, std::string(capture::RecordedQualityName(p.record.quality)));
        }
        m.firstPicture = TimeText(0);
        m.lastPicture = TimeText(pictures_.size() - 1);
        // Pictures left out by the encoder are subtracted here and listed apart.
        m.pictures = pictures_.size() - leftOut_;
        m.leftOut = leftOut_;
        // Ends at the last picture's presentation time plus its duration, one frame interval.
        m.durationMs = timeline_.ptsMs.back() + timeline_.durationMs.back();
        m.frameIntervalMs = timeline_.frameIntervalMs;
        for (const ExportGap& g : timeline_.gaps) {
            // Each gap names the local times of the pictures on either side, at afterPicture and
            // afterPicture + 1.
            m.gaps.push_back({g.afterPicture, TimeText(g.afterPicture),
                              TimeText(g.afterPicture + 1), g.milliseconds});
        }
        const bool copy = request_.format == ExportFormat::kMatroska;
        m.container = copy ? "matroska" : "mp4";
        m.video = copy ? "mjpeg, the pictures as recorded" : "h264";
        PendingFile& file = manifest_;
        const std::string text = ManifestJson(m);
        // A failed create or write keeps its error, and Finish runs only after a clean write.
        int e = file.Create(result_.manifestPath);
        if (e == 0 &&
            !capture::WriteAt(
                file.fd(), 0,
                ConstBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
            e = errno;
        }
        if (e == 0) {
            e = file.Finish();
        }
        // The video flush is awaited before a manifest error is reported, so a video write failure
        // wins.
        if (auto flushFailed = videoFlushed()) {
            return flushFailed;
        }
        if (e != 0) {
            return Fail(ExportStatus::kWriteFailed,
                        result_.manifestPath + ": can't write: " + std::strerror(e) + ".");
        }
        return std::nullopt;
    }

    const ExportRequest& request_;
    const ExportProgressCallback& progress_;
    std::stop_token stop_;
    ExportResult result_;
    std::vector<Source> sources_;
    std::vector<ExportPicture> pictures_;
    std::vector<std::optional<std::int64_t>> pictureUtc_;  // beside pictures_
    std::uint64_t pictureBytes_ = 0;
    std::uint64_t hashTotal_ = 0;  // of the sources
    std::uint64_t exportBytes_ = 0;
    std::atomic<std::uint64_t> sourcesHashed_{0};
    std::atomic<bool> sourcesDone_{false};
    std::vector<FileHash> sourceHashes_;  // the hasher's until sourcesDone_
    ExportTimeline timeline_;
    std::uint32_t recorderAddress_ = 0;
    std::size_t written_ = 0;
    std::size_t leftOut_ = 0;
    PendingFile video_;
    PendingFile manifest_;
    // Declared last: stopped and joined before anything it reads goes.
    std::jthread sourceHasher_;
};

}  // namespace

ExportResult RunExport(const ExportRequest& request, const ExportProgressCallback& progress,
                       std::stop_token stop) {
    // The encoder's statistics are of no use to the user; errors still show.
    if (av_log_get_level() == AV_LOG_INFO) {
        av_log_set_level(AV_LOG_ERROR);
    }
    // The Job is a temporary living for the whole Run call, so its references to request and
    // progress stay valid.
    return Job(request, progress, std::move(stop)).Run();
}

}  // namespace travik::exporting
