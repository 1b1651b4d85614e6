// The firmware upgrade of the ToolBox page against recorder-sim: the file
// checks with their messages, an upload that runs to 100% and closes the
// sheet, a lost recorder (4077, the sheet stays), and a cancelled upload that
// sends the cancel chunk.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

#include "dialogs/config/sheet_fixture.h"
#include "dialogs/config/toolbox_page.h"

namespace travik::dialogs::config {
namespace {

using P = travik::config::ConfigPage;
using test::WaitUntil;

// A firmware file: "maker;version;model;" and an image of `size` bytes.
std::string FirmwareFile(const std::string& header, std::size_t size) {
    std::string file = header;
    for (std::size_t i = 0; i < size; ++i) {
        file += static_cast<char>(i * 7 + 3);
    }
    return file;
}

class FirmwareTest : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        StartRecorder();  // firmware "1.0.4.1"
        OpenSheet();
        ASSERT_TRUE(GoTo(P::ToolBox));
        page = static_cast<ToolBoxPropertyPage*>(sheet->Page(P::ToolBox));
        button = Field<QPushButton>(P::ToolBox, "upgrade");
        progress = Field<QProgressBar>(P::ToolBox, "progress");
    }
    void Upload(const std::string& content) {
        const std::string path = dir.File("firmware.bin");
        test::WriteFile(path, content);
        Field(P::ToolBox, "firmwarePath")->setText(QString::fromStdString(path));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    ToolBoxPropertyPage* page = nullptr;
    QPushButton* button = nullptr;
    QProgressBar* progress = nullptr;
};

TEST_F(FirmwareTest, TheFileIsCheckedBeforeAnythingIsSent) {
    EXPECT_EQ(Field<QLabel>(P::ToolBox, "version")->text(), "1.0.4.1");
    EXPECT_EQ(Field<QLabel>(P::ToolBox, "mac")->text(), "02:00:5e:10:20:30");
    EXPECT_EQ(button->text(), "Upgrade Firmware");
    const struct {
        std::string content;  // empty: no file
        std::uint32_t message;
    } cases[] = {
        {FirmwareFile("OTHER;1042;QX519S;", 100), 4028},
        {FirmwareFile("KORVEX;1041;QX519S;", 100), 4078},  // the recorder's own version
        {FirmwareFile("KORVEX;1040;QX519S;", 100), 4078},
        {"", 4047},  // last: even a path that names no file is remembered
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir.File("firmware.bin"));
        if (c.content.empty()) {
            Field(P::ToolBox, "firmwarePath")
                ->setText(QString::fromStdString(dir.File("none.bin")));
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            Upload(c.content);
        }
        EXPECT_EQ(messages.Shown().back(), c.message);
        EXPECT_FALSE(page->uploading());
        EXPECT_EQ(button->text(), "Upgrade Firmware");
    }
    EXPECT_EQ(recorder->firmware().chunksReceived, 0u);
    EXPECT_EQ(kernel().s_UpgradePath.Get(), dir.File("none.bin")) << "the last file is remembered";
}

TEST_F(FirmwareTest, AnUploadRunsTo100PercentAndTheSheetCloses) {
    int highest = 0;
    QObject::connect(progress, &QProgressBar::valueChanged,
                     [&](int value) { highest = std::max(highest, value); });
    const std::string file = FirmwareFile("KORVEX;1042;QX519S;", 3 * 1400 + 17);
    Upload(file);
    EXPECT_TRUE(page->uploading());
    EXPECT_EQ(button->text(), "Cancel");
    ASSERT_TRUE(WaitUntil([&] { return !sheet->isVisible(); }, 20000));
    EXPECT_EQ(sheet->result(), QDialog::Rejected) << "closed as if EXIT";
    EXPECT_EQ(highest, 100);
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4048});
    const auto firmware = recorder->firmware();
    EXPECT_TRUE(firmware.complete);
    EXPECT_EQ(firmware.chunkCount, 4u);
    EXPECT_EQ(firmware.image, std::vector<std::uint8_t>(file.begin() + 19, file.end()));
}

TEST_F(FirmwareTest, ALostRecorderShows4077AndThePageIsIdleAgain) {
    Upload(FirmwareFile("KORVEX;1042;QX519S;", 8 * 1024 * 1024));
    ASSERT_TRUE(WaitUntil([&] { return progress->value() >= 1; }, 20000));
    recorder->Stop();
    ASSERT_TRUE(WaitUntil([&] { return !page->uploading(); }, 20000));
    EXPECT_EQ(messages.Shown(), std::vector<std::uint32_t>{4077});
    EXPECT_EQ(button->text(), "Upgrade Firmware");
    EXPECT_EQ(progress->value(), 0);
    EXPECT_TRUE(sheet->isVisible()) << "only a finished upload closes the sheet";
    EXPECT_FALSE(recorder->firmware().complete);
}

TEST_F(FirmwareTest, ACancelledUploadSendsTheCancelChunk) {
    // Large enough that the second press comes long before the end.
    Upload(FirmwareFile("KORVEX;1042;QX519S;", 8 * 1024 * 1024));
    ASSERT_TRUE(page->uploading());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(page->uploading());
    EXPECT_EQ(button->text(), "Upgrade Firmware");
    EXPECT_EQ(progress->value(), 0);
    ASSERT_TRUE(WaitUntil([&] { return CancelReached(*recorder); }));
    EXPECT_FALSE(recorder->firmware().complete);
    // Reports still on their way from the upload change nothing any more.
    QTest::qWait(50);
    EXPECT_EQ(progress->value(), 0);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
}  // namespace travik::dialogs::config
