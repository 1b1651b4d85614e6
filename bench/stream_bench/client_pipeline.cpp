/*
 * Runs the client's real start-up against a local recorder, with a window and a message service
 * that do nothing, and counts what the presenter observes. Start resets the globals and installs
 * the presenter's observer. It then runs StartUp with hooks that attach the null ports and log in.
 * The observer runs on a pipeline thread: it counts decoded and failed pictures and keeps the
 * first captureCount JPEGs. WaitCaptured polls captureDone_; once that is seen as true, captured_
 * is no longer written. Stop acts only once per Start, through started_, and the destructor calls
 * it.
 */
#include "client_pipeline.h"

#include <chrono>
#include <thread>

#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/ports.h"
#include "core/startup.h"
#include "platform/sync.h"
#include "session/login.h"
#include "startup/engine_start.h"
#include "video/pipeline.h"
#include "video/presentation.h"

namespace travik::bench {
namespace {

// Presenting does nothing: the benchmark measures everything up to the widget.
class NullWindow : public WindowPort {
  public:
    void PostWindowMessage(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void SetStatusText(const std::string&) override {}
    void SetSecondaryStatusText(const std::string&) override {}
    void SetButtonState(WindowButton, int, const std::optional<std::string>&) override {}
    void SetAlarmNumber(std::uint8_t) override {}
    void RefreshLayout() override {}
    void PresentPicture(const PresentedPicture&) override {}
};

class NullMessages : public MessageService {
  public:
    void ShowMessage(std::uint32_t) override {}
};

}  // namespace

// Owned through ports_, so the window and message service the kernel object points to stay at
// fixed addresses for the life of the pipeline.
struct ClientPipeline::Ports {
    NullWindow window;
    NullMessages messages;
    video::Presenter presenter;
};

ClientPipeline::ClientPipeline() : ports_(std::make_unique<Ports>()) {}

ClientPipeline::~ClientPipeline() {
    Stop();
}

bool ClientPipeline::Start(std::uint16_t port, const std::string& user, const std::string& password,
                           std::size_t captureCount) {
    captureCount_ = captureCount;
    captured_.clear();
    captured_.reserve(captureCount);
    // A count of zero captures nothing, and WaitCaptured then returns at once.
    captureDone_ = captureCount == 0;
    ResetGlobals();

    ports_->presenter.SetObserver([this](ConstBytes jpeg, const video::Picture* picture) {
        // A null picture marks a JPEG that did not decode. It is counted as failed and is never
        // captured.
        if (picture == nullptr) {
            failed_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        if (!captureDone_.load(std::memory_order_relaxed)) {
            // The first kept picture sets width_ and height_, which RunPipeline compares with the
            // size it asked for.
            if (captured_.empty()) {
                width_ = picture->Width();
                height_ = picture->Height();
            }
            captured_.emplace_back(jpeg.begin(), jpeg.end());
            // With a count of 16, the 16th picture sets captureDone_ by a release store. Later
            // pictures are only counted.
            if (captured_.size() >= captureCount_) {
                captureDone_.store(true, std::memory_order_release);
            }
        }
        decoded_.fetch_add(1, std::memory_order_relaxed);
    });

    StartupOptions options;
    options.languageId = 1033;
    options.attachPorts = [this] {
        g_lpAppKernelObject->lpMessageService = &ports_->messages;
        g_lpAppKernelObject->lpMainWindow = &ports_->window;
    };
    options.login = [&] {
        g_Globals.serverName = "127.0.0.1";
        g_Globals.serverPort = port;
        g_Globals.userName = user;
        g_Globals.password = password;
        return session::RunLoginTransaction(false) &&
               session::IsLoggedIn(g_lpAppKernelObject->w_LoginResult);
    };
    options.bodies = video::MakeThreadBodies(ports_->presenter);
    started_ = true;  // ExitInstance also releases a half-done start-up
    if (!StartUp(travik::startup::WithEngineStages(options))) {
        return false;
    }
    // What the main window does once it opens after the login.
    platform::SetEvent(g_lpAppKernelObject->h_StartToGetJpegImageEvent);
    platform::SetEvent(g_lpAppKernelObject->h_TimerEvent);
    return true;
}

bool ClientPipeline::WaitCaptured(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!captureDone_.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ClientPipeline::Stop() {
    if (!started_) {
        return;
    }
    // Clearing started_ first makes a second Stop, such as the one from the destructor, do
    // nothing.
    started_ = false;
    ExitInstance();
    ResetGlobals();
}

}  // namespace travik::bench
