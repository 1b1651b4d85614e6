/*
 * Builds the program's ports and hands them to the engine's start-up. attachPorts installs the
 * message service, the window port and the capture in the kernel object. createMainWindow builds
 * the window and its desktop side and hooks both to the window port. runMainWindow runs the
 * window's loop, saves the settings and dismisses open boxes. Once ExitInstance has stopped the
 * workers, Run detaches the port before destroying the desktop and the window.
 */
#include "qt/viewer_program.h"

#include "capture/capture_pipeline.h"
#include "core/app_kernel_object.h"
#include "core/settings.h"
#include "core/startup.h"
#include "qt/viewer_desktop.h"
#include "session/login.h"
#include "startup/engine_start.h"

namespace travik::ui {

// Members initialise in declaration order, so capture_ exists before presenter_ takes its
// presentation hooks.
ViewerProgram::ViewerProgram(ViewerProgramOptions options)
    : options_(std::move(options)),
      capture_(options_.capture),
      presenter_(capture_.PresentationHooks()) {
    loginDialog_.SetShownHook(options_.loginShown);
}

ViewerProgram::~ViewerProgram() {
    // Detaching here as well means the port keeps no pointer to the desktop or window, which are
    // destroyed after this body.
    windowPort_.SetObserver(nullptr);
    windowPort_.SetTarget(nullptr);
}

int ViewerProgram::Run() {
    StartupOptions options;
    options.moduleDirectory = options_.moduleDirectory;
    options.languageId = options_.languageId;
    options.attachPorts = [this] {
        g_lpAppKernelObject->lpMessageService = &messages_;
        g_lpAppKernelObject->lpMainWindow = &windowPort_;
        g_lpAppKernelObject->lpRecording = &capture_;
    };
    options.login = [this] { return session::StartupLogin(loginDialog_, progress_); };
    options.bodies = capture::MakeThreadBodies(presenter_, capture_);
    options.createMainWindow = [this] {
        window_ = std::make_unique<CPalladDlg>(&capture_);
        windowPort_.SetTarget(window_.get());
        ViewerDesktop::Options desktop;
        desktop.notifications = DesktopNotificationsWanted();
        // Any selected channel other than 2 counts as channel 1.
        desktop.channel = [] { return g_lpAppKernelObject->b_SelectedChannel == 2 ? 2 : 1; };
        desktop.command = [window = window_.get()](int id) { window->OnCommand(id); };
        desktop_ = std::make_unique<ViewerDesktop>(*window_, std::move(desktop));
        window_->SetNotificationSwitch(
            {[d = desktop_.get()] { return d->notifications(); },
             [d = desktop_.get()](bool on) { d->SetNotifications(on); }});
        windowPort_.SetObserver(desktop_.get());
        if (options_.windowCreated) {
            options_.windowCreated(*window_);
        }
        return true;
    };
    options.runMainWindow = [this] {
        window_->Run();
        window_->hide();
        SaveSettings();  // as the window does when it is destroyed
        // Boxes still open belong to workers about to be stopped.
        messages_.DismissAll();
    };
    InitInstance(startup::WithEngineStages(options));
    const int code = ExitInstance();
    // The workers are gone: nothing posts or presents any more.
    windowPort_.SetObserver(nullptr);
    windowPort_.SetTarget(nullptr);
    // desktop_ and window_ are destroyed only after the port no longer points at them.
    desktop_.reset();
    window_.reset();
    return code;
}

}  // namespace travik::ui
