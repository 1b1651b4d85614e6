// Travik: the desktop program. The real start-up (settings, language, the
// login loop through the login and progress dialogs), the workers, the viewer
// window, and the real shutdown.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "capture/alarm_log.h"
#include "dialogs/login_dialog.h"
#include "qt/quit_on_signal.h"
#include "qt/viewer_program.h"
#include "viewer/pallad_dlg.h"
#include "viewer/picture_view.h"
#include "widgets/app_style.h"

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace travik;
    QApplication app(argc, argv);
    ui::ApplyApplicationStyle(app);

    ui::ViewerProgramOptions options;
    // TRAVIK_REPORT_LOGIN_SHOWN=1 prints "login-dialog-shown" once the login
    // dialog is up (scripts and the start-up benchmark wait for it); =exit
    // also ends the program there.
    if (EnvSet("TRAVIK_REPORT_LOGIN_SHOWN")) {
        const bool exitThen = std::string(std::getenv("TRAVIK_REPORT_LOGIN_SHOWN")) == "exit";
        options.loginShown = [exitThen](dialogs::RDlgLgoin& dialog) {
            std::printf("login-dialog-shown\n");
            std::fflush(stdout);
            if (exitThen) {
                dialog.reject();
            }
        };
    }
    // TRAVIK_PRINT_STATUS=1 prints each status line (headless runs).
    const bool printStatus = EnvSet("TRAVIK_PRINT_STATUS");
    // TRAVIK_PAINT_TRACE=FILE writes the monotonic clock in nanoseconds and
    // the picture's number among those presented each time a new picture
    // has been painted (the viewer benchmark).
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> paintTrace(nullptr, &std::fclose);
    if (EnvSet("TRAVIK_PAINT_TRACE")) {
        paintTrace.reset(std::fopen(std::getenv("TRAVIK_PAINT_TRACE"), "w"));
    }
    if (printStatus || paintTrace) {
        options.windowCreated = [printStatus, trace = paintTrace.get()](ui::CPalladDlg& window) {
            if (printStatus) {
                window.SetStatusObserver([](const QString& line) {
                    if (!line.isEmpty()) {
                        std::printf("%s\n", qPrintable(QString(line).replace('\n', ' ')));
                        std::fflush(stdout);
                    }
                });
            }
            if (trace != nullptr) {
                window.picture()->SetPicturePainted([trace](std::uint64_t number) {
                    const auto now = std::chrono::steady_clock::now().time_since_epoch();
                    std::fprintf(
                        trace, "%lld %llu\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                        static_cast<unsigned long long>(number));
                });
            }
        };
    }

    options.capture.alarmLogPath = capture::AlarmLogPath();
    ui::ViewerProgram program(std::move(options));
    ui::QuitOnSignal quitOnSignal([&program] {
        program.messages().DismissAll();
        QApplication::closeAllWindows();
    });
    return program.Run();
}
