// Configuration transfer: reading the 1360-byte block (command 6), writing one
// section (command 7), uploading data in chunks (command 9), the firmware
// upgrade worker, the online-user query (command 10), and the apply sequence
// that sends the changed sections.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace travik::protocol {

inline constexpr std::size_t kChunkSize = 1400;
inline constexpr int kChunkTries = 10;
inline constexpr std::uint32_t kChunkRetryPauseMs = 20;

// Command 6 into the record's configuration block, unscrambled in place. A
// reply of any other length than the block's is refused (the block is left
// as it was).
bool ReadSystemConfig();

// What the configuration sheet does when it opens: read the block (message
// 4029 on failure), pause 500 ms, read the online users.
bool OpenSystemConfig();

// Writes section `section` (1..14) of the record's block; true when the
// recorder accepted it. The section stays scrambled in the block afterwards.
bool SQSendSystemConfig(int section);

// Sends `data` as chunks of at most 1400 bytes numbered from `firstChunk`;
// true when every chunk was accepted. Empty data is true without a connection.
bool SendDataChunks(std::uint8_t code, ConstBytes data, int firstChunk, int chunkCount);

// Command 10 into the record's online-user table; message 4032 on failure
// (the table then stays as it was).
bool QueryOnlineUsers();

// ---- firmware upgrade ----------------------------------------------------

struct FirmwareCallbacks {
    std::function<void(int percent)> progress;  // called on the upgrade thread
    // Called on the upgrade thread when the upload ends: true after message
    // 4048 and the one-second pause (the sheet then closes), false after 4077.
    std::function<void(bool ok)> finished;
};

// Opens and checks the firmware file (messages 4047, 4057, 4028, 4078) and
// starts UpgradeFirmwareThread as h_UpgradeFirmwareThread. False when nothing
// was started.
bool StartFirmwareUpgrade(const std::string& path, FirmwareCallbacks callbacks);

// Stops a running upload (10 ms grace) and sends the cancel chunk.
void CancelFirmwareUpgrade();

// ---- apply ----------------------------------------------------------------

struct ApplyPlan {
    std::vector<int> sections;  // marked sections, any order
    bool reboot = false;
    std::optional<std::uint16_t> newPort;   // a changed web port
    std::optional<std::string> newAddress;  // a changed IP address, dotted
};

enum class ApplyResult { Applied, SectionRefused, RebootFailed };

// What an apply did, for the configuration sheet to show.
struct ApplyReport {
    std::vector<int> sent;       // sections the recorder accepted, in sending order
    std::optional<int> refused;  // the section it refused; nothing was sent after it
    bool rebootSent = false;     // the reboot command was accepted
};

// Sends the marked sections in the order 2, 4, 5, 6, 3, 7, 14, 12 (message 4012
// at the first refusal), then the reboot when asked (4058 on failure), keeping
// a changed port pending meanwhile; on success the new port and address take
// effect. A refusal before the recorder took the new port puts the old port
// back as the port setting.
ApplyResult ApplySystemConfig(const ApplyPlan& plan, ApplyReport* report = nullptr);

}  // namespace travik::protocol
