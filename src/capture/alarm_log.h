// The alarm log: every alarm the viewer recorded, with the record file and the
// pictures of it that belong to the alarm, kept in an SQLite database in the
// user's data folder so that an alarm can be found and played again later.
//
// The alarm record thread and the window only enqueue (a small bounded queue;
// when it is full the oldest entry goes and is counted); a writer thread of
// the log's own does the SQLite work. A database that can't be written (locked,
// read-only, damaged, a newer schema) costs the log only: it is reported once
// and the recording goes on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace travik::capture {

// The schema the program writes; older files are brought up to it step by step.
inline constexpr int kAlarmLogSchemaVersion = 2;

// $XDG_DATA_HOME/travik/alarms.db, else ~/.local/share/travik/alarms.db; empty
// when no home folder is known.
std::string DefaultAlarmLogPath();
// The log the programs use: $TRAVIK_ALARM_LOG when set (another file, for
// scripts and tests; "off" for none), else the default.
std::string AlarmLogPath();

// A moment as the log keeps it: UTC and the local offset then.
struct AlarmLogTime {
    std::int64_t utcMs = 0;
    std::int32_t offsetSeconds = 0;  // local = UTC + offset
};
AlarmLogTime AlarmLogNow();
// "2026-12-13T19:23:21Z" and "2026-12-13 20:23:21 +01:00".
std::string UtcText(const AlarmLogTime& time);
std::string LocalText(const AlarmLogTime& time);

// What the recording knows when an alarm's pictures begin in a file.
struct AlarmStartInfo {
    std::uint8_t channel = 0;
    std::uint8_t detail = 0;
    std::string recorderAddress;
    std::uint8_t recorderModel = 0;  // the recorder's device type
    std::string recordFile;
    std::uint32_t firstPicture = 0;  // index in the file, as the player counts (from 0)
};

// One row of the log.
struct AlarmRow {
    std::int64_t id = 0;
    AlarmLogTime start;
    std::optional<AlarmLogTime> end;  // none: the program ended before the alarm did
    std::uint8_t channel = 0;
    std::uint8_t detail = 0;
    std::string recorderAddress;
    std::uint8_t recorderModel = 0;
    std::string recordFile;
    std::uint32_t firstPicture = 0;
    std::optional<std::uint32_t> lastPicture;
    bool sound = false;
};

class AlarmLog {
  public:
    struct Options {
        std::string path;  // the database file
        std::size_t queueCapacity = 64;
        // How long an entry waits for another program's lock before it is given up.
        int busyTimeoutMs = 2000;
        // Told once (writer thread) the number of the message that says the
        // log can't be written.
        std::function<void(std::uint32_t message)> report;
    };
    using Key = std::uint64_t;

    explicit AlarmLog(Options options);
    // Writes what is queued, then ends the writer; after a failed write the
    // rest is dropped rather than waited for.
    ~AlarmLog();
    AlarmLog(const AlarmLog&) = delete;
    AlarmLog& operator=(const AlarmLog&) = delete;

    // ---- any thread; never waits on the database ----
    // An alarm's pictures begin in a file; the key names it for End.
    Key Start(const AlarmStartInfo& info);
    Key Start(const AlarmStartInfo& info, const AlarmLogTime& at);
    // They end with picture `lastPicture` of that file.
    void End(Key key, std::uint32_t lastPicture);
    void End(Key key, std::uint32_t lastPicture, const AlarmLogTime& at);
    // The alarm sound played: marks the open alarm, or the next one to start
    // within a few seconds (the sound may come before the file is open).
    void SoundPlayed();

    // Waits until everything queued so far is written or given up (tests, exit).
    void Flush();
    // Entries dropped because the queue was full.
    std::uint64_t Dropped() const;
    // Whether the database could not be written (reported once).
    bool Failed() const;

  private:
    struct StartEntry {
        Key key;
        AlarmLogTime at;
        AlarmStartInfo info;
        bool sound;
    };
    struct EndEntry {
        Key key;
        AlarmLogTime at;
        std::uint32_t lastPicture;
    };
    struct SoundEntry {
        Key key;
    };
    using Entry = std::variant<StartEntry, EndEntry, SoundEntry>;
    class Database;

    void Enqueue(Entry entry);
    void Run();
    bool Write(Database& db, const Entry& entry);
    void Fail();

    Options options_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Entry> queue_;  // guarded by lock_
    bool busy_ = false;        // the writer holds an entry
    bool stop_ = false;
    std::uint64_t dropped_ = 0;
    bool failed_ = false;
    bool reported_ = false;  // writer thread only
    Key nextKey_ = 1;
    Key openKey_ = 0;                             // the alarm started last and not ended
    std::optional<std::int64_t> pendingSoundMs_;  // sound with no alarm open, at (UTC ms)
    std::thread writer_;
};

// Applies the schema steps from the file's version up to kAlarmLogSchemaVersion
// (one transaction each). False for a file of a newer schema, or when a step
// fails. `db` is an open sqlite3*.
bool MigrateAlarmLog(void* db);

// The rows of the log at `path`, newest first; nothing when it can't be read.
std::optional<std::vector<AlarmRow>> ReadAlarmLog(const std::string& path);

}  // namespace travik::capture
