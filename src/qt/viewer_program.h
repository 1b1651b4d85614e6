// The desktop program put together: start-up with the login and progress
// dialogs, the workers with the capture side wired in, the viewer window, and
// the shutdown. The program's main runs it, and so do the end-to-end tests.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "capture/capture.h"
#include "qt/gui_window_port.h"
#include "qt/login_dialog_port.h"
#include "qt/message_box_service.h"
#include "qt/progress_port.h"
#include "video/presentation.h"
#include "viewer/pallad_dlg.h"

namespace travik::ui {

class ViewerDesktop;

struct ViewerProgramOptions {
    std::string moduleDirectory;  // empty: the executable's folder
    std::optional<std::uint16_t> languageId;
    capture::CaptureOptions capture;
    // Sees each login dialog once it is painted (scripts, tests).
    LoginDialogRunner::ShownHook loginShown;
    // Sees the viewer window once it exists, before it shows.
    std::function<void(CPalladDlg&)> windowCreated;
};

class ViewerProgram {
  public:
    explicit ViewerProgram(ViewerProgramOptions options);
    ~ViewerProgram();
    ViewerProgram(const ViewerProgram&) = delete;
    ViewerProgram& operator=(const ViewerProgram&) = delete;

    // InitInstance and ExitInstance: returns the program's exit code once the
    // user gave up the login or the window has closed.
    int Run();

    MessageBoxService& messages() { return messages_; }
    // The viewer window while it exists.
    CPalladDlg* window() const { return window_.get(); }
    // The tray and notifications while the window exists.
    ViewerDesktop* desktop() const { return desktop_.get(); }

  private:
    ViewerProgramOptions options_;
    MessageBoxService messages_;
    GuiWindowPort windowPort_;
    LoginDialogRunner loginDialog_;
    ProgressDialogRunner progress_;
    // The workers use these until ExitInstance has stopped them.
    capture::Capture capture_;
    video::Presenter presenter_;
    std::unique_ptr<CPalladDlg> window_;
    std::unique_ptr<ViewerDesktop> desktop_;  // tray and notifications
};

}  // namespace travik::ui
