/*
 * Runs the engine without windows for one command. The constructor creates the shared kernel
 * record and attaches a window port and a message service that only record what the engine shows.
 * SetTarget puts the server and credentials in the globals, and Login runs one login transaction
 * and sorts a failure into an exit status by its result code and the last status text.
 * ConnectAndLogin follows the order a command needs: checks, password, target, login. The
 * destructor stops the engine and resets the globals.
 */
#include "engine_session.h"

#include <csignal>

#include "core/globals.h"
#include "core/startup.h"
#include "exit_status.h"
#include "password.h"
#include "resources/string_table.h"
#include "session/login.h"

namespace travik::ctl {
namespace {

// The text the transaction puts in the status line when it cannot connect.
constexpr std::string_view kConnectStepText = "Create connection is time out";

}  // namespace

void CliWindowPort::SetStatusText(const std::string& text) {
    {
        // The sink is called after the lock is released, so a sink that reads LastStatus does not
        // block on the same non-recursive mutex.
        std::lock_guard guard(lock_);
        lastStatus_ = text;
    }
    if (statusSink) {
        statusSink(text);
    }
}

void CliWindowPort::PresentPicture(const PresentedPicture& picture) {
    if (pictureSink) {
        pictureSink(picture);
    }
}

std::string CliWindowPort::LastStatus() const {
    std::lock_guard guard(lock_);
    return lastStatus_;
}

void CliWindowPort::ClearStatus() {
    std::lock_guard guard(lock_);
    lastStatus_.clear();
}

void CliMessageService::ShowMessage(std::uint32_t number) {
    std::lock_guard guard(lock_);
    shown_.push_back(number);
}

std::vector<std::uint32_t> CliMessageService::Shown() const {
    std::lock_guard guard(lock_);
    return shown_;
}

void CliMessageService::Clear() {
    std::lock_guard guard(lock_);
    shown_.clear();
}

std::string MessageText(std::uint32_t number) {
    std::string text = resources::LoadString(number);
    // Line breaks become blanks so each message prints as one error line; a number with no text
    // prints as "message 42" for 42.
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text.empty() ? "message " + std::to_string(number) : text;
}

EngineSession::EngineSession(Output& out) : out_(out) {
    // A recorder that closes the connection must fail a send, not end us.
    std::signal(SIGPIPE, SIG_IGN);
    ResetGlobals();
    // The ports are attached only when the record was made; otherwise ready() reports false and
    // ConnectAndLogin stops with "out of memory".
    if (CreateAppKernelObject() != nullptr) {
        g_lpAppKernelObject->lpMainWindow = &window_;
        g_lpAppKernelObject->lpMessageService = &messages_;
    }
}

EngineSession::~EngineSession() {
    // Whatever a command left running is stopped before the ports go away.
    ExitInstance();
    ResetGlobals();  // the password does not outlive the command
}

void EngineSession::SetTarget(const CommonOptions& common, const std::string& password) {
    g_Globals.serverName = common.server;
    g_Globals.serverAddress = common.server;
    g_Globals.serverPort = common.port;
    g_Globals.userName = common.user;
    g_Globals.password = password;
}

int EngineSession::Login() {
    AppKernelObject& k = kernel();
    // Cleared first so that a status left by an earlier step is not taken for this login's failing
    // step.
    window_.ClearStatus();
    const bool transacted = session::RunLoginTransaction(true);
    const std::uint16_t result = k.w_LoginResult;
    if (transacted && session::IsLoggedIn(result)) {
        session::UpdateUserLevelIndex(result);
        return kExitOk;
    }
    const std::string text = MessageText(session::LoginFailureMessage(result));
    const std::string step = window_.LastStatus();
    // Any result other than kLoginRunning is the recorder's own answer, so it counts as a refusal.
    // A transaction that ended while still running is sorted by the last status: the connect
    // step's text means the recorder was not reached, and anything else is a protocol failure.
    if (result != session::kLoginRunning) {
        out_.Error(text + " (login refused, result " + std::to_string(result) + ")");
        return kExitLoginRefused;
    }
    if (step == kConnectStepText) {
        out_.Error(text + " (" + step + ": " + g_Globals.serverName.Get() + " port " +
                   std::to_string(g_Globals.serverPort.load()) + ")");
        return kExitConnection;
    }
    out_.Error(text + " (" + (step.empty() ? "the recorder gave no login reply" : step) + ")");
    return kExitProtocol;
}

int EngineSession::Fail(int status, const std::string& fallback) {
    const auto shown = messages_.Shown();
    if (shown.empty()) {
        out_.Error(fallback);
    }
    for (const std::uint32_t number : shown) {
        out_.Error(MessageText(number));
    }
    // Cleared so that a later Fail or MessageTexts does not repeat these messages.
    messages_.Clear();
    return status;
}

std::vector<std::string> EngineSession::MessageTexts() const {
    std::vector<std::string> texts;
    for (const std::uint32_t number : messages_.Shown()) {
        texts.push_back(MessageText(number));
    }
    return texts;
}

int ConnectAndLogin(EngineSession& session, const CommonOptions& common, Io& io) {
    if (common.server.empty()) {
        session.out().Error("--server is required for this command");
        return kExitUsage;
    }
    std::string error;
    const auto password = ObtainPassword(common, io, error);
    if (!password) {
        session.out().Error(error);
        return kExitUsage;
    }
    if (!session.ready()) {
        session.out().Error("out of memory");
        return kExitLocalFile;
    }
    session.SetTarget(common, *password);
    return session.Login();
}

}  // namespace travik::ctl
