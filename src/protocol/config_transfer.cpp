/*
 * Moves the configuration block, the online-user table and firmware between this program and the
 * recorder. Each command uses its own short socket connection and ends with a status reply. The
 * read functions fill the block and the table in the global AppKernelObject record, and
 * SQSendSystemConfig writes one section of that block back. ApplySystemConfig sends the marked
 * sections in a fixed order and keeps a changed web port pending until every step succeeds. The
 * firmware upload runs on its own thread. The window thread and the upload thread share the job
 * through a shared pointer, so the image outlives a cancel.
 */
#include "protocol/config_transfer.h"

#include <algorithm>
#include <memory>

#include "core/app_kernel_object.h"
#include "core/file_bytes.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/trace.h"
#include "protocol/checksum.h"
#include "protocol/command_transaction.h"
#include "protocol/config_block.h"
#include "protocol/firmware.h"
#include "protocol/scramble.h"
#include "resources/string_ids.h"

namespace travik::protocol {
namespace {

// One write of a 96-byte header and its data, then the status reply.
bool SendWithStatus(const CommandPacket& packet, ConstBytes data) {
    CBlockingSocket socket;
    try {
        if (!ConnectToServer(socket)) {
            return false;
        }
        socket.Write(packet.data(), static_cast<int>(packet.size()), 1000);
        if (!data.empty()) {
            socket.Write(data.data(), static_cast<int>(data.size()), 1000);
        }
        std::array<std::uint8_t, kStatusReplySize> status{};
        ReceiveExactly(socket, status, 5);
        socket.Close();
        socket.Cleanup();
        // A reply that does not parse counts as a refusal, the same as a refused status or a wrong
        // keyword.
        const auto parsed = ParseStatusReply(status);
        return parsed && parsed->keywordOk && !parsed->Refused();
    } catch (const CBlockingSocketException& e) {
        TRACE("configuration transfer: %s\n", e.what());
        socket.Cleanup();
        return false;
    }
}

// The running upload: the image stays alive as long as its thread runs.
struct FirmwareJob {
    // The whole file as read, header included; the thread sends only the bytes after headerLength.
    std::vector<std::uint8_t> file;
    std::size_t headerLength = 0;
    // The number of kChunkSize pieces in the image after the header; for example, 2900 bytes give
    // 3.
    int chunkCount = 0;
    FirmwareCallbacks callbacks;
};
std::shared_ptr<FirmwareJob> g_firmwareJob;  // used on the window thread only

std::uint32_t UpgradeFirmwareThread(std::shared_ptr<FirmwareJob> job) {
    // job is this thread's own shared_ptr copy, so the image stays valid after
    // CancelFirmwareUpgrade resets g_firmwareJob.
    const ConstBytes image = ConstBytes(job->file).subspan(job->headerLength);
    std::size_t remaining = image.size();
    for (int number = 0; number < job->chunkCount; ++number) {
        const std::size_t offset = static_cast<std::size_t>(number) * kChunkSize;
        // The last chunk is shorter. In a 2900-byte image, chunk 2 starts at offset 2800 and holds
        // 100 bytes.
        const auto chunk = image.subspan(offset, std::min(kChunkSize, image.size() - offset));
        bool accepted = false;
        // A chunk is never longer than kChunkSize, so SendDataChunks sends it as one packet
        // numbered `number` of chunkCount. There is a pause before each retry, but none before the
        // first try.
        for (int attempt = 0; attempt < kChunkTries && !accepted; ++attempt) {
            if (attempt > 0) {
                platform::Sleep(kChunkRetryPauseMs);
            }
            accepted = SendDataChunks(static_cast<std::uint8_t>(CommandCode::kUploadChunk), chunk,
                                      number, job->chunkCount);
        }
        // After the last failed try, progress drops to 0 and finished(false) is called. No later
        // chunk is sent.
        if (!accepted) {
            ShowMessage(msg::kUpgradeFirmwareError);
            if (job->callbacks.progress) {
                job->callbacks.progress(0);
            }
            if (job->callbacks.finished) {
                job->callbacks.finished(false);
            }
            return 1;
        }
        // The percentage counts bytes sent. For a 2900-byte image, after the first 1400 bytes it
        // is 1400*100/2900 = 48.
        remaining -= chunk.size();
        if (job->callbacks.progress) {
            job->callbacks.progress(
                static_cast<int>((image.size() - remaining) * 100 / image.size()));
        }
    }
    ShowMessage(msg::kWritingFlash);
    platform::Sleep(1000);
    if (job->callbacks.finished) {
        job->callbacks.finished(true);
    }
    return 0;
}

}  // namespace

bool ReadSystemConfig() {
    AppKernelObject& k = *g_lpAppKernelObject;
    std::array<std::uint8_t, kConfigBlockSize> reply{};
    std::uint16_t length = 0;
    if (!SendSimpleCommand(CommandCode::kReadConfig, {}, reply, &length, 10)) {
        return false;
    }
    // A shorter reply is not a configuration block: taken in, it would leave
    // the rest of the block from an earlier read, which Apply could then
    // write back. Refused like a longer one.
    if (length != kConfigBlockSize) {
        return false;
    }
    // This runs only after the length check, and it unscrambles the local reply. The record's
    // block is changed only by a complete reply.
    Scramble(std::span(reply).first(length));
    std::copy(reply.begin(), reply.begin() + length, k.ab_SystemConfig.begin());
    return true;
}

bool OpenSystemConfig() {
    if (!ReadSystemConfig()) {
        ShowMessage(msg::kGetConfigError);
        return false;
    }
    platform::Sleep(500);
    // The user query does not affect the result: a failed query shows its own message, and the
    // sheet still opens with true.
    QueryOnlineUsers();
    return true;
}

bool SQSendSystemConfig(int section) {
    AppKernelObject& k = *g_lpAppKernelObject;
    // An out-of-range section returns false before the token is read or a connection is made.
    if (!SectionOf(section)) {
        return false;
    }
    CommandPacket packet{};
    const SessionToken token = k.ab_SessionToken.Get();
    // PrepareSectionWrite fills the packet header and returns the data that follows it. An empty
    // result means nothing is sent.
    auto data = PrepareSectionWrite(k.ab_SystemConfig, section, token, packet);
    return data && SendWithStatus(packet, *data);
}

bool SendDataChunks(std::uint8_t code, ConstBytes data, int firstChunk, int chunkCount) {
    const SessionToken token = g_lpAppKernelObject->ab_SessionToken.Get();
    int number = firstChunk;
    // For example, 3000 bytes from firstChunk 0 become chunks of 1400, 1400 and 200 bytes numbered
    // 0, 1 and 2, each sent on its own connection.
    for (std::size_t offset = 0; offset < data.size(); offset += kChunkSize, ++number) {
        const auto chunk = data.subspan(offset, std::min(kChunkSize, data.size() - offset));
        CommandPacket packet{};
        // Each header states the total count, this chunk's number, its length and the checksum of
        // its bytes. chunkCount is passed through unchanged.
        const std::string text = BuildChunkHeaderText(
            chunkCount, number, static_cast<int>(chunk.size()), ComputeCheckSum(chunk));
        if (!PutTextPayload(packet, text)) {
            return false;
        }
        CompleteHeader(packet, code, token);
        // The first refused chunk ends the loop. Chunks sent before it stay sent, and later chunks
        // are not sent.
        if (!SendWithStatus(packet, chunk)) {
            return false;
        }
    }
    return true;
}

bool QueryOnlineUsers() {
    AppKernelObject& k = *g_lpAppKernelObject;
    std::array<std::uint8_t, kOnlineUserTableSize> reply{};
    std::uint16_t length = 0;
    if (!SendSimpleCommand(CommandCode::kReadOnlineUsers, {}, reply, &length, 10)) {
        ShowMessage(msg::kGetUserDatabaseError);
        return false;
    }
    std::copy(reply.begin(), reply.begin() + length, k.ab_OnlineUsers.begin());
    // The table past the reply length is zeroed, so no entries from an earlier query remain.
    std::fill(k.ab_OnlineUsers.begin() + length, k.ab_OnlineUsers.end(), 0);
    return true;
}

bool StartFirmwareUpgrade(const std::string& path, FirmwareCallbacks callbacks) {
    AppKernelObject& k = *g_lpAppKernelObject;
    auto job = std::make_shared<FirmwareJob>();
    job->callbacks = std::move(callbacks);
    // A read that stops early must not pass for the whole image.
    FileBytes file = ReadFileBytes(path);
    if (file.status == FileBytes::Status::CannotOpen) {
        ShowMessage(msg::kOpenFirmwareFileFailed);
        return false;
    }
    if (file.status == FileBytes::Status::ReadError) {
        ShowMessage(msg::kReadFirmwareFileFailed);
        return false;
    }
    job->file = std::move(file.bytes);
    // The check also gives the header length, which the chunking skips.
    const int check = CheckFirmwareHeader(job->file, k.s_FirmwareVersion.Get(), &job->headerLength);
    if (check == kFirmwareWrongFormat) {
        ShowMessage(msg::kFirmwareFormatWrong);
        return false;
    }
    if (check == kFirmwareNotNewer) {
        ShowMessage(msg::kFirmwareVersionNotNewer);
        return false;
    }
    job->chunkCount =
        static_cast<int>(ChunkCount(job->file.size() - job->headerLength, kChunkSize));
    // Any earlier upgrade thread is stopped before its job is replaced and its handle is
    // overwritten.
    platform::StopThread(k.h_UpgradeFirmwareThread, 10);
    g_firmwareJob = job;
    k.h_UpgradeFirmwareThread =
        platform::CreateThread([job] { return UpgradeFirmwareThread(job); }, 0, "Firmware");
    // False only when the thread could not be created. The upload's own outcome arrives through
    // the callbacks.
    return k.h_UpgradeFirmwareThread != platform::kNoHandle;
}

void CancelFirmwareUpgrade() {
    AppKernelObject& k = *g_lpAppKernelObject;
    platform::StopThread(k.h_UpgradeFirmwareThread, 10);
    // The count is read before the job is dropped. With no job it is 0, so the filler goes out
    // numbered 1 with a count of 0.
    const int count = g_firmwareJob ? g_firmwareJob->chunkCount : 0;
    g_firmwareJob.reset();
    const std::vector<std::uint8_t> filler(kChunkSize, 0);
    // One zero-filled chunk of kChunkSize bytes, numbered one past the job's count (4 for a
    // 3-chunk job). The send's result is ignored.
    SendDataChunks(static_cast<std::uint8_t>(CommandCode::kUploadChunk), filler, count + 1, count);
}

ApplyResult ApplySystemConfig(const ApplyPlan& plan, ApplyReport* report) {
    ApplyReport local;
    ApplyReport& done = report ? *report : local;
    // The report is cleared first, so a caller's old contents never mix with this apply. Without a
    // report, a local one is filled.
    done = {};
    const std::uint16_t oldPort = g_Globals.serverPort.load();
    if (plan.newPort) {
        // While sections are sent, serverPort already holds the new port and g_wPortNumber the old
        // one, with pendingPort set to 1.
        g_wPortNumber = oldPort;
        g_Globals.serverPort = *plan.newPort;
        g_Globals.pendingPort = 1;
    }
    // The sending order comes from kApplySectionOrder, not from plan.sections, and a section
    // listed twice is sent once.
    for (int section : kApplySectionOrder) {
        if (std::find(plan.sections.begin(), plan.sections.end(), section) == plan.sections.end()) {
            continue;
        }
        if (!SQSendSystemConfig(section)) {
            done.refused = section;
            // The code treats acceptance of section 7 as the recorder having taken the new port.
            const bool portTaken =
                std::find(done.sent.begin(), done.sent.end(), 7) != done.sent.end();
            if (plan.newPort && !portTaken) {
                // The recorder never heard of the new port: keeping it as the
                // setting would aim the next start at a port nobody serves.
                g_Globals.serverPort = oldPort;
                g_Globals.pendingPort = 0;
            }
            ShowMessage(msg::kChangeSystemConfigFailed);
            return ApplyResult::SectionRefused;
        }
        done.sent.push_back(section);
    }
    // The reboot is sent only after every marked section was accepted. If it fails, the port stays
    // pending: serverPort holds the new port, pendingPort is 1 and g_wPortNumber holds the old
    // port.
    if (plan.reboot) {
        if (!SendSimpleCommand(CommandCode::kReboot, {})) {
            ShowMessage(msg::kRebootFailed);
            return ApplyResult::RebootFailed;
        }
        done.rebootSent = true;
    }
    if (plan.newPort) {
        g_wPortNumber = *plan.newPort;
        g_Globals.pendingPort = 0;
    }
    if (plan.newAddress) {
        // The dotted address replaces both the server name and the server address.
        g_Globals.serverName = *plan.newAddress;
        g_Globals.serverAddress = *plan.newAddress;
    }
    return ApplyResult::Applied;
}

}  // namespace travik::protocol
