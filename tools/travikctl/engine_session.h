// One run of the engine without windows: the shared record with a window
// port and a message service that record what the engine shows, the server
// and credentials in the globals, the login, and the teardown.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "arguments.h"
#include "core/app_kernel_object.h"
#include "core/ports.h"
#include "json.h"
#include "output.h"

namespace travik::ctl {

// The main window as a command line sees it: status texts are kept (the
// login's failing step is read from them) and handed to an optional sink;
// pictures go to an optional sink. Sinks are set before any thread starts.
class CliWindowPort : public WindowPort {
  public:
    std::function<void(const std::string&)> statusSink;
    std::function<void(const PresentedPicture&)> pictureSink;

    void PostWindowMessage(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void SetStatusText(const std::string& text) override;
    void SetSecondaryStatusText(const std::string&) override {}
    void SetButtonState(WindowButton, int, const std::optional<std::string>&) override {}
    void SetAlarmNumber(std::uint8_t) override {}
    void RefreshLayout() override {}
    void PresentPicture(const PresentedPicture& picture) override;

    std::string LastStatus() const;
    void ClearStatus();

  private:
    mutable std::mutex lock_;
    std::string lastStatus_;
};

// Numbered messages are not boxes here: they are kept in order, and the
// command prints their English texts with its result or its failure.
class CliMessageService : public MessageService {
  public:
    void ShowMessage(std::uint32_t number) override;
    std::vector<std::uint32_t> Shown() const;
    void Clear();

  private:
    mutable std::mutex lock_;
    std::vector<std::uint32_t> shown_;
};

// The English text of a numbered message.
std::string MessageText(std::uint32_t number);

class EngineSession {
  public:
    explicit EngineSession(Output& out);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    bool ready() const { return g_lpAppKernelObject != nullptr; }
    AppKernelObject& kernel() { return *g_lpAppKernelObject; }
    CliWindowPort& window() { return window_; }
    Output& out() { return out_; }

    // Server, port, user and password into the globals.
    void SetTarget(const CommonOptions& common, const std::string& password);

    // One login transaction. kExitOk, or the failure's status after its
    // message was printed.
    int Login();

    // Prints the messages the engine showed (or `fallback` when it showed
    // none) as error lines; returns `status`.
    int Fail(int status, const std::string& fallback);

    // The texts of the messages shown so far.
    std::vector<std::string> MessageTexts() const;
    std::vector<std::uint32_t> Messages() const { return messages_.Shown(); }
    void ClearMessages() { messages_.Clear(); }

  private:
    Output& out_;
    CliWindowPort window_;
    CliMessageService messages_;
};

// The usual start of a command that talks to a recorder: --server given,
// the password obtained, logged in. kExitOk or the failure's status.
int ConnectAndLogin(EngineSession& session, const CommonOptions& common, Io& io);

}  // namespace travik::ctl
