// users, reboot, firmware: the recorder's administration commands.
#include <algorithm>
#include <atomic>

#include "commands.h"
#include "core/messages.h"
#include "engine_session.h"
#include "exit_status.h"
#include "interrupt.h"
#include "platform/sync.h"
#include "protocol/command_transaction.h"
#include "protocol/config_lists.h"
#include "protocol/config_transfer.h"
#include "protocol/online_users.h"
#include "resources/string_ids.h"

namespace travik::ctl {
namespace {

// Interval in milliseconds between checks of the upgrade thread; it also bounds how long Ctrl-C
// waits to be noticed.
constexpr std::uint32_t kPollMs = 50;
constexpr int kProgressBarWidth = 40;

// The leading "\r" returns to the start of the line so each call overwrites the last bar. 50%
// gives 20 '#' and 20 '.'; integer division gives 99% only 39 '#'.
std::string ProgressBar(int percent) {
    percent = std::clamp(percent, 0, 100);
    const int filled = percent * kProgressBarWidth / 100;
    return "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(kProgressBarWidth - filled), '.') + "] " +
           std::to_string(percent) + "%";
}

}  // namespace

int RunUsersCommand(Context& context) {
    // words[0] is the command word itself, so any further word is an extra argument.
    if (context.args.words.size() > 1) {
        return UsageError(context, "users takes no arguments");
    }
    EngineSession session(context.out);
    // A non-zero status from ConnectAndLogin is returned unchanged.
    if (const int status = ConnectAndLogin(session, context.common, context.io)) {
        return status;
    }
    if (!protocol::QueryOnlineUsers()) {
        return session.Fail(kExitProtocol, "the online users could not be read");
    }
    std::vector<Json::Object> rows;
    // The rows are decoded from the kernel's ab_OnlineUsers buffer, filled by the query above.
    // Each row holds the raw level and its name, and the quality as message text looked up by its
    // id.
    for (const auto& user : protocol::DecodeOnlineUsers(session.kernel().ab_OnlineUsers)) {
        rows.push_back({{"name", user.name},
                        {"address", user.address},
                        {"level", user.level},
                        {"levelName", protocol::LevelName(user.level)},
                        {"channel", user.channel},
                        {"resolution", user.resolution},
                        {"quality", MessageText(static_cast<std::uint32_t>(user.qualityText))}});
    }
    // Each column pairs a heading with a row key; the table shows levelName instead of the raw
    // level.
    context.out.PrintTable({{"Name", "name"},
                            {"IP Address", "address"},
                            {"Level", "levelName"},
                            {"Channel", "channel"},
                            {"Resolution", "resolution"},
                            {"Quality", "quality"}},
                           rows, "users");
    return kExitOk;
}

int RunRebootCommand(Context& context) {
    if (context.args.words.size() > 1) {
        return UsageError(context, "reboot takes no arguments");
    }
    EngineSession session(context.out);
    if (const int status = ConnectAndLogin(session, context.common, context.io)) {
        return status;
    }
    // On failure the engine's reboot-failed message is shown, then the command fails with the
    // protocol status and no further text.
    if (!protocol::SendSimpleCommand(protocol::CommandCode::kReboot, {})) {
        ShowMessage(msg::kRebootFailed);
        return session.Fail(kExitProtocol, "");
    }
    context.out.PrintFields({{"Result", "result", "reboot command accepted"}});
    return kExitOk;
}

int RunFirmwareCommand(Context& context) {
    const auto& words = context.args.words;
    if (words.size() != 2) {
        return UsageError(context, "firmware needs exactly one FILE");
    }
    EngineSession session(context.out);
    if (const int status = ConnectAndLogin(session, context.common, context.io)) {
        return status;
    }
    AppKernelObject& k = session.kernel();
    // The bar is drawn only on a terminal and outside JSON mode, so piped or JSON output gets no
    // carriage-return lines.
    const bool bar = context.io.outIsTerminal && !context.out.json();
    // Set by the finished callback, which may run on another thread, hence the atomic. If the
    // callback never runs, outcome stays -1 and is treated as a failure below.
    std::atomic<int> outcome{-1};  // -1 running, 0 failed, 1 done
    protocol::FirmwareCallbacks callbacks;
    callbacks.progress = [&context, bar](int percent) {
        if (bar) {
            context.out.Raw(ProgressBar(percent));
        }
    };
    callbacks.finished = [&outcome](bool ok) { outcome = ok ? 1 : 0; };
    if (!protocol::StartFirmwareUpgrade(words[1], std::move(callbacks))) {
        return session.Fail(kExitLocalFile, "the firmware upload could not be started");
    }
    // Ctrl-C cancels the upload in order, telling the recorder.
    platform::StopDeferral orderly;
    // Waits in 50 ms slices until the upgrade thread's handle signals, checking for an interrupt
    // after each timeout.
    while (platform::WaitOne(k.h_UpgradeFirmwareThread, kPollMs) == platform::kWaitTimeout) {
        if (Interrupted()) {
            // The upload is cancelled before the status is returned, and a newline first ends any
            // partly drawn bar line.
            protocol::CancelFirmwareUpgrade();
            context.out.Raw("\n");
            context.out.Error("firmware upload cancelled");
            return InterruptStatus();
        }
    }
    platform::StopThread(k.h_UpgradeFirmwareThread, 0);
    // A newline ends the bar line only when a bar was drawn.
    context.out.Raw(bar ? "\n" : "");
    if (outcome != 1) {
        return session.Fail(kExitProtocol, "the firmware upload failed");
    }
    // The result is the last engine message text when there is one, otherwise "uploaded".
    const auto texts = session.MessageTexts();
    context.out.PrintFields({
        {"File", "file", words[1]},
        {"Result", "result", texts.empty() ? std::string("uploaded") : texts.back()},
    });
    return kExitOk;
}

}  // namespace travik::ctl
