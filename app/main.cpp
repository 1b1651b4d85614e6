// Travik: the desktop program. The real start-up (settings, language, the
// login loop through the login and progress dialogs), the workers, the main
// window, and the real shutdown.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/app_kernel_object.h"
#include "core/settings.h"
#include "core/startup.h"
#include "dialogs/login_dialog.h"
#include "platform/sync.h"
#include "session/login.h"
#include "ui/app_style.h"
#include "ui/gui_window_port.h"
#include "ui/interim_main_window.h"
#include "ui/login_dialog_port.h"
#include "ui/message_box_service.h"
#include "ui/progress_port.h"
#include "ui/quit_on_signal.h"
#include "video/pipeline.h"

namespace {

// TRAVIK_REPORT_LOGIN_SHOWN=1 prints "login-dialog-shown" once the login
// dialog is up (scripts and the start-up benchmark wait for it); =exit also
// ends the program there.
void ReportLoginShown(travik::ui::LoginDialogRunner& runner) {
    const char* report = std::getenv("TRAVIK_REPORT_LOGIN_SHOWN");
    if (report == nullptr || std::string(report).empty() || std::string(report) == "0") {
        return;
    }
    const bool exitThen = std::string(report) == "exit";
    runner.SetShownHook([exitThen](travik::dialogs::RDlgLgoin& dialog) {
        std::printf("login-dialog-shown\n");
        std::fflush(stdout);
        if (exitThen) {
            dialog.reject();
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    using namespace travik;
    QApplication app(argc, argv);
    ui::ApplyApplicationStyle(app);

    ui::MessageBoxService messages;
    ui::QuitOnSignal quitOnSignal([&messages] {
        messages.DismissAll();
        QApplication::closeAllWindows();
    });
    ui::GuiWindowPort windowPort;
    ui::LoginDialogRunner loginDialog;
    ui::ProgressDialogRunner progress;
    ReportLoginShown(loginDialog);
    video::Presenter presenter;
    // Lives until the workers are gone: they post to it until ExitInstance.
    std::unique_ptr<ui::InterimMainWindow> window;

    StartupOptions options;
    options.attachPorts = [&] {
        g_lpAppKernelObject->lpMessageService = &messages;
        g_lpAppKernelObject->lpMainWindow = &windowPort;
    };
    options.login = [&] { return session::StartupLogin(loginDialog, progress); };
    options.bodies = video::MakeThreadBodies(presenter);
    options.createMainWindow = [&] {
        window = std::make_unique<ui::InterimMainWindow>();
        windowPort.SetTarget(window.get());
        return true;
    };
    options.runMainWindow = [&] {
        const AppKernelObject& k = *g_lpAppKernelObject;
        // The picture pipeline and the life-time count start with the window.
        platform::SetEvent(k.h_StartToGetJpegImageEvent);
        platform::SetEvent(k.h_TimerEvent);
        window->Run();
        SaveSettings();  // as the window does when it is destroyed
        // Boxes still open belong to workers about to be stopped.
        messages.DismissAll();
    };
    InitInstance(options);
    const int code = ExitInstance();
    windowPort.SetTarget(nullptr);
    return code;
}
