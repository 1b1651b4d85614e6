/*
 * Keeps the alarm log in an SQLite file. Callers on any thread turn Start, End and SoundPlayed
 * into entries in a bounded deque guarded by lock_. The one writer thread started by the
 * constructor takes the entries one at a time and applies them through Database, which owns the
 * connection, three prepared statements and a map from recent keys to row ids. The file is
 * created, migrated and opened on the first entry and again after any failure; failed_ is set and
 * the failure reported once. ReadAlarmLog uses a separate read-only connection and needs no
 * AlarmLog.
 */
#include "capture/alarm_log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/trace.h"
#include "resources/string_ids.h"

namespace travik::capture {
namespace {

// A sound that played with no alarm open belongs to an alarm that opens
// within this time.
constexpr std::int64_t kSoundBeforeAlarmMs = 10'000;
// How long the list waits for the writer's lock.
constexpr int kBusyTimeoutMs = 2000;

// Each step brings a file from version N to N + 1, in one transaction.
struct SchemaStep {
    int to;
    const char* sql;
};
// Steps must stay in ascending `to` order, the last one equal to kAlarmLogSchemaVersion:
// MigrateAlarmLog skips every step at or below the file's version and succeeds only if it ends on
// that constant.
constexpr std::array<SchemaStep, 2> kSchemaSteps = {{
    {1,
     "CREATE TABLE alarms ("
     " id INTEGER PRIMARY KEY,"
     " start_utc_ms INTEGER NOT NULL,"
     " utc_offset_s INTEGER NOT NULL,"
     " start_utc TEXT NOT NULL,"
     " start_local TEXT NOT NULL,"
     " end_utc_ms INTEGER,"
     " end_utc TEXT,"
     " end_local TEXT,"
     " channel INTEGER NOT NULL,"
     " detail INTEGER NOT NULL,"
     " recorder_address TEXT NOT NULL,"
     " recorder_model INTEGER NOT NULL,"
     " record_file TEXT NOT NULL,"
     " first_picture INTEGER NOT NULL,"
     " last_picture INTEGER);"},
    {2,
     "ALTER TABLE alarms ADD COLUMN sound INTEGER NOT NULL DEFAULT 0;"
     "CREATE INDEX alarms_by_start ON alarms(start_utc_ms);"},
}};

int UserVersion(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        version = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return version;
}

// Runs one or more semicolon-separated statements, stopping at the first error; it traces SQLite's
// message, or the generic text for the code when no message was set, and returns false.
bool Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        TRACE("alarm log: %s\n", error != nullptr ? error : sqlite3_errstr(rc));
    }
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

// The folder and the file private to the user: the log says where and when
// the user's recorders raised alarms.
bool PrepareFile(const std::string& path) {
    // The parent folders are created first, then the file itself with mode 0600 (less the umask),
    // before SQLite ever opens it; an existing file keeps the mode it has.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            return false;
        }
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// The local zone's offset east of UTC at t, daylight saving included, in seconds; for example
// +3600 at UTC+1.
std::int32_t OffsetAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

// The local text is made by shifting the time by the offset and formatting it as UTC. For example
// 19:23:21 UTC with offset 3600 prints 20:23:21 +01:00; a is the offset's size, so -16200 prints
// -04 (16200 / 3600) and 30 (16200 / 60 % 60).
std::string Format(std::int64_t ms, bool utc, std::int32_t offset) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000 + (utc ? 0 : offset));
    std::tm f{};
    gmtime_r(&t, &f);
    char text[48];
    if (utc) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", f.tm_year + 1900,
                      f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
    } else {
        const int a = offset < 0 ? -offset : offset;
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %c%02d:%02d",
                      f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec,
                      offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    }
    return text;
}

}  // namespace

// Only absolute paths are used: a relative or empty XDG_DATA_HOME falls through to HOME, and the
// empty result means there is no log.
std::string DefaultAlarmLogPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/travik/alarms.db";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/travik/alarms.db";
    }
    return {};
}

std::string AlarmLogPath() {
    const char* chosen = std::getenv("TRAVIK_ALARM_LOG");
    // An empty TRAVIK_ALARM_LOG counts as unset; "off" gives the empty path, which Database::Open
    // refuses, so nothing is written.
    if (chosen != nullptr && chosen[0] != '\0') {
        return std::string(chosen) == "off" ? std::string() : std::string(chosen);
    }
    return DefaultAlarmLogPath();
}

AlarmLogTime AlarmLogNow() {
    const auto now = std::chrono::system_clock::now();
    const std::int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // The offset is taken at the same second as the UTC time, so a start and an end each carry the
    // offset in force when they happened.
    return {ms, OffsetAt(static_cast<std::time_t>(ms / 1000))};
}

std::string UtcText(const AlarmLogTime& time) {
    return Format(time.utcMs, true, 0);
}

std::string LocalText(const AlarmLogTime& time) {
    return Format(time.utcMs, false, time.offsetSeconds);
}

// Each step runs inside BEGIN IMMEDIATE, which takes the write lock at the start, and sets
// user_version in the same transaction, so a step lands with its number or not at all. On an error
// sqlite3_exec stops with the transaction still open, hence the ROLLBACK. Example: a version-1
// file skips step 1, runs step 2 and returns true at 2.
bool MigrateAlarmLog(void* handle) {
    auto* db = static_cast<sqlite3*>(handle);
    int version = UserVersion(db);
    if (version < 0 || version > kAlarmLogSchemaVersion) {
        return false;
    }
    for (const SchemaStep& step : kSchemaSteps) {
        if (step.to <= version) {
            continue;
        }
        const std::string sql = std::string("BEGIN IMMEDIATE;") + step.sql +
                                "PRAGMA user_version = " + std::to_string(step.to) + ";COMMIT;";
        if (!Exec(db, sql)) {
            Exec(db, "ROLLBACK");
            return false;
        }
        version = step.to;
    }
    return version == kAlarmLogSchemaVersion;
}

// The writer's connection and its prepared statements.
class AlarmLog::Database {
  public:
    ~Database() { Close(); }

    bool open() const { return db_ != nullptr; }

    bool Open(const std::string& path, int busyTimeoutMs) {
        // Starts from nothing, so a reopen after a failure has no old statements or row map.
        Close();
        if (path.empty() || !PrepareFile(path)) {
            return false;
        }
        // NOMUTEX: the Database is made in Run, and its connection is used on the writer thread
        // only.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            Close();
            return false;
        }
        // Each statement waits up to busyTimeoutMs for another connection's lock before it fails.
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        // A damaged file or one of a newer program is left as it is.
        const int version = UserVersion(db_);
        if (version < 0 || version > kAlarmLogSchemaVersion) {
            Close();
            return false;
        }
        // WAL: a row committed before the program is killed is in the file.
        if (!Exec(db_, "PRAGMA journal_mode=WAL") || !Exec(db_, "PRAGMA synchronous=NORMAL") ||
            !MigrateAlarmLog(db_) ||
            !Prepare(insert_,
                     "INSERT INTO alarms (start_utc_ms, utc_offset_s, start_utc, start_local,"
                     " channel, detail, recorder_address, recorder_model, record_file,"
                     " first_picture, sound) VALUES (?,?,?,?,?,?,?,?,?,?,?)") ||
            !Prepare(end_,
                     "UPDATE alarms SET end_utc_ms=?, end_utc=?, end_local=?, last_picture=?"
                     " WHERE id=?") ||
            !Prepare(sound_, "UPDATE alarms SET sound=1 WHERE id=?")) {
            // The statements are prepared only after MigrateAlarmLog because they name the sound
            // column that step 2 adds; any failure here leaves no half-open connection behind.
            Close();
            return false;
        }
        return true;
    }

    void Close() {
        // Finalizing a null statement does nothing, so Close also works on a Database that is half
        // open or already closed.
        for (sqlite3_stmt** s : {&insert_, &end_, &sound_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        if (db_ != nullptr) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
        // Forgetting the map means that after a reopen, an End or Sound for an alarm started
        // before it finds no row and is skipped.
        rows_.clear();
    }

    bool Insert(const StartEntry& e) {
        sqlite3_stmt* s = insert_;
        // Reset readies the statement for another run; each of the 11 parameters is bound again
        // below. The text is bound with SQLITE_TRANSIENT, so SQLite copies the temporary strings
        // from UtcText and LocalText before they are destroyed.
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, e.at.utcMs);
        sqlite3_bind_int(s, 2, e.at.offsetSeconds);
        BindText(s, 3, UtcText(e.at));
        BindText(s, 4, LocalText(e.at));
        sqlite3_bind_int(s, 5, e.info.channel);
        sqlite3_bind_int(s, 6, e.info.detail);
        BindText(s, 7, e.info.recorderAddress);
        sqlite3_bind_int(s, 8, e.info.recorderModel);
        BindText(s, 9, e.info.recordFile);
        sqlite3_bind_int64(s, 10, e.info.firstPicture);
        sqlite3_bind_int(s, 11, e.sound ? 1 : 0);
        if (sqlite3_step(s) != SQLITE_DONE) {
            return false;
        }
        // The key is mapped to the new row id so that a later End or Sound can update this row.
        rows_.emplace_back(e.key, sqlite3_last_insert_rowid(db_));
        // Only the alarms still open are looked up again.
        if (rows_.size() > 16) {
            // At most the 16 latest starts are kept, oldest first; an End for an older key finds
            // nothing.
            rows_.erase(rows_.begin());
        }
        return true;
    }

    bool End(const EndEntry& e) {
        const std::optional<std::int64_t> row = RowOf(e.key);
        if (!row) {
            // Counting this as written keeps Write from closing the database and reporting a
            // failure for a row that doesn't exist.
            return true;  // its start was dropped or not written: nothing to end
        }
        sqlite3_stmt* s = end_;
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, e.at.utcMs);
        BindText(s, 2, UtcText(e.at));
        BindText(s, 3, LocalText(e.at));
        sqlite3_bind_int64(s, 4, e.lastPicture);
        sqlite3_bind_int64(s, 5, *row);
        return sqlite3_step(s) == SQLITE_DONE;
    }

    bool Sound(const SoundEntry& e) {
        const std::optional<std::int64_t> row = RowOf(e.key);
        if (!row) {
            return true;
        }
        sqlite3_reset(sound_);
        sqlite3_bind_int64(sound_, 1, *row);
        return sqlite3_step(sound_) == SQLITE_DONE;
    }

  private:
    bool Prepare(sqlite3_stmt*& stmt, const char* sql) {
        return sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK;
    }
    static void BindText(sqlite3_stmt* s, int i, const std::string& text) {
        sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // A linear search over at most 16 pairs; keys are unique because AlarmLog hands them out from
    // a counter that starts at 1.
    std::optional<std::int64_t> RowOf(Key key) const {
        for (const auto& [k, row] : rows_) {
            if (k == key) {
                return row;
            }
        }
        return std::nullopt;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* end_ = nullptr;
    sqlite3_stmt* sound_ = nullptr;
    std::vector<std::pair<Key, std::int64_t>> rows_;  // key -> row id of recent starts
};

AlarmLog::AlarmLog(Options options) : options_(std::move(options)) {
    // With a capacity of 0 the pop-then-push in Enqueue could not keep any entry; 1 keeps the
    // newest.
    if (options_.queueCapacity == 0) {
        options_.queueCapacity = 1;
    }
    // The thread starts last, once options_ and the queue state are set up, since Run reads them.
    writer_ = std::thread([this] { Run(); });
}

AlarmLog::~AlarmLog() {
    {
        std::lock_guard guard(lock_);
        // stop_ is set under lock_ so that Run can't miss it between checking its predicate and
        // waiting.
        stop_ = true;
    }
    wake_.notify_all();
    // join returns once Run has written, or dropped after a failure, everything queued before
    // this.
    writer_.join();
}

AlarmLog::Key AlarmLog::Start(const AlarmStartInfo& info) {
    return Start(info, AlarmLogNow());
}

AlarmLog::Key AlarmLog::Start(const AlarmStartInfo& info, const AlarmLogTime& at) {
    std::unique_lock guard(lock_);
    // Made under lock_, the key is unique and never 0, so 0 in openKey_ can mean no alarm is open.
    const Key key = nextKey_++;
    openKey_ = key;
    // A pending sound at most 10 s before `at` marks this alarm: a sound at 1000 ms and a start at
    // 9000 ms give 8000 <= 10000. The pending time is cleared either way.
    const bool sound = pendingSoundMs_ && at.utcMs - *pendingSoundMs_ <= kSoundBeforeAlarmMs;
    pendingSoundMs_.reset();
    // std::mutex is not recursive, and Enqueue takes lock_ itself.
    guard.unlock();
    Enqueue(StartEntry{key, at, info, sound});
    return key;
}

void AlarmLog::End(Key key, std::uint32_t lastPicture) {
    End(key, lastPicture, AlarmLogNow());
}

void AlarmLog::End(Key key, std::uint32_t lastPicture, const AlarmLogTime& at) {
    {
        std::lock_guard guard(lock_);
        // Only the open key is cleared, so ending an older alarm leaves sounds going to the newer
        // one.
        if (openKey_ == key) {
            openKey_ = 0;
        }
    }
    Enqueue(EndEntry{key, at, lastPicture});
}

void AlarmLog::SoundPlayed() {
    std::unique_lock guard(lock_);
    // With no alarm open the time is kept for the next Start; a later sound replaces an earlier
    // one.
    if (openKey_ == 0) {
        pendingSoundMs_ = AlarmLogNow().utcMs;
        return;
    }
    const Key key = openKey_;
    guard.unlock();
    Enqueue(SoundEntry{key});
}

void AlarmLog::Enqueue(Entry entry) {
    {
        std::lock_guard guard(lock_);
        // When the queue is full the oldest entry goes and is counted; if it was a Start, its End
        // later finds no row.
        if (queue_.size() >= options_.queueCapacity) {
            queue_.pop_front();
            ++dropped_;
        }
        queue_.push_back(std::move(entry));
    }
    wake_.notify_one();
}

void AlarmLog::Flush() {
    std::unique_lock guard(lock_);
    // Waits for the writer to be idle as well, because an entry taken off the queue is still being
    // written until busy_ clears.
    idle_.wait(guard, [this] { return queue_.empty() && !busy_; });
}

std::uint64_t AlarmLog::Dropped() const {
    std::lock_guard guard(lock_);
    return dropped_;
}

bool AlarmLog::Failed() const {
    std::lock_guard guard(lock_);
    return failed_;
}

void AlarmLog::Run() {
    // The Database lives on this thread's stack, so it is opened, used and closed on this thread
    // only.
    Database db;
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // stop asked and everything written
        }
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // The lock is released during the SQLite work so that callers can enqueue meanwhile; busy_
        // keeps Flush waiting until the write is done.
        guard.unlock();
        const bool written = Write(db, entry);
        guard.lock();
        busy_ = false;
        if (!written && stop_) {
            // The program is ending: no busy wait more for each entry left.
            dropped_ += queue_.size();
            queue_.clear();
        }
        if (queue_.empty()) {
            // Wakes Flush whenever the queue runs empty, also after the drop at stop.
            idle_.notify_all();
        }
    }
}

bool AlarmLog::Write(Database& db, const Entry& entry) {
    // A database that failed is tried again with each entry: a lock held by
    // another program ends, and a file put right is written again.
    if (!db.open() && !db.Open(options_.path, options_.busyTimeoutMs)) {
        Fail();
        return false;
    }
    bool ok = true;
    if (const auto* start = std::get_if<StartEntry>(&entry)) {
        ok = db.Insert(*start);
    } else if (const auto* end = std::get_if<EndEntry>(&entry)) {
        ok = db.End(*end);
    } else if (const auto* sound = std::get_if<SoundEntry>(&entry)) {
        ok = db.Sound(*sound);
    }
    if (!ok) {
        // A file damaged or made read-only while open: start over with the next entry.
        db.Close();
        Fail();
    }
    return ok;
}

void AlarmLog::Fail() {
    {
        std::lock_guard guard(lock_);
        // failed_ is read by other threads through Failed(), so it is set under lock_; reported_
        // is touched only here, on the writer thread.
        failed_ = true;
    }
    if (!reported_) {
        reported_ = true;
        TRACE("alarm log: %s can't be written\n", options_.path.c_str());
        if (options_.report) {
            options_.report(msg::kAlarmLogFailed);
        }
    }
}

// A separate read-only connection that waits up to kBusyTimeoutMs for the writer's lock. It never
// creates or migrates a file, and a file at any other schema version gives nothing. The handle is
// closed even when the open fails, since sqlite3_open_v2 may still have made one.
std::optional<std::vector<AlarmRow>> ReadAlarmLog(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::optional<std::vector<AlarmRow>> rows;
    sqlite3_stmt* s = nullptr;
    const int version = UserVersion(db);
    if (version == kAlarmLogSchemaVersion &&
        sqlite3_prepare_v2(db,
                           "SELECT id, start_utc_ms, utc_offset_s, end_utc_ms, channel, detail,"
                           " recorder_address, recorder_model, record_file, first_picture,"
                           " last_picture, sound FROM alarms ORDER BY start_utc_ms DESC, id DESC",
                           -1, &s, nullptr) == SQLITE_OK) {
        // Set only once the query is prepared: an empty log gives an empty vector, while an
        // unreadable one gives nullopt.
        rows.emplace();
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            AlarmRow r;
            r.id = sqlite3_column_int64(s, 0);
            r.start = {sqlite3_column_int64(s, 1), sqlite3_column_int(s, 2)};
            if (sqlite3_column_type(s, 3) != SQLITE_NULL) {
                // Only end_utc_ms is read back; the end takes the start's offset.
                r.end = AlarmLogTime{sqlite3_column_int64(s, 3), r.start.offsetSeconds};
            }
            r.channel = static_cast<std::uint8_t>(sqlite3_column_int(s, 4));
            r.detail = static_cast<std::uint8_t>(sqlite3_column_int(s, 5));
            const auto text = [s](int i) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                return t != nullptr ? std::string(t, sqlite3_column_bytes(s, i)) : std::string();
            };
            r.recorderAddress = text(6);
            r.recorderModel = static_cast<std::uint8_t>(sqlite3_column_int(s, 7));
            r.recordFile = text(8);
            const std::int64_t first = sqlite3_column_int64(s, 9);
            // A first picture outside 0..UINT32_MAX reads as 0; a last picture below the first or
            // above UINT32_MAX is left unset.
            r.firstPicture =
                first >= 0 && first <= UINT32_MAX ? static_cast<std::uint32_t>(first) : 0;
            if (sqlite3_column_type(s, 10) != SQLITE_NULL) {
                const std::int64_t last = sqlite3_column_int64(s, 10);
                if (last >= first && last <= UINT32_MAX) {
                    r.lastPicture = static_cast<std::uint32_t>(last);
                }
            }
            r.sound = sqlite3_column_int(s, 11) != 0;
            rows->push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) {
            rows.reset();  // damaged part way
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

}  // namespace travik::capture
