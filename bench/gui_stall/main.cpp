// GUI-stall benchmark: how late the viewer's event loop runs while a user
// works the window against a slow recorder.
//
// The whole program (login, viewer window, every worker) runs against a
// recorder-sim that answers every command 300 ms late, with an alarm
// flapping and R.E.T.R. on (bench/run-gui-stall-bench starts it; it runs as
// a process of its own so that any build of the client can be measured
// against the same simulator). A timer on the GUI thread asks for a tick
// every 5 ms; a tick's lateness is its interval minus 5 ms. A driver thread
// plays the user, posting to the GUI thread as the window system would
// (key events queue while the window is busy): hold an arrow key 2 s,
// DISCONNECT/CONNECT ten times, both channels, resolution and quality, the
// configuration sheet opened and closed. Message boxes are clicked away
// after 200 ms, as a person at the station would.
//
// Usage (under a display, e.g. xvfb-run -a):
//   gui_stall_bench DATA_DIR PORT PASSWORD
//   DATA_DIR holds BMP/ and CtrlFile.ini (a build's bin folder); PORT is the
//   simulator's command port on 127.0.0.1, PASSWORD user admin's.
// Prints the tick count, the longest stall, the 99th and 50th percentiles;
// GUI_STALL_LIST=1 also lists each stall over 16 ms on standard error.
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/globals.h"
#include "dialogs/login_dialog.h"
#include "qt/viewer_program.h"
#include "viewer/pallad_dlg.h"
#include "viewer/picture_view.h"

namespace {

using namespace travik;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kTickMs = 5;

// Runs `f` on the GUI thread, later; never waits for it.
template <typename F>
void OnGui(QObject* context, F f) {
    QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

void PostKey(QWidget* window, QEvent::Type type, int key, bool autoRepeat) {
    QCoreApplication::postEvent(window,
                                new QKeyEvent(type, key, Qt::NoModifier, QString(), autoRepeat));
}

// The user, on a thread of its own: every step is posted; sleeps pace it.
void PlayUser(ui::CPalladDlg* w, std::atomic<bool>& done) {
    auto command = [w](int id) { OnGui(w, [w, id] { w->OnCommand(id); }); };
    command(ui::CPalladDlg::kIdOpenPanel);
    std::this_thread::sleep_for(500ms);

    // An arrow held for two seconds: the keyboard repeats it every 33 ms.
    PostKey(w, QEvent::KeyPress, Qt::Key_Left, false);
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(33ms);
        PostKey(w, QEvent::KeyRelease, Qt::Key_Left, true);
        PostKey(w, QEvent::KeyPress, Qt::Key_Left, true);
    }
    PostKey(w, QEvent::KeyRelease, Qt::Key_Left, false);
    std::this_thread::sleep_for(1s);

    // DISCONNECT and CONNECT, ten times each.
    for (int i = 0; i < 20; ++i) {
        command(ui::CPalladDlg::kIdConnect);
        std::this_thread::sleep_for(800ms);
    }
    std::this_thread::sleep_for(2s);

    for (int id :
         {ui::CPalladDlg::kIdChannel2, ui::CPalladDlg::kIdChannel1, ui::CPalladDlg::kIdResolution,
          ui::CPalladDlg::kIdResolution, ui::CPalladDlg::kIdQuality, ui::CPalladDlg::kIdQuality,
          ui::CPalladDlg::kIdQuality}) {
        command(id);
        std::this_thread::sleep_for(700ms);
    }

    // The configuration sheet, open for two seconds.
    command(ui::CPalladDlg::kIdSystemConfig);
    std::this_thread::sleep_for(2s);
    OnGui(w, [] {
        if (QWidget* sheet = QApplication::activeModalWidget()) {
            sheet->close();
        }
    });
    std::this_thread::sleep_for(3s);  // alarms go on flapping
    done = true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: gui_stall_bench DATA_DIR PORT PASSWORD\n");
        return 2;
    }
    const fs::path data = fs::absolute(argv[1]);
    const std::string port = argv[2];
    static const QString password = QString::fromLocal8Bit(argv[3]);
    const fs::path work = fs::temp_directory_path() / ("gui_stall_" + std::to_string(::getpid()));
    fs::create_directories(work / "home");
    ::setenv("HOME", (work / "home").c_str(), 1);
    fs::create_directory_symlink(data / "BMP", work / "BMP");
    fs::copy_file(data / "CtrlFile.ini", work / "CtrlFile.ini");
    {
        std::ofstream setting(work / "Setting.ini");
        setting << "[QXC519s]\nUsername=admin\nServerIP=127.0.0.1\nServer Name=127.0.0.1\n"
                << "ServerPort=" << port << "\nImage Resolution=1\n";
    }

    QApplication app(argc, argv);

    std::vector<double> lateness;
    lateness.reserve(100000);
    std::thread user;
    std::atomic<bool> done{false};

    ui::ViewerProgramOptions options;
    options.moduleDirectory = work.string() + "/";
    options.languageId = 1033;
    options.loginShown = [](dialogs::RDlgLgoin& dialog) {
        dialog.findChild<QLineEdit*>(QString::number(dialogs::RDlgLgoin::kIdPassword))
            ->setText(password);
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.findChild<QAbstractButton*>(QString::number(dialogs::RDlgLgoin::kIdOk))->click();
        });
    };
    auto* ticker = new QTimer(&app);
    QElapsedTimer clock;
    qint64 last = -1;
    options.windowCreated = [&](ui::CPalladDlg& w) {
        // The session starts with the first pictures.
        auto* start = new QTimer(&w);
        start->setInterval(50);
        QObject::connect(start, &QTimer::timeout, &w, [&, start] {
            if (w.picture()->presentedCount() < 10) {
                return;
            }
            start->stop();
            ticker->setTimerType(Qt::PreciseTimer);
            ticker->setInterval(kTickMs);
            clock.start();
            QObject::connect(ticker, &QTimer::timeout, &w, [&] {
                const qint64 now = clock.nsecsElapsed();
                if (last >= 0) {
                    lateness.push_back(std::max(0.0, (now - last) / 1e6 - kTickMs));
                    if (lateness.back() > 16.0 && std::getenv("GUI_STALL_LIST") != nullptr) {
                        std::fprintf(stderr, "stall %.1f ms at %.2f s\n", lateness.back(),
                                     now / 1e9);
                    }
                }
                last = now;
                if (done) {
                    ticker->stop();
                    w.close();
                }
            });
            ticker->start();
            user = std::thread(PlayUser, &w, std::ref(done));
        });
        start->start();
    };
    ui::ViewerProgram program(std::move(options));
    // A person clicks each box away after a moment.
    program.messages().SetBoxObserver([](QMessageBox& box, std::uint32_t) {
        QTimer::singleShot(200, &box, [&box] { box.accept(); });
    });
    const int code = program.Run();
    if (user.joinable()) {
        user.join();
    }
    fs::remove_all(work);

    if (lateness.empty()) {
        std::fprintf(stderr, "no ticks (exit code %d)\n", code);
        return 1;
    }
    std::vector<double> sorted = lateness;
    std::sort(sorted.begin(), sorted.end());
    auto percentile = [&](double p) {
        const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
        return sorted[at];
    };
    // A stall yields one late tick however long it lasts: the time spent in
    // stalls longer than a 60 Hz frame says more than the tick percentiles.
    double stalled = 0;
    for (double late : sorted) {
        stalled += late > 16.0 ? late : 0.0;
    }
    std::printf(
        "ticks %zu  longest stall %.1f ms  p99 %.1f ms  p50 %.2f ms  in stalls >16 ms %.0f ms  "
        "exit code %d\n",
        sorted.size(), sorted.back(), percentile(0.99), percentile(0.50), stalled, code);
    return 0;
}
