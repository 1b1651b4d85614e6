// The alarm list against a log written by the alarm log itself: the rows
// newest first with their texts, the filters, Enter and the double-click
// playing the row's file from its first picture, a gone file that plays
// nothing, and a log that can't be read.
#include "dialogs/alarm_list_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "capture/alarm_log.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "ui/support/ui_fixture.h"

namespace travik::dialogs {
namespace {

using D = AlarmListDialog;

// 2026-12-13 10:00:00 UTC.
constexpr std::int64_t kMorning = 1'797'156'000'000;

// Each test starts from a log with three alarms on two days. The file of the middle alarm is never
// written, so it reads as gone. The newest alarm is never ended, so it reads as open.
class AlarmListDialogTest : public test::UiKernelTest {
  protected:
    void SetUp() override {
        UiKernelTest::SetUp();
        test::WriteFile(dir.File("Alarm261213T110000.vsr"), "x");
        test::WriteFile(dir.File("Alarm261214T110500.vsr"), "x");
        // The log object is destroyed at the end of SetUp, before any test builds a dialog on the
        // same path.
        capture::AlarmLog log(capture::AlarmLog::Options{logPath, 64, 2000, {}});
        Add(log, kMorning, 1, "Alarm261213T110000.vsr", 12, 20'000);
        // 86,400,000 ms is exactly one day after kMorning.
        Add(log, kMorning + 86'400'000, 2, "Alarm261214T105900.vsr", 0, 3'000);  // deleted
        // One day and 300,000 ms (five minutes) after kMorning. With no length, Add never calls
        // End, so this row shows "open".
        Add(log, kMorning + 86'400'000 + 300'000, 1, "Alarm261214T110500.vsr", 3, std::nullopt);
    }
    // Every alarm gets detail 7, so column 2 reads "7" on all three rows. An alarm is ended
    // lengthMs after its start only when a length is given.
    void Add(capture::AlarmLog& log, std::int64_t at, std::uint8_t channel, const char* file,
             std::uint32_t first, std::optional<std::int64_t> lengthMs) {
        capture::AlarmStartInfo info;
        info.channel = channel;
        info.detail = 7;
        // This is the full path inside the temporary folder, even for a file that is never
        // written.
        info.recordFile = dir.File(file);
        info.firstPicture = first;
        const auto key = log.Start(info, {at, 3600});
        if (lengthMs) {
            log.End(key, first + 9, {at + *lengthMs, 3600});
        }
    }
    QTreeWidget* List(D& d) { return d.findChild<QTreeWidget*>(D::kList); }
    QStringList Row(D& d, int i) {
        QStringList texts;
        const QTreeWidgetItem* item = List(d)->topLevelItem(i);
        // A missing row gives an empty list, so a wrong count fails the comparison instead of
        // dereferencing null.
        for (int c = 0; item != nullptr && c < item->columnCount(); ++c) {
            texts << item->text(c);
        }
        return texts;
    }
    // Plays what the dialog asks for into `played`.
    D::Play Recorder() {
        // Always reports success, so any refusal to play comes from the dialog's own checks.
        return [this](const capture::AlarmRow& row) {
            played.push_back({row.recordFile, row.firstPicture});
            return true;
        };
    }

    // dir is a base-class member and is already built when this initializer runs.
    std::string logPath = dir.File("alarms.db");
    std::vector<std::pair<std::string, std::uint32_t>> played;
};

// Rows come newest first. Lengths show as minutes:seconds, so 20,000 ms is "0:20" and 3,000 ms is
// "0:03".
TEST_F(AlarmListDialogTest, ShowsTheAlarmsNewestFirstAndFiltersThem) {
    D d(logPath, Recorder());
    ASSERT_EQ(List(d)->topLevelItemCount(), 3);
    EXPECT_EQ(Row(d, 0),
              (QStringList{"2026-12-14 11:05:00", "1", "7", "open", "Alarm261214T110500.vsr"}));
    EXPECT_EQ(Row(d, 1), (QStringList{"2026-12-14 11:00:00", "2", "7", "0:03", "gone"}));
    EXPECT_EQ(Row(d, 2),
              (QStringList{"2026-12-13 11:00:00", "1", "7", "0:20", "Alarm261213T110000.vsr"}));

    auto* day = d.findChild<QComboBox*>(D::kDayFilter);
    auto* channel = d.findChild<QComboBox*>(D::kChannelFilter);
    ASSERT_EQ(day->count(), 3);  // all, the 14th, the 13th
    // The filters combine. The 14th alone leaves 2 rows, adding channel 2 leaves 1, and switching
    // to the 13th leaves none, because the 13th has only a channel-1 alarm.
    day->setCurrentIndex(day->findText("2026-12-14"));
    EXPECT_EQ(List(d)->topLevelItemCount(), 2);
    channel->setCurrentIndex(channel->findText("2"));
    ASSERT_EQ(List(d)->topLevelItemCount(), 1);
    EXPECT_EQ(Row(d, 0).value(1), "2");
    day->setCurrentIndex(day->findText("2026-12-13"));
    EXPECT_EQ(List(d)->topLevelItemCount(), 0);
    // With no row left, Play is disabled.
    EXPECT_FALSE(d.findChild<QPushButton*>(D::kPlay)->isEnabled());
}

TEST_F(AlarmListDialogTest, EnterAndDoubleClickPlayTheRowFromItsFirstPictureUnlessItsFileIsGone) {
    D d(logPath, Recorder());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTreeWidget* list = List(d);
    auto* note = d.findChild<QLabel*>(D::kNote);

    list->setFocus();
    // Row 2 is the oldest alarm, whose first picture is 12.
    list->setCurrentItem(list->topLevelItem(2));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(played.size(), 1u);
    // The recorder gets the full path, not the name shown in the row.
    EXPECT_EQ(played[0], std::make_pair(dir.File("Alarm261213T110000.vsr"), 12u));

    // Row 0 is the open alarm, with first picture 3.
    const QRect first = list->visualItemRect(list->topLevelItem(0));
    // As a mouse sends it: a click, then the second press as a double-click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1], std::make_pair(dir.File("Alarm261214T110500.vsr"), 3u));

    // The gone file: said, and nothing started.
    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(played.size(), 2u);
    EXPECT_TRUE(note->text().contains(QString::fromStdString(dir.File("Alarm261214T105900.vsr"))))
        << note->text().toStdString();

    // A file deleted while the list is open is found out at the click.
    ASSERT_EQ(::unlink(dir.File("Alarm261213T110000.vsr").c_str()), 0);
    list->setCurrentItem(list->topLevelItem(2));
    // The Play button goes through the same check as Enter and double-click.
    d.findChild<QPushButton*>(D::kPlay)->click();
    EXPECT_EQ(played.size(), 2u);
    EXPECT_TRUE(note->text().contains("Alarm261213T110000.vsr"));
}

TEST_F(AlarmListDialogTest, AnAlarmThatWasNotRecordedHasNothingToPlay) {
    const std::string path = dir.File("unrecorded.db");
    {
        capture::AlarmLog log(capture::AlarmLog::Options{path, 64, 2000, {}});
        capture::AlarmStartInfo info;  // no file
        info.channel = 2;
        // No recordFile is set and detail keeps its default, so the row shows "0" and "not
        // recorded". 4,000 ms shows as "0:04".
        log.End(log.Start(info, {kMorning, 3600}), 0, {kMorning + 4000, 3600});
    }
    D d(path, Recorder());
    ASSERT_EQ(List(d)->topLevelItemCount(), 1);
    EXPECT_EQ(Row(d, 0), (QStringList{"2026-12-13 11:00:00", "2", "0", "0:04", "not recorded"}));
    d.PlayCurrent();
    EXPECT_TRUE(played.empty());
    // The note is exactly the message string, with no file name added.
    EXPECT_EQ(d.findChild<QLabel*>(D::kNote)->text(),
              QString::fromStdString(resources::LoadString(msg::kAlarmListNothingToPlay)));
}

TEST_F(AlarmListDialogTest, ThePlayerIsStartedWithTheFileAndItsFirstPicture) {
    capture::AlarmRow row;
    row.recordFile = "/home/u/rec/Alarm261213T110000 (copy).vsr";
    row.firstPicture = 6002;
    // PlayerCommandFor only builds the command: the program plus the file, "--at" and the first
    // picture as separate arguments.
    const PlayerCommand c = PlayerCommandFor("/opt/travik/TravikPlayer", row);
    EXPECT_EQ(c.program, "/opt/travik/TravikPlayer");
    // One argument each: the space in the name stays in it, no shell splits it.
    EXPECT_EQ(c.arguments,
              (QStringList{"/home/u/rec/Alarm261213T110000 (copy).vsr", "--at", "6002"}));
}

TEST_F(AlarmListDialogTest, ALogNotWrittenYetIsEmptyAndADamagedOneIsNamed) {
    struct Case {
        const char* name;
        std::string content;  // empty: no file
        std::uint32_t note;
    } cases[] = {
        {"none yet", "", msg::kAlarmListEmpty},
        {"damaged", std::string(2048, 'x'), msg::kAlarmListCannotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".db");
        // Empty content writes nothing, so the first case opens a path where no file exists.
        if (!c.content.empty()) {
            test::WriteFile(path, c.content);
        }
        D d(path, Recorder());
        EXPECT_EQ(List(d)->topLevelItemCount(), 0);
        const QString note = d.findChild<QLabel*>(D::kNote)->text();
        const QString expected = QString::fromStdString(resources::LoadString(c.note));
        // Only the text before the first '%' is compared, because the message may carry a
        // placeholder that the dialog fills in. A message without '%' is compared whole.
        EXPECT_TRUE(note.startsWith(expected.section('%', 0, 0))) << note.toStdString();
    }
}

}  // namespace
}  // namespace travik::dialogs
