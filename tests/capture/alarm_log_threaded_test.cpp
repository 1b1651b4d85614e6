// The alarm log: its rows against the alarm files the recording writes, rows
// that survive a killed program, a database that can't be written (reported
// once, the recording unharmed), older files brought up to date, the bounded
// queue and the alarm sound.
#include "capture/alarm_log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "capture/alarm_recording.h"
#include "capture/capture_fixture.h"
#include "capture/record_names.h"
#include "core/globals.h"
#include "platform/sync.h"
#include "resources/string_ids.h"

namespace travik::capture {
namespace {

using testing::Mark;

// A connection of the test's own, as another program would hold one.
class Sql {
  public:
    // The file is opened by path alone, so a path with no file yet gets a new, empty database.
    explicit Sql(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~Sql() { sqlite3_close(db_); }
    // True only when every statement in the text ran with SQLITE_OK; the tests use it for raw
    // statements such as taking a lock or setting the schema version.
    bool Run(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Reads the schema version the log keeps in user_version; any result other than a row gives
    // -1, which no expected version equals.
    int Version() {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &s, nullptr);
        const int v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return v;
    }

  private:
    sqlite3* db_ = nullptr;
};

// An unreadable log fails the current test but still yields an empty list, so the caller's own
// size checks report the rest.
std::vector<AlarmRow> Rows(const std::string& path) {
    auto rows = ReadAlarmLog(path);
    EXPECT_TRUE(rows.has_value()) << path;
    return rows.value_or(std::vector<AlarmRow>{});
}

// Start information with a fixed detail, recorder address and model; callers change only the file,
// the first picture and the channel.
AlarmStartInfo Info(const std::string& file, std::uint32_t first = 0, std::uint8_t channel = 1) {
    AlarmStartInfo info;
    info.channel = channel;
    info.detail = 3;
    info.recorderAddress = "127.0.0.1";
    info.recorderModel = 0x84;
    info.recordFile = file;
    info.firstPicture = first;
    return info;
}

// The alarm recording of a Capture that keeps a log, fed picture by picture
// as the show thread feeds it.
class AlarmLogRecording : public testing::CaptureTest {
  protected:
    // The server address and device type set here are what the rows must carry as recorderAddress
    // and recorderModel, and the pipeline semaphores and stop event must exist before
    // StartRecorder launches the thread that waits on them.
    void SetUp() override {
        CaptureTest::SetUp();
        AppKernelObject& k = kernel();
        g_Globals.serverAddress = "127.0.0.7";
        k.b_DeviceType = kDeviceTypeMpeg2Dvr;
        ASSERT_TRUE(CreatePipelineSemaphores());
        ASSERT_TRUE(platform::CreateEventInto(k.h_StopAlarmRecordEvent));
        StartRecorder();
    }
    // The recorder thread is stopped first, since it waits on the handles closed afterwards.
    void TearDown() override {
        AppKernelObject& k = kernel();
        StopRecorder();
        for (auto* field :
             {&k.h_StopAlarmRecordEvent, &k.h_ShowImageAckSemaphore, &k.h_ShowImageDoneSemaphore,
              &k.h_ImageSocketBufferSemaphore, &k.h_SocketBufferFilledSemaphore,
              &k.h_JPEGImageBufferSemaphore, &k.h_JPEGImageBufferRelSemaphore}) {
            platform::CloseAndClear(*field);
        }
        CaptureTest::TearDown();
    }
    // A capture side logging to `logPath`, its alarm record thread running.
    void StartRecorder() {
        AppKernelObject& k = kernel();
        // logPath is read at this moment, so a test that wants another log file must change
        // logPath before calling here.
        logged = std::make_unique<Capture>(LoggedOptions());
        k.lpRecording = logged.get();
        // StopRecorder left the event set; without this reset the new thread would see a stop at
        // once.
        platform::ResetEvent(k.h_StopAlarmRecordEvent);
        ASSERT_TRUE(platform::CreateThreadInto(
            k.h_AlarmRecordThread, [this] { return logged->AlarmRecordThread(); }, 1000,
            "AlarmRecord"));
    }
    // The thread ends before lpRecording is pointed back at the fixture's own capture and the
    // logged one is destroyed, so the kernel never points at a freed Capture.
    void StopRecorder() {
        AppKernelObject& k = kernel();
        platform::SetEvent(k.h_StopAlarmRecordEvent);
        platform::StopThread(k.h_AlarmRecordThread, 1000);
        k.lpRecording = &capture;
        logged.reset();
    }
    CaptureOptions LoggedOptions() {
        CaptureOptions o = Options();
        o.alarmLogPath = logPath;
        return o;
    }
    void Offer(int number) {
        Show(Mark(number));
        platform::ReleaseSemaphore(kernel().h_ShowImageAckSemaphore, 1);
        // Releasing the acknowledge semaphore and then waiting up to 5 s on the done semaphore
        // means the recorder has handled the picture when this returns.
        ASSERT_EQ(platform::WaitOne(kernel().h_ShowImageDoneSemaphore, 5000), 0u);
        // The clock moves on one second per picture, carrying into minutes and hours, so 10:59:59
        // becomes 11:00:00 and each picture has its own time.
        if (++now.second == 60) {
            now.second = 0;
            if (++now.minute == 60) {
                now.minute = 0;
                ++now.hour;
            }
        }
    }
    // The frame assembler's start of an alarm recording, with a new serial.
    void AlarmStarts(std::uint8_t detail = 5) {
        AppKernelObject& k = kernel();
        k.b_AlarmDetail = detail;
        // The serial grows by one per start, so each recording is told apart from the one before.
        k.dw_AlarmRecordSerial = k.dw_AlarmRecordSerial + 1;
        // A start while the state is 4, the one picture after an alarm, returns to 1 and the open
        // file goes on; from any other state it goes to 0, and the record thread begins anew once
        // f_AlarmRecording is set.
        k.b_AlarmRecordState = k.b_AlarmRecordState == 4 ? 1 : 0;
        k.f_AlarmRecording = 1;
    }
    // Delivered as the window would, with lParam 2 and wParam 0 rather than the serial.
    void AlarmEnds() { logged->OnWindowMessage(kMsgAlarmOver, 0, 2); }
    // The name the recording gives a file opened at `at`; tests take `now` before the alarm's
    // first picture to get it.
    std::string AlarmFile(const SystemTime& at) {
        return AlarmRecordName(kernel().s_RecordPath.Get(), at);
    }
    // Only log-failure notices count, so tests compare how many there were before and after a
    // step.
    std::vector<std::uint32_t> LoggedNotices() const {
        std::vector<std::uint32_t> found;
        for (const auto& m : window.Posted()) {
            if (m.id == kMsgCaptureNotice && m.lParam == msg::kAlarmLogFailed) {
                found.push_back(m.lParam);
            }
        }
        return found;
    }

    // Tests reassign this before StartRecorder to give each case a file of its own.
    std::string logPath = dir.File("data/travik/alarms.db");
    std::unique_ptr<Capture> logged;
};

TEST_F(AlarmLogRecording, EachAlarmIsARowNamingItsFileAndItsPictures) {
    kernel().f_LastFrameRate = 2.0f;
    kernel().b_SelectedChannel = 2;
    for (int i = 1; i <= 4; ++i) {
        Offer(i);
    }
    // The file takes its name from the time of picture 5, the first offered after the alarm
    // starts.
    const SystemTime first = now;
    AlarmStarts(5);
    Offer(5);
    Offer(6);
    AlarmEnds();
    // A new alarm while the first one's file is being closed goes on in it.
    AlarmStarts(9);
    Offer(7);
    Offer(8);
    AlarmEnds();
    Offer(9);
    Offer(10);
    // Entries reach the database through a queue, so rows are read only after it has been written
    // out.
    logged->alarmLog()->Flush();

    // The file: two before the first alarm, both alarms, one after.
    EXPECT_EQ(PictureMarks(AlarmFile(first)), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
    const auto rows = Rows(logPath);
    ASSERT_EQ(rows.size(), 2u);
    struct Expected {
        std::uint8_t detail;
        std::uint32_t first, last;
    } expected[] = {{9, 4, 6}, {5, 0, 3}};  // newest first
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const AlarmRow& r = rows[i];
        EXPECT_EQ(r.recordFile, AlarmFile(first));
        EXPECT_EQ(r.detail, expected[i].detail);
        EXPECT_EQ(r.firstPicture, expected[i].first);
        EXPECT_EQ(r.lastPicture, expected[i].last);
        EXPECT_TRUE(r.end.has_value());
        EXPECT_EQ(r.channel, 2);
        EXPECT_EQ(r.recorderAddress, "127.0.0.7");
        EXPECT_EQ(r.recorderModel, kDeviceTypeMpeg2Dvr);
        EXPECT_FALSE(r.sound);
    }
    // The log file must be readable and writable by its owner only.
    struct stat st {};
    ASSERT_EQ(::stat(logPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(LoggedNotices().empty());
}

TEST_F(AlarmLogRecording, AnAlarmThatFillsAFileHasARowInEachFile) {
    kernel().f_LastFrameRate = 25.0f;
    // No pictures come before this start, so the first file has nothing from before the alarm.
    const SystemTime first = now;
    AlarmStarts();
    for (int i = 0; i < 6000; ++i) {
        Offer(i % 200);
    }
    // After 6000 pictures the clock has moved 6000 seconds; picture 222 opens the second file at
    // this time.
    const SystemTime second = now;
    Offer(222);
    AlarmEnds();
    Offer(223);
    logged->alarmLog()->Flush();
    const auto rows = Rows(logPath);
    ASSERT_EQ(rows.size(), 2u);
    // Newest first: the second file's row covers 222 and the after-picture 223 as 0 and 1, the
    // first file's row all 6000 pictures.
    EXPECT_EQ(rows[0].recordFile, AlarmFile(second));
    EXPECT_EQ(rows[0].firstPicture, 0u);
    EXPECT_EQ(rows[0].lastPicture, 1u);
    EXPECT_EQ(rows[1].recordFile, AlarmFile(first));
    EXPECT_EQ(rows[1].firstPicture, 0u);
    EXPECT_EQ(rows[1].lastPicture, 5999u);
}

TEST_F(AlarmLogRecording, AnAlarmThatNoRecordingFollowsHasARowWithoutAFile) {
    AppKernelObject& k = kernel();
    struct Case {
        const char* name;
        bool recordingFollows;
    } cases[] = {{"recording off", false}, {"recorded", true}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh recorder and log file, so exactly one row is expected per case.
        StopRecorder();
        logPath = dir.File(std::string(c.name) + ".db");
        StartRecorder();
        Offer(++number);
        const SystemTime alarmAt = now;
        k.b_AlarmDetail = 6;
        // The alarm signal alone makes a row; without AlarmStarts nothing is recorded and the
        // row's file name stays empty.
        k.f_AlarmSignal = 1;
        if (c.recordingFollows) {
            AlarmStarts(6);
        }
        Offer(++number);
        Offer(++number);
        k.f_AlarmSignal = 0;
        if (c.recordingFollows) {
            AlarmEnds();
        }
        Offer(++number);
        Offer(++number);
        logged->alarmLog()->Flush();
        const auto rows = Rows(logPath);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].recordFile, c.recordingFollows ? AlarmFile(alarmAt) : std::string());
        EXPECT_EQ(rows[0].detail, 6);
        EXPECT_TRUE(rows[0].end.has_value());
    }
}

TEST_F(AlarmLogRecording, ALogThatCanNotBeWrittenIsReportedOnceAndTheAlarmsAreRecorded) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> spoil;
    } cases[] = {
        {"damaged", [](const std::string& p) { test::WriteFile(p, std::string(4096, 'x')); }},
        {"newer schema",
         [](const std::string& p) { ASSERT_TRUE(Sql(p).Run("PRAGMA user_version = 99")); }},
        {"folder is a file",
         [this](const std::string&) {
             // The case moves logPath under a plain file so its folder can't be made; as spoil
             // runs before StartRecorder, the recorder opens this path.
             logPath = dir.File("plain/alarms.db");
             test::WriteFile(dir.File("plain"), "not a folder");
         }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StopRecorder();
        ::mkdir(dir.File("data").c_str(), 0700);
        ::mkdir(dir.File("data/travik").c_str(), 0700);
        logPath = dir.File(std::string("data/travik/") + c.name + ".db");
        // The damage is done before the recorder starts, so the log meets it as it opens.
        c.spoil(logPath);
        // The bytes as they were, to show the log leaves a file it can't use untouched.
        const std::string before = test::ReadFile(logPath);
        // Notices from earlier cases are counted off.
        const std::size_t seen = LoggedNotices().size();
        StartRecorder();
        // Two alarms, each recorded whole; the second is not reported again.
        for (int alarm = 0; alarm < 2; ++alarm) {
            const SystemTime start = now;
            AlarmStarts();
            Offer(++number);
            Offer(++number);
            AlarmEnds();
            Offer(++number);
            logged->alarmLog()->Flush();
            const std::vector<int> marks = PictureMarks(AlarmFile(start));
            // The file may begin with pre-alarm pictures from earlier offers, so only its last
            // three are checked: the alarm's two and the one after.
            ASSERT_GE(marks.size(), 3u);
            EXPECT_EQ(std::vector<int>(marks.end() - 3, marks.end()),
                      (std::vector<int>{number - 2, number - 1, number}));
        }
        EXPECT_EQ(LoggedNotices().size() - seen, 1u);
        EXPECT_TRUE(logged->alarmLog()->Failed());
        EXPECT_EQ(test::ReadFile(logPath), before);  // left as it was
    }
}

TEST(AlarmLogTest, ALockHeldElsewhereCostsTheEntryAndIsReportedOnce) {
    test::TempDir dir;
    const std::string path = dir.File("alarms.db");
    std::vector<std::uint32_t> reported;
    AlarmLog::Options o;
    o.path = path;
    // A short busy timeout lets the writer give up on a held lock quickly instead of waiting.
    o.busyTimeoutMs = 50;
    o.report = [&](std::uint32_t m) { reported.push_back(m); };
    AlarmLog log(o);
    log.End(log.Start(Info("/r/a.vsr")), 3);
    log.Flush();
    Sql other(path);
    // BEGIN IMMEDIATE takes the database's write lock on the test's own connection, so entry b
    // can't be written.
    ASSERT_TRUE(other.Run("BEGIN IMMEDIATE"));
    log.End(log.Start(Info("/r/b.vsr")), 3);
    log.Flush();
    ASSERT_TRUE(other.Run("COMMIT"));
    log.End(log.Start(Info("/r/c.vsr")), 3);  // the lock is gone: written again
    log.Flush();
    // One report covers the failure, and the later successful write raises no other.
    EXPECT_EQ(reported, std::vector<std::uint32_t>{msg::kAlarmLogFailed});
    std::vector<std::string> files;
    for (const AlarmRow& r : Rows(path)) {
        files.push_back(r.recordFile);
    }
    // b is lost; c and a remain, newest first.
    EXPECT_EQ(files, (std::vector<std::string>{"/r/c.vsr", "/r/a.vsr"}));
}

TEST(AlarmLogTest, RowsWrittenBeforeTheProgramIsKilledAreThere) {
    test::TempDir dir;
    const std::string path = dir.File("alarms.db");
    // The log runs in a child that exits without cleanup; the parent then reads what reached the
    // file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No destructor, no close: as a killed program ends.
        auto* log = new AlarmLog(AlarmLog::Options{path, 64, 2000, {}});
        // Start at 1'000'000 ms, end at 1'004'000 ms, both at +01:00, with 12 as the last picture.
        log->End(log->Start(Info("/r/ended.vsr", 0), {1'000'000, 3600}), 12, {1'004'000, 3600});
        // A start never ended, as for an alarm still running when the program dies.
        log->Start(Info("/r/open.vsr", 0, 2), {2'000'000, 3600});
        // Flush makes both rows reach the file before _exit, which runs no destructors.
        log->Flush();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const auto rows = Rows(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].recordFile, "/r/open.vsr");
    EXPECT_FALSE(rows[0].end.has_value());
    EXPECT_FALSE(rows[0].lastPicture.has_value());
    EXPECT_EQ(rows[1].recordFile, "/r/ended.vsr");
    ASSERT_TRUE(rows[1].end.has_value());
    EXPECT_EQ(rows[1].end->utcMs, 1'004'000);
    EXPECT_EQ(rows[1].lastPicture, 12u);
}

TEST(AlarmLogTest, AnOlderFileIsBroughtUpToDateAndKeepsItsRows) {
    // The file as the first version of the program wrote it.
    const char* kVersion1 =
        "CREATE TABLE alarms (id INTEGER PRIMARY KEY, start_utc_ms INTEGER NOT NULL,"
        " utc_offset_s INTEGER NOT NULL, start_utc TEXT NOT NULL, start_local TEXT NOT NULL,"
        " end_utc_ms INTEGER, end_utc TEXT, end_local TEXT, channel INTEGER NOT NULL,"
        " detail INTEGER NOT NULL, recorder_address TEXT NOT NULL,"
        " recorder_model INTEGER NOT NULL, record_file TEXT NOT NULL,"
        " first_picture INTEGER NOT NULL, last_picture INTEGER);"
        "INSERT INTO alarms VALUES (1, 5000, 0, '1970-01-01T00:00:05Z',"
        " '1970-01-01 00:00:05 +00:00', 9000, '1970-01-01T00:00:09Z',"
        " '1970-01-01 00:00:09 +00:00', 2, 4, '10.0.0.1', 132, '/r/old.vsr', 0, 7);"
        "PRAGMA user_version = 1;";
    struct Case {
        const char* name;
        const char* sql;
        std::vector<std::string> files;
    } cases[] = {
        {"empty file", "", {"/r/new.vsr"}},
        {"version 1", kVersion1, {"/r/new.vsr", "/r/old.vsr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File("alarms.db");
        // Opening by path creates the file: the first case leaves an empty database, the second
        // the first schema with one row.
        ASSERT_TRUE(Sql(path).Run(c.sql));
        bool reported = false;
        {
            // The log lives in this scope, so it is destroyed before the file is read back.
            AlarmLog log(
                AlarmLog::Options{path, 64, 2000, [&](std::uint32_t) { reported = true; }});
            log.Start(Info("/r/new.vsr"), {10'000, 0});
            log.SoundPlayed();
        }
        // Bringing the file up to date raises no report.
        EXPECT_FALSE(reported);
        EXPECT_EQ(Sql(path).Version(), kAlarmLogSchemaVersion);
        const auto rows = Rows(path);
        std::vector<std::string> files;
        for (const AlarmRow& r : rows) {
            files.push_back(r.recordFile);
            // Only the row started around SoundPlayed is marked; the old row, from a schema
            // without a sound column, reads as no sound.
            EXPECT_EQ(r.sound, r.recordFile == "/r/new.vsr") << r.recordFile;
        }
        EXPECT_EQ(files, c.files);
        // The version 1 row keeps its values through the update.
        if (rows.size() == 2) {
            EXPECT_EQ(rows[1].lastPicture, 7u);
            EXPECT_EQ(rows[1].channel, 2);
        }
    }
}

TEST(AlarmLogTest, AFullQueueDropsTheOldestEntriesAndCountsThem) {
    test::TempDir dir;
    const std::string path = dir.File("alarms.db");
    // Room for only two queued entries.
    AlarmLog log(AlarmLog::Options{path, 2, 10'000, {}});
    log.Start(Info("/r/0.vsr"));
    // Entry 0 is written before the lock is taken, so it is always kept.
    log.Flush();
    // The writer waits on this lock with whatever entry it took.
    Sql other(path);
    ASSERT_TRUE(other.Run("BEGIN IMMEDIATE"));
    // Six starts arrive while the writer is blocked; only two fit the queue, so older ones are
    // pushed out.
    for (int i = 1; i <= 6; ++i) {
        log.Start(Info("/r/" + std::to_string(i) + ".vsr"));
    }
    ASSERT_TRUE(other.Run("COMMIT"));
    log.Flush();
    std::vector<std::string> files;
    for (const AlarmRow& r : Rows(path)) {
        files.push_back(r.recordFile);
    }
    // The newest two always stay. Of the older four only the one the writer
    // held while it waited may be kept: which one depends on when it woke.
    ASSERT_GE(files.size(), 3u);
    EXPECT_EQ(files[0], "/r/6.vsr");
    EXPECT_EQ(files[1], "/r/5.vsr");
    EXPECT_EQ(files.back(), "/r/0.vsr");
    EXPECT_LE(files.size(), 4u);
    // Each of the six is either in the file or counted as dropped: if the writer held 1, the file
    // has 6, 5, 1 and 0 and three were dropped, 3 + 3 = 6.
    EXPECT_EQ(files.size() - 1 + log.Dropped(), 6u);
}

TEST(AlarmLogTest, TheSoundMarksTheAlarmItPlayedFor) {
    struct Case {
        const char* name;
        std::function<void(AlarmLog&)> events;
        std::vector<bool> sound;  // newest first
    } cases[] = {
        {"during the alarm",
         [](AlarmLog& l) {
             const auto k = l.Start(Info("/r/a.vsr"), {1000, 0});
             l.SoundPlayed();
             l.End(k, 1);
         },
         {true}},
        {"just before its file opened",
         [](AlarmLog& l) {
             // A sound before the start is kept for the next alarm.
             l.SoundPlayed();
             l.End(l.Start(Info("/r/a.vsr")), 1);
         },
         {true}},
        {"not for the next alarm",
         [](AlarmLog& l) {
             const auto k = l.Start(Info("/r/a.vsr"), {1000, 0});
             l.SoundPlayed();
             l.End(k, 1);
             // The sound belongs to a, so b, started later, stays unmarked.
             l.End(l.Start(Info("/r/b.vsr"), {2000, 0}), 1);
         },
         {false, true}},
        {"none", [](AlarmLog& l) { l.End(l.Start(Info("/r/a.vsr")), 1); }, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.File("alarms.db");
        {
            // Rows are read after this scope, so destroying the log must have written its queue.
            AlarmLog log(AlarmLog::Options{path, 64, 2000, {}});
            c.events(log);
        }
        std::vector<bool> sound;
        for (const AlarmRow& r : Rows(path)) {
            sound.push_back(r.sound);
        }
        EXPECT_EQ(sound, c.sound);
    }
}

TEST(AlarmLogTest, TimesAreKeptInUtcAndLocalWithTheOffset) {
    struct Case {
        AlarmLogTime time;
        const char* utc;
        const char* local;
    } cases[] = {
        {{1'797'189'801'000, 3600}, "2026-12-13T19:23:21Z", "2026-12-13 20:23:21 +01:00"},
        {{1'797'189'801'999, -34200}, "2026-12-13T19:23:21Z", "2026-12-13 09:53:21 -09:30"},
        {{1'797'206'400'000, 32400}, "2026-12-14T00:00:00Z", "2026-12-14 09:00:00 +09:00"},
    };
    // Times are kept as UTC milliseconds plus an offset in seconds; the text drops milliseconds,
    // so the 999 case still reads :21, and the local text adds the offset: 19:23:21Z at -34200 s
    // is 09:53:21 -09:30.
    for (const Case& c : cases) {
        EXPECT_EQ(UtcText(c.time), c.utc);
        EXPECT_EQ(LocalText(c.time), c.local);
    }
}

TEST(AlarmLogTest, TheFileLiesInTheUsersDataFolder) {
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied, since later setenv calls may change what getenv returned.
    const std::string keepData = oldData ? oldData : "", keepHome = oldHome ? oldHome : "";
    struct Case {
        const char* data;  // nullptr: unset
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/travik/alarms.db"},
        {nullptr, "/home/u", "/home/u/.local/share/travik/alarms.db"},
        {"relative", "/home/u", "/home/u/.local/share/travik/alarms.db"},
        {nullptr, nullptr, ""},
    };
    // An absolute XDG_DATA_HOME is used as it is; an unset or relative one falls back to
    // HOME/.local/share; with neither, the path is empty.
    for (const Case& c : cases) {
        c.data ? ::setenv("XDG_DATA_HOME", c.data, 1) : ::unsetenv("XDG_DATA_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(DefaultAlarmLogPath(), c.path);
    }
    // The environment is put back as it was, unset included, for later tests.
    oldData ? ::setenv("XDG_DATA_HOME", keepData.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    oldHome ? ::setenv("HOME", keepHome.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace travik::capture
