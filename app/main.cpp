// Travik. Until the viewer window exists this is the program's console front
// end: the real start-up (settings, language, login loop), the real workers
// (stream, frames, decoding, statistics, re-login, life time) and the real
// shutdown, with the window replaced by lines on the terminal.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/ports.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/sync.h"
#include "resources/string_table.h"
#include "session/login.h"
#include "video/pipeline.h"

namespace {

using namespace travik;

std::mutex g_printLock;

void Print(const std::string& line) {
    std::lock_guard guard(g_printLock);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class ConsoleMessages : public MessageService {
  public:
    void ShowMessage(std::uint32_t number) override {
        Print("[" + std::to_string(number) + "] " + resources::LoadString(number));
    }
};

// The status line and the re-login codes as terminal lines.
class ConsoleWindow : public WindowPort {
  public:
    void PostWindowMessage(std::uint32_t id, std::uint32_t code, std::uint32_t value) override {
        if (id != kMsgStatusCode) {
            return;
        }
        switch (code) {
            case 0:
                Print("re-login: " + std::to_string(value) + " s since the connection broke");
                break;
            case 1:
                Print("Start login");
                break;
            case 3:
                Print("Login process is failed,wait a moment !!");
                break;
            case 5:
                Print("connected");
                break;
            case 7:
                Print(
                    "System relogin too many times.Wait for 40 sec!! Application will try again.");
                break;
            default:
                break;
        }
    }
    void SetStatusText(const std::string& text) override {
        if (text.empty()) {
            return;
        }
        std::string secondary;
        {
            std::lock_guard guard(lock_);
            secondary = secondary_;
        }
        Print(text + secondary);
    }
    void SetSecondaryStatusText(const std::string& text) override {
        std::lock_guard guard(lock_);
        secondary_ = text.empty() ? "" : "  " + text;
    }
    void SetButtonState(WindowButton, int, const std::optional<std::string>&) override {}
    void SetAlarmNumber(std::uint8_t number) override {
        if (number != 0) {
            Print("alarm " + std::to_string(number));
        }
    }
    void RefreshLayout() override {}
    void PresentPicture(const PresentedPicture&) override {}

  private:
    std::mutex lock_;
    std::string secondary_;  // guarded by lock_
};

// The login dialog: the fields from the command line, once; a failed login
// ends the program instead of asking again.
class ConsoleLoginDialog : public LoginDialogPort {
  public:
    explicit ConsoleLoginDialog(LoginFields fields) : fields_(std::move(fields)) {}
    std::optional<LoginFields> Run(const LoginFields& initial) override {
        if (asked_) {
            return std::nullopt;
        }
        asked_ = true;
        LoginFields f = fields_;
        if (f.serverName.empty()) {
            f.serverName = initial.serverName;
        }
        if (f.userName.empty()) {
            f.userName = initial.userName;
        }
        return f;
    }

  private:
    LoginFields fields_;
    bool asked_ = false;
};

class ConsoleProgress : public ProgressPort {
  public:
    void SetText(const std::string& text) override {
        std::lock_guard guard(g_printLock);
        std::printf("\r%-24s", text.c_str());
        std::fflush(stdout);
    }
    void RunModal(const std::function<bool()>& tick) override {
        while (tick()) {
            platform::Sleep(100);
        }
        std::printf("\n");
    }
};

std::string ReadPassword(const std::string& file) {
    if (!file.empty()) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }
    std::fprintf(stderr, "Password: ");
    termios old{};
    const bool tty = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return line;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: Travik [--server HOST] [--port N] [--user NAME] [--password-file FILE]\n"
                 "Logs in to a recorder and shows its live stream's figures until Ctrl-C.\n"
                 "Without --password-file the password is asked for without echo.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    LoginFields fields;
    std::string passwordFile;
    std::optional<std::uint16_t> port;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--server" && hasValue) {
            fields.serverName = argv[++i];
        } else if (arg == "--port" && hasValue) {
            port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
        } else if (arg == "--user" && hasValue) {
            fields.userName = argv[++i];
        } else if (arg == "--password-file" && hasValue) {
            passwordFile = argv[++i];
        } else {
            return Usage();
        }
    }
    fields.password = ReadPassword(passwordFile);

    // Ctrl-C and SIGTERM are taken by the main thread alone (sigwait below);
    // every worker inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ConsoleMessages messages;
    ConsoleWindow window;
    ConsoleLoginDialog dialog(fields);
    ConsoleProgress progress;
    video::Presenter presenter;

    StartupOptions options;
    options.attachPorts = [&] {
        g_lpAppKernelObject->lpMessageService = &messages;
        g_lpAppKernelObject->lpMainWindow = &window;
    };
    options.login = [&] {
        if (port) {
            g_Globals.serverPort = *port;
        }
        fields.port = g_Globals.serverPort;
        dialog = ConsoleLoginDialog(fields);
        return session::StartupLogin(dialog, progress);
    };
    options.bodies = video::MakeThreadBodies(presenter);
    options.createMainWindow = [] { return true; };
    options.runMainWindow = [&] {
        const AppKernelObject& k = *g_lpAppKernelObject;
        Print("Travik " + k.s_ApplicationVersion + ": logged in to " + g_Globals.serverName.Get() +
              " (device type '" + std::string(1, static_cast<char>(k.b_DeviceType.load())) +
              "', firmware " + k.s_FirmwareVersion.Get() +
              "). The viewer window is not built yet;"
              " the stream's figures follow every two seconds. Ctrl-C ends.");
        platform::SetEvent(k.h_StartToGetJpegImageEvent);
        platform::SetEvent(k.h_TimerEvent);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        SaveSettings();  // as the window does when it is destroyed
    };
    InitInstance(options);
    return ExitInstance();
}
