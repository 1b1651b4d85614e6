// Everything the simulated recorder remembers between connections: its
// configuration block, the logged-in sessions, the picture controls and the
// faults to inject. One mutex guards it all; streams take a snapshot of the
// controls once per frame.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "firmware_assembly.h"
#include "login_exchange.h"
#include "protocol/address_text.h"
#include "recorder_sim.h"
#include "sim_log.h"

namespace travik::sim {

using SteadyClock = std::chrono::steady_clock;
using ConfigBytes = std::array<std::uint8_t, kConfigBlockBytes>;

// Resolution values of commands 0 and 3: 1 and 2 pick the recorder's large
// and small size, 3..6 one of the sizes a client knows by code.
std::optional<PictureSize> SizeForResolution(const Options& options, long resolution);

// One logged-in client. The picture settings change from command threads
// while its streams read them, hence atomics.
struct Session {
    Token token{};
    std::string name;
    std::uint16_t level = 0;
    protocol::Ipv4Address address{};
    std::atomic<std::uint8_t> channel{1};
    std::atomic<std::uint8_t> resolution{1};
    std::atomic<std::uint8_t> quality{1};
    // Guarded by the DeviceState mutex:
    int openStreams = 0;
    SteadyClock::time_point lastActivity{};
};

// What a stream needs to know for the next frame.
struct StreamControls {
    bool alarm = false;
    std::uint8_t alarmDetail = 0;
    bool retr = false;
    unsigned framesPerSecond = 0;
    std::optional<PictureSize> forcedSize;
    PictureAdjust adjust;
    std::string lastKey;
    bool stalled = false;
    std::size_t garbage = 0;
    WriteSplit split;
    Dribble dribble;
    std::uint64_t dropEpoch = 0;
    std::uint32_t dropAfter = 0;  // 0: no drop armed
};

struct LoginOutcome {
    std::uint16_t status = kStatusRefused;
    std::vector<std::uint8_t> reply;
    std::string why;  // for the log when refused
};

class DeviceState {
  public:
    DeviceState(const Options& options, SimLog& log);

    // Puts the port really listened on into section 7 (and the factory
    // block, so that a reset keeps the recorder reachable).
    void SetInitialWebPort(std::uint16_t port);
    std::uint16_t WebPort() const;

    // --- sessions ---
    LoginOutcome Login(const LoginRecord& record, const protocol::Ipv4Address& peer);
    // The session whose token the packet carries (16 bytes, the last zero).
    std::shared_ptr<Session> FindSession(ConstBytes token16);
    void StreamOpened(const std::shared_ptr<Session>& session);
    // The session ends with its last stream.
    void StreamClosed(const std::shared_ptr<Session>& session);
    void EndAllSessions();
    std::vector<OnlineUser> OnlineUsers();

    // --- configuration ---
    ConfigBytes Config() const;
    // A section write: the section is found by its word and must have the
    // announced length; the scrambled data must match the checksum and
    // carry the same word. Returns an empty text when applied, else why not.
    std::string WriteSection(std::uint16_t word, std::uint16_t length, std::uint16_t checksum,
                             ConstBytes scrambled);
    // Discovery set-up and reset; false for a wrong user name or password.
    bool CheckAnyAccount(const std::string& user, const std::string& password) const;
    void SetNetwork(const protocol::Ipv4Address& ip, const protocol::Ipv4Address& mask,
                    const protocol::Ipv4Address& gateway, const protocol::Ipv4Address& dns,
                    std::uint16_t webPort);
    void FactoryReset();
    // Any value into the block (Recorder::StoreConfigValue).
    bool StoreConfigValue(std::size_t offset, std::size_t width, std::uint32_t value);
    std::array<std::uint8_t, 6> Mac() const;

    // --- picture controls and observations ---
    void SetAdjust(const PictureAdjust& adjust);
    PictureAdjust Adjust() const;
    void AddKey(const KeyPress& key, const std::string& text);
    std::vector<KeyPress> Keys() const;
    FirmwareAssembly::Outcome AcceptChunk(const ChunkHeader& header, ConstBytes data,
                                          std::string& why);
    void NoteChunkRefused();
    FirmwareResult Firmware() const;

    StreamControls Controls();
    void SetAlarm(bool on);
    void SetAlarmDetail(std::uint8_t detail);
    void SetAlarmSchedule(std::chrono::milliseconds on, std::chrono::milliseconds off);
    void SetRetr(bool on);
    void SetFrameRate(unsigned fps);
    void ForcePictureSize(std::optional<PictureSize> size);

    // --- faults ---
    void RefuseCommands(unsigned count, std::uint16_t status);
    void RefuseLogins(unsigned tries, std::uint16_t status);
    std::optional<std::uint16_t> TakeCommandRefusal();
    void DropStreamsAfter(std::uint32_t frames, bool everyStream);
    // Whether the stream that reached the drop of `epoch` is to close; a
    // single drop is claimed by the first stream only.
    bool ClaimDrop(std::uint64_t epoch);
    void StallStreams(std::chrono::milliseconds duration);
    void ResumeStreams();
    void SetGarbage(std::size_t bytes);
    void SetWriteSplit(WriteSplit split);
    void SetDribble(Dribble dribble);
    void ClearFaults();

    std::string Summary();

  private:
    void ExpireSessionsLocked(SteadyClock::time_point now);
    Token NewTokenLocked();

    const Options& options_;
    SimLog& log_;

    mutable std::mutex mutex_;
    // Everything below is guarded by mutex_.
    ConfigBytes block_{};
    ConfigBytes factory_{};
    std::map<Token, std::shared_ptr<Session>> sessions_;
    std::mt19937_64 random_;

    PictureAdjust adjust_;
    std::vector<KeyPress> keys_;
    std::string lastKey_;
    FirmwareAssembly firmware_;

    bool alarm_ = false;
    std::uint8_t alarmDetail_ = 0;
    std::chrono::milliseconds alarmOn_{0};
    std::chrono::milliseconds alarmOff_{0};
    SteadyClock::time_point scheduleStart_{};
    bool retr_ = false;
    unsigned fps_ = 0;
    std::optional<PictureSize> forcedSize_;

    unsigned refuseCommands_ = 0;
    std::uint16_t refuseCommandStatus_ = kStatusRefused;
    unsigned refuseLogins_ = 0;
    std::uint16_t refuseLoginStatus_ = kStatusLoginFailed;
    std::uint64_t dropEpoch_ = 0;
    std::uint32_t dropAfter_ = 0;
    bool dropEvery_ = false;
    bool stallForever_ = false;
    SteadyClock::time_point stallUntil_{};
    std::size_t garbage_ = 0;
    WriteSplit split_;
    Dribble dribble_;
};

}  // namespace travik::sim
