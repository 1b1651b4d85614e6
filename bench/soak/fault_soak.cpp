// The fault soak: the whole desktop program (start-up, login dialog, viewer
// window, workers, capture side) against recorder-sim, run beside it, that
// injects a long sequence of faults while a manual recording and, every now
// and then, an alarm recording run. Afterwards:
//   - every record file passes `vsrtool verify`;
//   - every picture a record writer reported written is in its file, at its
//     number, byte for byte;
//   - the window still shows live pictures;
//   - threads, file descriptors, the engine's handles and the heap are back
//     to their level before the first fault.
// Prints those figures and exits 0 only when all of them hold. A bounded run
// for a person (bench/run-fault-soak), not a test.
//
//   fault_soak [--faults N] [--seed S] [--keep]
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "capture/record_index.h"
#include "capture/record_writer.h"
#include "core/app_kernel_object.h"
#include "dialogs/login_dialog.h"
#include "platform/sync.h"
#include "qt/viewer_program.h"
#include "viewer/pallad_dlg.h"
#include "viewer/picture_view.h"
#include "vsrtool.h"
#include "widgets/app_style.h"
#include "widgets/vtx_button.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count (its header is not installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace travik {
namespace {

constexpr char kPassword[] = "soak-pass";
constexpr int kRecoveryLimitMs = 90'000;  // a refused re-login waits 11 s a pass
// Long enough after a re-login for the life-time thread, which the pipeline
// restarts, to have ended its first wait (10 s) and, unlimited, ended.
constexpr int kSettleMs = 12'000;

// ---- what the record writers reported written ----

// What the journal keeps of a picture's bytes, and what a file's picture is
// compared with afterwards.
std::size_t PictureHash(const std::uint8_t* data, std::size_t size) {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(data), size));
}

// Kept in a file rather than in memory, so that the soak's own bookkeeping
// does not show in the heap it measures: one line per picture, "index size
// hash path", written with one write() from a buffer on the stack.
class WriteJournal {
  public:
    struct Entry {
        std::uint32_t index;
        std::size_t size;
        std::size_t hash;
    };
    explicit WriteJournal(std::string path)
        : path_(std::move(path)),
          fd_(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600)) {}
    ~WriteJournal() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0 && !failed_; }

    static void Observe(void* self, const std::string& path, std::uint32_t index,
                        ConstBytes picture) {
        auto& journal = *static_cast<WriteJournal*>(self);
        char line[PATH_MAX + 64];
        const int n = std::snprintf(line, sizeof line, "%u %zu %zu %s\n", index, picture.size(),
                                    PictureHash(picture.data(), picture.size()), path.c_str());
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof line ||
            ::write(journal.fd_, line, static_cast<std::size_t>(n)) != n) {
            journal.failed_ = true;
        }
    }

    std::map<std::string, std::vector<Entry>> Files() const {
        std::map<std::string, std::vector<Entry>> files;
        std::ifstream in(path_);
        Entry e{};
        std::string file;
        while (in >> e.index >> e.size >> e.hash && std::getline(in >> std::ws, file)) {
            files[file].push_back(e);
        }
        return files;
    }

  private:
    std::string path_;
    int fd_;
    std::atomic<bool> failed_{false};
};

// ---- recorder-sim, a process of its own ----

// The simulated recorder runs beside the client, as a recorder would, so that
// the levels measured here are the client's alone. Faults go to it as
// control commands on its standard input.
class SimProcess {
  public:
    ~SimProcess() { Stop(); }

    bool Start(const std::string& program, const std::string& passwordFile) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return false;
        }
        const std::vector<std::string> args = {
            program,
            "--user",
            "admin",
            "--password-file",
            passwordFile,
            "--port",
            "0",
            "--no-discovery",
            "--device-type",
            "0x84",  // its alarms start recordings
            "--standard",
            "N",
            "--fps",
            "25",
            "--cycle",
            "16",  // encoded once: the cores stay with the client
            "--reboot-silence",
            "500"};
        std::vector<char*> argv;  // made before the fork: the child only execs
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        if (pid_ < 0) {
            return false;
        }
        // "recorder-sim: serving on 127.0.0.1 port N"
        std::string text;
        char buffer[256];
        for (int waited = 0; waited < 200 && text.find('\n') == std::string::npos; ++waited) {
            pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, 100) == 1) {
                const ssize_t n = ::read(output_, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                text.append(buffer, static_cast<std::size_t>(n));
            }
        }
        const auto at = text.find(" port ");
        port_ = at == std::string::npos
                    ? 0
                    : static_cast<std::uint16_t>(std::strtoul(text.c_str() + at + 6, nullptr, 10));
        ::fcntl(output_, F_SETFL, O_NONBLOCK);
        return port_ != 0;
    }

    // Ends it with "quit", else by its PID.
    void Stop() {
        if (pid_ <= 0) {
            return;
        }
        Command("quit");
        int status = 0;
        for (int waited = 0; waited < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
            ::usleep(50'000);
        }
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        ::close(input_);
        ::close(output_);
        pid_ = -1;
    }

    std::uint16_t commandPort() const { return port_; }

    void SetAlarm(bool on) { Command(on ? "alarm on" : "alarm off"); }
    void DropStreamsAfter(int frames) { Command("drop " + std::to_string(frames)); }
    void StallStreams(int ms) { Command("stall " + std::to_string(ms)); }
    void SetGarbage(int bytes) { Command("garbage " + std::to_string(bytes)); }
    void SetWriteSplit(int low, int high) {
        Command("split " + std::to_string(low) + " " + std::to_string(high));
    }
    void SetDribble(int bytes, int ms) {
        Command("dribble " + std::to_string(bytes) + " " + std::to_string(ms));
    }
    void RefuseLogins(int count, const char* status) {
        Command("refuse-login " + std::to_string(count) + " " + status);
    }
    void RefuseCommands(int count) { Command("refuse " + std::to_string(count)); }
    void Reboot() { Command("reboot"); }
    void ClearFaults() { Command("clear"); }

  private:
    void Command(const std::string& command) {
        // Its answers are not needed: drained so that its pipe never fills.
        char buffer[4096];
        while (::read(output_, buffer, sizeof buffer) > 0) {
        }
        const std::string line = command + "\n";
        if (::write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            std::fprintf(stderr, "soak: recorder-sim did not take \"%s\"\n", command.c_str());
        }
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::uint16_t port_ = 0;
};

// ---- resource levels of this process ----

struct Levels {
    int threads = 0;
    int fds = 0;
    std::size_t handles = 0;
    std::size_t heapBytes = 0;
    long rssKb = 0;
};

int CountEntries(const char* folder) {
    DIR* dir = ::opendir(folder);
    if (dir == nullptr) {
        return -1;
    }
    int n = 0;
    while (const dirent* e = ::readdir(dir)) {
        n += e->d_name[0] != '.';
    }
    ::closedir(dir);
    return n;
}

Levels Measure() {
    Levels l;
    l.threads = CountEntries("/proc/self/task");
    l.fds = CountEntries("/proc/self/fd") - 1;  // the one reading the folder
    l.handles = platform::OpenHandleCount();
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own allocator; its quarantine makes the resident size grow.
    l.heapBytes = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = ::mallinfo2();
    l.heapBytes = heap.uordblks + heap.hblkhd;
#endif
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    l.rssKb = resident * (::sysconf(_SC_PAGESIZE) / 1024);
    return l;
}

// ---- the fault sequence ----

enum class Fault {
    kDrop,       // the stream ends after a few more pictures
    kStall,      // the stream sends nothing for a while (shorter than the receive limit)
    kLongStall,  // longer than the receive limit: the client gives the stream up
    kGarbage,    // junk bytes between records
    kSplit,      // records written in small pieces
    kDribble,    // a few bytes at a time
    kRefusal,    // the stream drops and the next login or command is refused
    kReboot,     // the recorder reboots
    kAlarmFlap,  // the alarm goes on and off quickly
    kCount
};

constexpr std::array<const char*, static_cast<int>(Fault::kCount)> kFaultNames = {
    "drop",    "stall",   "long stall", "garbage",   "split",
    "dribble", "refusal", "reboot",     "alarm flap"};
// Weights: the faults that make the client wait out a refused login or a
// receive time-out are rarer, so that the soak stays within the half hour.
constexpr std::array<int, static_cast<int>(Fault::kCount)> kFaultWeights = {15, 15, 1, 14, 14,
                                                                            10, 3,  3, 25};

struct Figures {
    std::array<int, static_cast<int>(Fault::kCount)> injected{};
    int alarmToggles = 0;
    int loginAttempts = 0;
    int reconnects = 0;  // login attempts after which pictures came again
    int unrecovered = 0;
    std::map<std::uint32_t, int> messages;
    std::uint64_t presented = 0;
};

bool WaitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

void Pause(int ms) {
    WaitUntil([] { return false; }, ms);
}

class Soak {
  public:
    Soak(SimProcess& recorder, ui::CPalladDlg& window, int faults, unsigned seed)
        : recorder_(recorder), window_(window), faults_(faults), random_(seed) {}

    // Runs in the viewer window's event loop; false when the start failed.
    bool Run() {
        window_.SetStatusObserver([this](const QString& line) {
            if (line == "Start login") {
                EndLoginAttempt();
                ++figures.loginAttempts;
                loginAt_ = window_.picture()->presentedCount();
                inLogin_ = true;
            }
        });
        AppKernelObject& k = *g_lpAppKernelObject;
        if (!PicturesFlow(25, 30'000)) {
            std::fprintf(stderr, "soak: no pictures after the login\n");
            return false;
        }
        window_.Control(ui::CPalladDlg::kIdRecord)->click();
        if (!WaitUntil([&] { return k.f_ManualRecording.load() != 0; }, 10'000)) {
            std::fprintf(stderr, "soak: the manual recording did not start\n");
            return false;
        }
        // Once through an alarm recording and a re-login before the first
        // measurement, so that what they set up once and hold until the next
        // time (the sound thread's buffers, the last re-login thread's handle)
        // counts as the starting level.
        if (!AlarmRecordingOnceAround()) {
            std::fprintf(stderr, "soak: no alarm recording before the faults\n");
            return false;
        }
        recorder_.DropStreamsAfter(1);
        if (!WaitUntil([this] { return figures.loginAttempts > 0; }, 30'000) ||
            !PicturesFlow(25, kRecoveryLimitMs)) {
            std::fprintf(stderr, "soak: no re-login before the faults\n");
            return false;
        }
        figures.loginAttempts = 0;
        figures.reconnects = 0;
        Pause(kSettleMs);
        before = Measure();
        const auto started = std::chrono::steady_clock::now();

        std::discrete_distribution<int> pick(kFaultWeights.begin(), kFaultWeights.end());
        for (int i = 0; i < faults_; ++i) {
            if (Chance(0.25)) {
                alarm_ = !alarm_;
                recorder_.SetAlarm(alarm_);
                ++figures.alarmToggles;
            }
            const auto fault = static_cast<Fault>(pick(random_));
            Inject(fault);
            ++figures.injected[static_cast<int>(fault)];
            if (!PicturesFlow(3, kRecoveryLimitMs)) {
                ++figures.unrecovered;
                std::fprintf(stderr, "soak: no pictures %d s after fault %d (%s)\n",
                             kRecoveryLimitMs / 1000, i + 1, kFaultNames[static_cast<int>(fault)]);
            }
            if ((i + 1) % 50 == 0) {
                std::printf("  %4d faults, %d reconnects, %.0f s\n", i + 1, figures.reconnects,
                            Seconds(started));
                std::fflush(stdout);
            }
        }
        soakSeconds = Seconds(started);

        // Back to the starting state: no fault, no alarm, the alarm recording
        // closed, the manual recording running.
        recorder_.ClearFaults();
        recorder_.SetAlarm(false);
        alarm_ = false;
        WaitUntil(
            [&] { return k.f_AlarmRecording.load() == 0 && k.b_AlarmRecordState.load() == 0; },
            kRecoveryLimitMs);
        if (!k.f_ManualRecording) {
            std::fprintf(stderr, "soak: the manual recording was not running at the end\n");
            manualLost = true;
        }
        Pause(kSettleMs);
        after = Measure();
        const std::uint64_t at = window_.picture()->presentedCount();
        Pause(2'000);
        liveAtEnd = window_.picture()->presentedCount() >= at + 25 &&
                    window_.StaleNotice().isEmpty() && window_.StatusText().startsWith("FR:");
        endStatus = window_.StatusText();
        figures.presented = window_.picture()->presentedCount();

        window_.Control(ui::CPalladDlg::kIdRecord)->click();
        WaitUntil([&] { return k.f_ManualRecording.load() == 0; }, 10'000);
        return true;
    }

    void OnMessage(std::uint32_t number) { ++figures.messages[number]; }

    Figures figures;
    Levels before, after;
    double soakSeconds = 0;
    bool liveAtEnd = false;
    bool manualLost = false;
    QString endStatus;

  private:
    static double Seconds(std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    bool PicturesFlow(std::uint64_t more, int limitMs) {
        const std::uint64_t target = window_.picture()->presentedCount() + more;
        const bool flowing =
            WaitUntil([&] { return window_.picture()->presentedCount() >= target; }, limitMs);
        EndLoginAttempt();
        return flowing;
    }

    // A login attempt that pictures followed was a reconnect.
    void EndLoginAttempt() {
        if (inLogin_ && window_.picture()->presentedCount() > loginAt_) {
            ++figures.reconnects;
        }
        inLogin_ = false;
    }

    bool AlarmRecordingOnceAround() {
        AppKernelObject& k = *g_lpAppKernelObject;
        recorder_.SetAlarm(true);
        const bool started = WaitUntil([&] { return k.f_AlarmRecording.load() != 0; }, 20'000);
        Pause(1'000);
        recorder_.SetAlarm(false);
        return started && WaitUntil(
                              [&] {
                                  return k.f_AlarmRecording.load() == 0 &&
                                         k.b_AlarmRecordState.load() == 0;
                              },
                              30'000);
    }

    void Inject(Fault fault) {
        switch (fault) {
            case Fault::kDrop:
                recorder_.DropStreamsAfter(Between(1, 40));
                break;
            case Fault::kStall:
                recorder_.StallStreams(Between(100, 3'000));
                Pause(Between(100, 1'000));
                break;
            case Fault::kLongStall:
                recorder_.StallStreams(12'000);
                Pause(12'500);
                break;
            case Fault::kGarbage:
                recorder_.SetGarbage(Between(1, 9'000));
                Pause(Between(100, 1'000));
                recorder_.SetGarbage(0);
                break;
            case Fault::kSplit: {
                const int low = Between(1, 200);
                recorder_.SetWriteSplit(low, low + Between(0, 3'000));
                Pause(Between(100, 1'000));
                recorder_.SetWriteSplit(0, 0);
                break;
            }
            case Fault::kDribble:
                recorder_.SetDribble(Between(64, 2'048), Between(0, 3));
                Pause(Between(100, 1'000));
                recorder_.SetDribble(0, 0);
                break;
            case Fault::kRefusal:
                if (Chance(0.5)) {
                    // Wrong password or too many users.
                    recorder_.RefuseLogins(1, Chance(0.5) ? "0xFFFC" : "0xFFFD");
                } else {
                    recorder_.RefuseCommands(1);
                }
                recorder_.DropStreamsAfter(1);
                break;
            case Fault::kReboot:
                recorder_.Reboot();
                break;
            case Fault::kAlarmFlap:
                for (int n = Between(2, 6); n > 0; --n) {
                    recorder_.SetAlarm(true);
                    Pause(Between(20, 400));
                    recorder_.SetAlarm(false);
                    Pause(Between(20, 400));
                }
                recorder_.SetAlarm(alarm_);
                break;
            case Fault::kCount:
                break;
        }
    }

    SimProcess& recorder_;
    ui::CPalladDlg& window_;
    int faults_;
    std::mt19937 random_;
    bool alarm_ = false;
    bool inLogin_ = false;
    std::uint64_t loginAt_ = 0;
};

struct FileCheck {
    int files = 0;
    int alarmFiles = 0;
    int verified = 0;
    std::uint64_t picturesInFiles = 0;
    std::uint64_t reported = 0;
    std::uint64_t lost = 0;
    std::vector<std::string> problems;
};

// Every record file verifies, and holds every picture reported written.
FileCheck CheckFiles(const std::string& folder, const WriteJournal& journal) {
    FileCheck check;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        ++check.files;
        check.alarmFiles += std::filesystem::path(path).filename().string().rfind("Alarm", 0) == 0;
        std::ostringstream out, err;
        if (vsrtool::Run({"verify", path}, out, err) == vsrtool::kExitOk) {
            ++check.verified;
        } else {
            check.problems.push_back(path + ": " + out.str() + err.str());
        }
    }
    const auto files = journal.Files();
    for (const auto& [path, entries] : files) {
        check.reported += entries.size();
        capture::RecordFile file;
        const bool opened = file.Open(path).ok();
        if (opened) {
            check.picturesInFiles += file.index().frames.size();
        }
        std::vector<std::uint8_t> picture;
        for (const auto& e : entries) {
            const bool same = opened && file.ReadPicture(e.index, picture) &&
                              picture.size() == e.size &&
                              PictureHash(picture.data(), picture.size()) == e.hash;
            if (!same) {
                ++check.lost;
                if (check.problems.size() < 20) {
                    check.problems.push_back(path + ": picture " + std::to_string(e.index) +
                                             " reported written is missing or differs");
                }
            }
        }
    }
    return check;
}

void PrintLevels(const char* when, const Levels& l) {
    std::printf("  %-7s threads %3d  fds %3d  handles %4zu  heap %8.2f MiB  rss %8.2f MiB\n", when,
                l.threads, l.fds, l.handles, l.heapBytes / 1048576.0, l.rssKb / 1024.0);
}

std::string MakeFolder() {
    char name[] = "/tmp/travik-soak-XXXXXX";
    const char* made = ::mkdtemp(name);
    return made != nullptr ? std::string(made) + "/" : std::string();
}

}  // namespace
}  // namespace travik

// The off-screen platform's notices about window masks and size hints.
void QuietOffscreenNotices(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (message.startsWith("This plugin does not support")) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int main(int argc, char** argv) {
    using namespace travik;
    int faults = 1000;
    unsigned seed = 1;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--faults" && i + 1 < argc) {
            faults = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--keep") {
            keep = true;
        } else {
            std::fprintf(stderr, "usage: fault_soak [--faults N] [--seed S] [--keep]\n");
            return 2;
        }
    }
    if (faults < 1 || faults > 100'000) {
        std::fprintf(stderr, "fault_soak: --faults takes 1..100000\n");
        return 2;
    }
    // No screen needed: the window paints off screen unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(QuietOffscreenNotices);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QByteArray("/tmp/runtime-") + QByteArray::number(::getuid()));
    }
    QApplication app(argc, argv);
    ui::ApplyApplicationStyle(app);

    // The program's folder: the skin and the command file of the build,
    // settings pointing at the simulated recorder, records in a folder of
    // their own. HOME inside it too (the desktop folder, the profile).
    const std::string dir = MakeFolder();
    if (dir.empty()) {
        std::perror("fault_soak: temporary folder");
        return 1;
    }
    const std::string bin = QCoreApplication::applicationDirPath().toStdString() + "/";
    const std::string records = dir + "records";
    std::error_code error;
    std::filesystem::create_directory_symlink(bin + "BMP", dir + "BMP", error);
    std::filesystem::copy_file(bin + "CtrlFile.ini", dir + "CtrlFile.ini", error);
    std::filesystem::create_directories(records);
    std::filesystem::create_directories(dir + "home");
    ::setenv("HOME", (dir + "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "home/.config").c_str(), 1);

    // A simulator that died must not take the soak with it on the next command.
    ::signal(SIGPIPE, SIG_IGN);
    const std::string passwordFile = dir + "password";
    {
        std::ofstream password(passwordFile);
        password << kPassword << "\n";
    }
    SimProcess recorder;
    if (!recorder.Start(bin + "recorder-sim", passwordFile)) {
        std::fprintf(stderr, "fault_soak: recorder-sim did not start\n");
        return 1;
    }
    {
        std::ofstream settings(dir + "Setting.ini");
        settings << "[QXC519s]\nUsername=admin\nServerIP=127.0.0.1\nServer Name=127.0.0.1\n"
                 << "ServerPort=" << recorder.commandPort() << "\nImage Resolution=1\n"
                 << "Record Path=" << records << "\n";
    }

    WriteJournal journal(dir + "written.journal");
    if (!journal.ok()) {
        std::perror("fault_soak: journal");
        return 1;
    }
    capture::SetFrameWrittenObserver(&WriteJournal::Observe, &journal);

    std::printf("fault soak: %d faults, seed %u, folder %s\n", faults, seed, dir.c_str());
    std::fflush(stdout);
    std::unique_ptr<Soak> soak;
    bool ran = false;
    ui::ViewerProgramOptions options;
    options.moduleDirectory = dir;
    options.languageId = 1033;
    options.capture.audioOutput = [] {
        return std::unique_ptr<capture::AudioOutput>(new capture::NullAudioOutput);
    };
    options.loginShown = [](dialogs::RDlgLgoin& dialog) {
        dialog.findChild<QLineEdit*>(QString::number(dialogs::RDlgLgoin::kIdPassword))
            ->setText(kPassword);
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.findChild<QAbstractButton*>(QString::number(dialogs::RDlgLgoin::kIdOk))->click();
        });
    };
    // The soak runs in the window's event loop once the window is up.
    options.windowCreated = [&](ui::CPalladDlg& window) {
        soak = std::make_unique<Soak>(recorder, window, faults, seed);
        QTimer::singleShot(0, &window, [&soak, &window, &ran] {
            ran = soak->Run();
            window.close();
        });
    };
    ui::ViewerProgram program(std::move(options));
    program.messages().SetBoxObserver([&soak](QMessageBox& box, std::uint32_t number) {
        // Noted, and answered as a user would so that the soak goes on.
        if (soak) {
            soak->OnMessage(number);
        }
        QTimer::singleShot(50, &box, [&box] { box.accept(); });
    });
    const int exitCode = program.Run();
    capture::SetFrameWrittenObserver(nullptr, nullptr);
    recorder.Stop();
    if (!ran || !soak) {
        std::fprintf(stderr, "fault_soak: the soak did not run (program exit %d)\n", exitCode);
        return 1;
    }

    const Figures& f = soak->figures;
    const FileCheck files = CheckFiles(records, journal);
    std::printf("faults injected: %d in %.0f s", faults, soak->soakSeconds);
    for (std::size_t i = 0; i < kFaultNames.size(); ++i) {
        std::printf("%s %s %d", i == 0 ? " (" : ",", kFaultNames[i], f.injected[i]);
    }
    std::printf("), alarm switched %d times\n", f.alarmToggles);
    std::printf("reconnects: %d (login attempts %d); not recovered within %d s: %d\n", f.reconnects,
                f.loginAttempts, kRecoveryLimitMs / 1000, f.unrecovered);
    std::printf("messages shown:");
    for (const auto& [number, count] : f.messages) {
        std::printf(" %u x%d", number, count);
    }
    std::printf("%s\n", f.messages.empty() ? " none" : "");
    std::printf("pictures presented: %llu; live at the end: %s (\"%s\")\n",
                static_cast<unsigned long long>(f.presented), soak->liveAtEnd ? "yes" : "NO",
                qPrintable(soak->endStatus.trimmed()));
    std::printf("record files: %d (%d of alarms), passing vsrtool verify: %d\n", files.files,
                files.alarmFiles, files.verified);
    std::printf("pictures reported written: %llu, in the files: %llu, lost: %llu\n",
                static_cast<unsigned long long>(files.reported),
                static_cast<unsigned long long>(files.picturesInFiles),
                static_cast<unsigned long long>(files.lost));
    for (const std::string& problem : files.problems) {
        std::printf("  %s\n", problem.c_str());
    }
    std::printf("resources (manual recording running, no alarm, pictures flowing):\n");
    PrintLevels("before", soak->before);
    PrintLevels("after", soak->after);

    // The heap may differ by what allocator caches and Qt's glyph and style
    // caches hold; a leak of a picture buffer or a file's state per fault
    // would be far above this over a thousand faults.
    constexpr std::size_t kHeapSlack = 1 << 20;
    const bool resourcesBack = soak->after.threads == soak->before.threads &&
                               soak->after.fds == soak->before.fds &&
                               soak->after.handles == soak->before.handles &&
                               soak->after.heapBytes <= soak->before.heapBytes + kHeapSlack;
    const bool ok = journal.ok() && files.lost == 0 && files.verified == files.files &&
                    files.reported > 0 && soak->liveAtEnd && !soak->manualLost &&
                    f.unrecovered == 0 && resourcesBack;
    std::printf("result: %s\n", ok ? "PASS" : "FAIL");
    if (!keep) {
        std::filesystem::remove_all(dir, error);
    } else {
        std::printf("kept: %s\n", dir.c_str());
    }
    return ok ? 0 : 1;
}
