// watch: the live pictures through the viewer's receiver, assembler, show
// thread and message thread, one line per picture.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "commands.h"
#include "engine_session.h"
#include "exit_status.h"
#include "interrupt.h"
#include "platform/sync.h"
#include "resources/string_ids.h"
#include "video/frame_record.h"
#include "video/receiver.h"
#include "watch_pipeline.h"

namespace travik::ctl {
namespace {

using Clock = std::chrono::steady_clock;

// The command's loop checks limits, Ctrl-C, save failures and thread state once per interval, so
// an ending is seen at most about 20 ms late.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// After the stream ended, pictures still in the pipeline are shown as long
// as one follows another within this time.
constexpr auto kDrainQuiet = std::chrono::milliseconds(300);

// A limit is empty when its option was not given; frames and seconds are range-checked by
// ReadLimits, the folder is not.
struct WatchLimits {
    std::optional<long long> frames;
    std::optional<long long> seconds;
    std::optional<std::string> saveDir;
};

// What a picture's frame header said, from the assembly buffer or, when the
// header is not there, from the shared record.
struct PictureFacts {
    // True only when a frame header was found at the start of the assembly buffer and its length
    // matched the JPEG handed to the observer.
    bool fromHeader = false;
    video::FrameHeader header;
    // When fromHeader, this views the assembly buffer just after the header; otherwise it is the
    // JPEG passed to OnPicture.
    ConstBytes received;  // the JPEG as it arrived
};

// QualityFromCode gives a 1-based quality, so quality 1 picks the kQualityHigh text and 2 the next
// message id; a code it does not know prints "?".
std::string QualityName(std::uint8_t code) {
    const auto quality = video::QualityFromCode(code);
    if (!quality) {
        return "?";
    }
    return MessageText(msg::kQualityHigh + *quality - 1u);
}

// Copies up to the first zero byte or all 16 bytes, replacing control bytes and bytes 0x7F and
// above with '?'.
std::string StatusTextOf(const std::array<char, 16>& text) {
    std::string s;
    for (const char c : text) {
        if (c == '\0') {
            break;
        }
        s += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) ? '?'
                                                                                             : c;
    }
    return s;
}

// Only trailing spaces are removed; leading ones and other white space stay.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Its callbacks run on the message thread while the command's loop reads pictures(), lastPicture()
// and saveFailed(), which is why those counters are atomics.
class Watcher {
  public:
    Watcher(Output& out, const WatchLimits& limits) : out_(out), limits_(limits) {}

    // On the message thread, for every picture the presenter takes.
    void OnPicture(ConstBytes jpeg, const video::Picture* decoded) {
        // With --frames 3, a fourth picture arriving before the loop stops is dropped, so no
        // picture event or file goes past the limit.
        if (limits_.frames && pictures_ >= static_cast<std::uint64_t>(*limits_.frames)) {
            return;  // the command is ending; exactly N pictures are reported
        }
        const PictureFacts facts = Facts(jpeg);
        // The count is raised before saving, so indexes start at 1 and the first file is
        // picture-000001.jpg.
        const std::uint64_t index = ++pictures_;
        // The steady-clock tick count is stored rather than a time_point so that it fits an
        // atomic; lastPicture() rebuilds the time_point from it.
        lastPicture_ = Clock::now().time_since_epoch().count();
        // A failed save only sets the flag; the picture is still reported, and the loop stops the
        // watch on its next poll.
        if (limits_.saveDir && !Save(index, facts.received)) {
            saveFailed_ = true;
        }
        const auto& h = facts.header;
        // The header's size is preferred; without it the decoded size is used, and 0x0 when the
        // picture could not be decoded.
        const int width = facts.fromHeader ? h.width : (decoded ? decoded->Width() : 0);
        const int height = facts.fromHeader ? h.height : (decoded ? decoded->Height() : 0);
        const std::string status = StatusTextOf(h.statusText);
        const std::string result = decoded ? "decoded" : "not decoded";
        Json event = Json::MakeObject();
        event.Add("event", "picture")
            .Add("index", index)
            .Add("width", width)
            .Add("height", height)
            .Add("channel", h.channel)
            .Add("quality", QualityName(h.quality))
            .Add("flags", h.flags)
            .Add("alarm", h.Alarm())
            .Add("retr", h.RetrOn())
            .Add("alarmDetail", h.alarmDetail)
            .Add("statusText", status)
            .Add("jpegLength", jpeg.size())
            .Add("decoded", decoded != nullptr);
        if (decoded) {
            event.Add("decodedWidth", decoded->Width()).Add("decodedHeight", decoded->Height());
        }
        // snprintf cuts the line at 255 characters if the fields run long.
        char line[256];
        std::snprintf(
            line, sizeof line,
            "#%-6llu %4dx%-4d CH%u  %-6s flags=0x%02X%s detail=%-3u \"%s\"  jpeg=%-6zu %s",
            static_cast<unsigned long long>(index), width, height, h.channel,
            QualityName(h.quality).c_str(), h.flags,
            h.Alarm() ? (h.RetrOn() ? " ALARM RETR" : " ALARM") : (h.RetrOn() ? " RETR" : ""),
            h.alarmDetail, status.c_str(), jpeg.size(), result.c_str());
        out_.Event(event, line);
    }

    // On the message thread, every 2 seconds of stream.
    void OnStatus(const std::string& text) {
        float frameRate = 0;
        unsigned long dataRate = 0;
        // Only text in the statistics shape becomes an event; "FR:12.5 fps DR:340 kbps" gives
        // frameRate 12.5 and dataRateKbps 340, anything else is ignored.
        if (std::sscanf(text.c_str(), "FR:%f fps DR:%lu kbps", &frameRate, &dataRate) != 2) {
            return;  // not a statistics line
        }
        Json event = Json::MakeObject();
        event.Add("event", "statistics")
            .Add("frameRate", static_cast<double>(frameRate))
            .Add("dataRateKbps", dataRate)
            .Add("text", Trimmed(text));
        out_.Event(event, Trimmed(text));
    }

    std::uint64_t pictures() const { return pictures_; }
    bool saveFailed() const { return saveFailed_; }
    Clock::time_point lastPicture() const {
        return Clock::time_point(Clock::duration(lastPicture_.load()));
    }

  private:
    // Reads the global kernel object directly, the same one the assembler fills, without taking
    // any lock here.
    static PictureFacts Facts(ConstBytes jpeg) {
        const AppKernelObject& k = *g_lpAppKernelObject;
        PictureFacts facts;
        // The assembler waits for the picture slot before it gathers the next
        // record, so the header of this picture still leads its buffer.
        const ConstBytes assembly(k.lpb_JPEGImageBuffer.get(), kJpegImageBufferSize);
        // The offset must equal the header size and the probe bytes must look like a frame record
        // before the header is parsed from the buffer start.
        if (k.dw_JPEGImageBufferOffset == video::kFrameHeaderSize &&
            video::IsFrameRecord(assembly.first(video::kFrameProbeSize))) {
            facts.header = video::ParseFrameHeader(assembly);
            // A length that differs from the JPEG size means the buffer holds another record, so
            // the fallback below is used.
            if (facts.header.length == jpeg.size()) {
                facts.fromHeader = true;
                facts.received = assembly.subspan(video::kFrameHeaderSize, jpeg.size());
                return facts;
            }
        }
        // Fallback: the shared kernel fields give status, channel and detail; width and height
        // stay 0, so OnPicture takes them from the decoded picture.
        facts.header = {};
        facts.header.statusText = k.ab_StatusText.Get();
        facts.header.channel = k.b_CurrentChannel;
        facts.header.alarmDetail = k.b_AlarmDetail;
        static constexpr std::uint8_t kCodes[] = {'U', 'K', '2'};
        const std::uint8_t quality = k.b_ImageQuality;
        // Kernel quality 1, 2 or 3 becomes the header code 'U', 'K' or '2'; any other value gives
        // code 0.
        facts.header.quality = quality >= 1 && quality <= 3 ? kCodes[quality - 1] : 0;
        facts.received = jpeg;
        return facts;
    }

    // Names are zero-padded to six digits; trunc overwrites a file of the same name, and false
    // comes back if opening or writing left the stream failed.
    bool Save(std::uint64_t index, ConstBytes jpeg) const {
        char name[32];
        std::snprintf(name, sizeof name, "picture-%06llu.jpg",
                      static_cast<unsigned long long>(index));
        std::ofstream file(std::filesystem::path(*limits_.saveDir) / name,
                           std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
        return static_cast<bool>(file);
    }

    Output& out_;
    const WatchLimits& limits_;
    std::atomic<std::uint64_t> pictures_{0};
    std::atomic<Clock::rep> lastPicture_{0};
    std::atomic<bool> saveFailed_{false};
};

// The first bad option sets `error` and ends the parse; the save folder is taken as written and
// checked by the caller.
std::optional<WatchLimits> ReadLimits(Context& context, std::string& error) {
    WatchLimits limits;
    if (const auto text = context.args.Value("frames")) {
        limits.frames = ParseNumber(*text, 1, 100'000'000);
        if (!limits.frames) {
            error = "--frames must be a number from 1 to 100000000";
            return std::nullopt;
        }
    }
    if (const auto text = context.args.Value("seconds")) {
        limits.seconds = ParseNumber(*text, 1, 10'000'000);
        if (!limits.seconds) {
            error = "--seconds must be a number from 1 to 10000000";
            return std::nullopt;
        }
    }
    limits.saveDir = context.args.Value("save");
    return limits;
}

}  // namespace

int RunWatchCommand(Context& context) {
    if (context.args.words.size() > 1) {
        return UsageError(context, "watch takes no arguments besides its options");
    }
    std::string error;
    const auto limits = ReadLimits(context, error);
    if (!limits) {
        return UsageError(context, error);
    }
    // The error_code keeps create_directories from throwing; is_directory decides, so an existing
    // folder passes and a path that is a file fails.
    if (limits->saveDir) {
        std::error_code failure;
        std::filesystem::create_directories(*limits->saveDir, failure);
        if (!std::filesystem::is_directory(*limits->saveDir)) {
            context.out.Error("can't create the folder '" + *limits->saveDir + "'");
            return kExitLocalFile;
        }
    }

    EngineSession session(context.out);
    Watcher watcher(context.out, *limits);
    video::Presenter presenter;
    // The observer is set before login and the pipeline; watcher is declared before pipeline, so
    // it outlives every thread the pipeline stops.
    presenter.SetObserver([&watcher](ConstBytes jpeg, const video::Picture* decoded) {
        watcher.OnPicture(jpeg, decoded);
    });
    if (const int status = ConnectAndLogin(session, context.common, context.io)) {
        return status;
    }
    // Status lines reach the watcher only from here on; lines that are not statistics are dropped
    // by OnStatus.
    session.window().statusSink = [&watcher](const std::string& text) { watcher.OnStatus(text); };
    // From here Ctrl-C ends the watch in order: the loop sees it, stops the
    // pipeline and prints the end line.
    platform::StopDeferral orderly;
    WatchPipeline pipeline(presenter);
    if (!pipeline.Start()) {
        context.out.Error("the picture pipeline could not be set up");
        return kExitLocalFile;
    }
    AppKernelObject& k = session.kernel();
    // The stream starts only after Start succeeded; a failed Start returns with the session open
    // but no stream requested.
    pipeline.StartStream();

    const auto started = Clock::now();
    std::string reason;
    int status = kExitOk;
    std::optional<Clock::time_point> streamEnded;
    // Checks run in a fixed order, so a frame limit reached in the same poll as Ctrl-C ends with
    // reason "frames".
    for (;;) {
        if (limits->frames && watcher.pictures() >= static_cast<std::uint64_t>(*limits->frames)) {
            reason = "frames";
            break;
        }
        if (Interrupted()) {
            reason = "interrupted";
            status = InterruptStatus();
            break;
        }
        if (limits->seconds && Clock::now() - started >= std::chrono::seconds(*limits->seconds)) {
            reason = "seconds";
            break;
        }
        if (watcher.saveFailed()) {
            context.out.Error("can't write a picture into '" + *limits->saveDir + "'");
            reason = "save failed";
            status = kExitLocalFile;
            break;
        }
        // A zero wait result is taken as the receiver thread having ended; its time is recorded
        // once and not updated.
        if (!streamEnded && platform::WaitOne(k.h_GetJpegImageThread, 0) == 0) {
            streamEnded = Clock::now();
        }
        if (streamEnded) {
            // Drain: the watch ends once 300 ms pass after both the stream end and the last
            // picture; a picture 200 ms after the end moves the stop to 500 ms after it.
            const auto last = std::max(*streamEnded, watcher.lastPicture());
            if (Clock::now() - last >= kDrainQuiet) {
                std::uint32_t code = 0;
                platform::GetThreadExitCode(k.h_GetJpegImageThread, &code);
                // A receiver exit code of 0 is reported as a stream that never opened; any other
                // code as one that ended.
                if (code == 0) {
                    context.out.Error("the picture stream could not be opened");
                } else {
                    context.out.Error(
                        "the picture stream ended: the recorder closed it or sent nothing for " +
                        std::to_string(video::kReceiveTimeoutSeconds) + " s");
                }
                reason = "stream ended";
                status = kExitConnection;
                break;
            }
        } else if (platform::WaitOne(k.h_ComposeImageDataThread, 0) == 0) {
            context.out.Error("the frame assembler stopped: the stream is not a picture stream");
            reason = "assembler stopped";
            status = kExitProtocol;
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    // Every way out of the loop stops the pipeline before the end event is printed with the final
    // count.
    pipeline.Stop();
    // Elapsed time runs from the start of streaming and includes any drain time.
    const auto elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    Json end = Json::MakeObject();
    end.Add("event", "end")
        .Add("pictures", watcher.pictures())
        .Add("seconds", elapsed)
        .Add("reason", reason);
    char line[128];
    std::snprintf(line, sizeof line, "%llu pictures in %.1f s (%s)",
                  static_cast<unsigned long long>(watcher.pictures()), elapsed, reason.c_str());
    context.out.Event(end, line);
    return status;
}

}  // namespace travik::ctl
