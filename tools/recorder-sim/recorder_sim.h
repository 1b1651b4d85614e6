// A simulated network video recorder: the server side of the command
// transactions, the picture stream and discovery, with fault injection.
// Used in-process by tests and as the `recorder-sim` program.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture_adjust.h"

namespace travik::sim {

inline constexpr std::size_t kConfigBlockBytes = 1360;

// Refusal statuses of the status reply.
inline constexpr std::uint16_t kStatusOk = 0;
inline constexpr std::uint16_t kStatusRefused = 0xFFFF;       // anything else refused
inline constexpr std::uint16_t kStatusVersionError = 0xFFFE;  // wrong client version
inline constexpr std::uint16_t kStatusTooManyUsers = 0xFFFD;
inline constexpr std::uint16_t kStatusLoginFailed = 0xFFFC;  // wrong user or password

struct Account {
    std::string name;                            // at most 15 characters
    std::string password;                        // at most 15 characters
    std::uint16_t level = 0;                     // 0 supervisor, 500, 550, 600
    std::uint32_t lifeTimeMinutes = 0xFFFFFFFF;  // all ones: unlimited
};

struct PictureSize {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The sizes a client knows.
inline constexpr std::array<PictureSize, 6> kPictureSizes = {
    {{320, 240}, {640, 240}, {352, 240}, {352, 288}, {704, 240}, {704, 288}}};
bool IsKnownPictureSize(PictureSize size);

struct Options {
    std::string address = "127.0.0.1";  // listens on exactly this address
    std::uint16_t commandPort = 8080;   // 0: any free port
    bool discovery = true;
    std::uint16_t discoveryPort = 7777;  // 0: any free port
    std::uint16_t discoveryAnswerPort = 3332;

    // Section 3 of the configuration block; at least one account.
    std::vector<Account> accounts;
    std::uint16_t maxUsers = 5;

    std::string firmwareVersion = "1.0.4.1";  // seven characters
    std::uint8_t deviceType = '2';
    std::uint8_t videoStandard = 'N';  // 'N' or 'P'
    bool longLoginTail = true;         // the "TYPE" tail with the standard
    int channel1Device = 15;
    int channel2Device = 15;
    int furtherNumber1 = 0;
    int furtherNumber2 = 0;
    std::array<std::uint8_t, 6> mac = {0x02, 0x00, 0x5E, 0x10, 0x20, 0x30};
    std::array<std::uint8_t, 4> netMask = {255, 0, 0, 0};
    std::array<std::uint8_t, 4> gateway = {127, 0, 0, 1};
    std::array<std::uint8_t, 4> dns = {127, 0, 0, 1};

    // Resolution 1 and 2 of commands 0 and 3; empty: by video standard
    // (N: 640x240 and 320x240, P: 704x288 and 352x288).
    std::optional<PictureSize> largeSize;
    std::optional<PictureSize> smallSize;
    std::array<int, 3> jpegQuality = {85, 60, 35};  // quality 1 (high) .. 3 (low)
    unsigned framesPerSecond = 25;                  // 0: as fast as the client takes them
    // 0: every picture drawn and encoded live. N: N pictures per stream
    // setting are encoded once and sent in turn (fast; no clock, no key).
    unsigned cycleLength = 0;

    bool alarm = false;
    std::uint8_t alarmDetail = 1;
    std::chrono::milliseconds alarmOn{0};   // schedule: alarm for alarmOn, then
    std::chrono::milliseconds alarmOff{0};  // quiet for alarmOff; 0: no schedule
    bool retr = false;

    std::chrono::milliseconds rebootSilence{3000};
    bool rebootAfterFirmware = false;
    std::chrono::milliseconds requestTimeout{10000};       // to receive a packet
    std::chrono::milliseconds streamWriteTimeout{120000};  // client takes nothing
    std::chrono::milliseconds sessionGrace{60000};         // login without a stream
    std::chrono::milliseconds replyDelay{0};               // every command is answered this late

    bool verbose = false;  // also print the log on standard error
};

struct KeyPress {
    std::vector<std::uint8_t> bytes;
    std::uint8_t repeat = 0;
    std::uint8_t interval = 0;
    // When its command packet had arrived (before any reply delay).
    std::chrono::steady_clock::time_point received{};
};

struct FirmwareResult {
    std::size_t chunkCount = 0;      // of the transfer in progress or last done
    std::size_t chunksReceived = 0;  // distinct chunks of that transfer
    std::size_t chunksRefused = 0;   // bad checksum, length or number, all transfers
    bool complete = false;
    bool cancelled = false;           // a cancel chunk ended the last transfer
    std::vector<std::uint8_t> image;  // the reassembled image once complete
};

struct OnlineUser {
    std::string name;
    std::string address;
    std::uint16_t level = 0;
    std::uint8_t channel = 1;
    std::uint8_t resolution = 1;  // 1 large ("D1"), 2 small ("CIF")
    std::uint8_t quality = 1;
    bool streaming = false;
};

struct WriteSplit {
    std::size_t minBytes = 0;  // 0: records leave whole
    std::size_t maxBytes = 0;
};

struct Dribble {
    std::size_t bytesPerWrite = 0;  // 0: off
    std::chrono::milliseconds interval{0};
};

class Recorder {
  public:
    explicit Recorder(Options options);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Binds and starts serving; false (reason in the log) when a port cannot
    // be bound or the options are unusable.
    bool Start();
    void Stop();

    // The ports in use (0 while not serving). After a reboot the command
    // port is the web port of configuration section 7.
    std::uint16_t commandPort() const;
    std::uint16_t discoveryPort() const;
    // Waits until the recorder serves (again, after a reboot).
    bool WaitUntilServing(std::chrono::milliseconds timeout) const;

    // --- control ---
    void SetAlarm(bool on);
    void SetAlarmDetail(std::uint8_t detail);
    void SetAlarmSchedule(std::chrono::milliseconds on, std::chrono::milliseconds off);
    void SetRetr(bool on);
    void SetFrameRate(unsigned framesPerSecond);
    void ForcePictureSize(std::optional<PictureSize> size);  // for every stream
    // The next `count` commands (any code) are refused with `status`.
    void RefuseCommands(unsigned count, std::uint16_t status = kStatusRefused);
    void RefuseLogins(unsigned tries, std::uint16_t status = kStatusLoginFailed);
    // Each stream ends after `frames` more frames; once, or for every stream.
    void DropStreamsAfter(std::uint32_t frames, bool everyStream = false);
    // No stream sends for `duration`; zero: until ResumeStreams.
    void StallStreams(std::chrono::milliseconds duration);
    void ResumeStreams();
    void SetGarbage(std::size_t bytesBetweenRecords);
    void SetWriteSplit(WriteSplit split);
    void SetDribble(Dribble dribble);
    void ClearFaults();
    void Reboot();
    // Stores `value` little-endian in `width` (1, 2 or 4) bytes at `offset`
    // of the configuration block, whatever the field's lists allow: the
    // values an older client or the recorder's own menu left behind. False
    // (nothing stored) outside the block or over a section word.
    bool StoreConfigValue(std::size_t offset, std::size_t width, std::uint32_t value);

    // --- observations ---
    std::vector<KeyPress> keys() const;
    FirmwareResult firmware() const;
    std::array<std::uint8_t, kConfigBlockBytes> configBlock() const;  // unscrambled
    std::vector<OnlineUser> onlineUsers() const;
    PictureAdjust pictureAdjust() const;
    std::uint64_t framesSent() const;
    unsigned rebootCount() const;
    std::vector<std::string> log() const;
    // A human-readable summary of the state (control command "status").
    std::string StatusReport() const;

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace travik::sim
