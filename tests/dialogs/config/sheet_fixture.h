// The configuration sheet's tests: recorder-sim on 127.0.0.1 (a free port),
// logged in as "admin", the sheet opened as the viewer opens it, and what the
// recorder took, in order.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <regex>

#include "config/config_sheet.h"
#include "core/globals.h"
#include "dialogs/config/config_page.h"
#include "dialogs/config/system_dialog.h"
#include "platform/clock.h"
#include "recorder_sim.h"
#include "session/login.h"
#include "ui/support/ui_fixture.h"

namespace travik::dialogs::config {

// Whether a cancel chunk of a firmware upload reached the recorder. (Its
// firmware state alone can't tell: a chunk the upload had in flight when it
// was stopped may arrive after the cancel and begin a transfer of its own.)
inline bool CancelReached(const sim::Recorder& recorder) {
    for (const std::string& line : recorder.log()) {
        if (line.find("firmware upload cancelled") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class SheetTest : public test::UiKernelTest {
  protected:
    static sim::Options RecorderOptions(std::uint8_t deviceType = '2') {
        sim::Options o;
        o.commandPort = 0;
        o.discovery = false;
        o.discoveryPort = 0;
        o.accounts = {{"admin", "s3cret", 0}, {"guest", "guest1", 600}};
        o.deviceType = deviceType;
        o.framesPerSecond = 0;
        o.rebootSilence = std::chrono::milliseconds(100);
        return o;
    }

    // Starts the recorder and logs in; the sheet is not open yet.
    void StartRecorder(sim::Options options = RecorderOptions()) {
        recorder = std::make_unique<sim::Recorder>(std::move(options));
        ASSERT_TRUE(recorder->Start());
        g_Globals.serverName = "127.0.0.1";
        g_Globals.serverAddress = "127.0.0.1";
        g_Globals.serverPort = recorder->commandPort();
        g_wPortNumber = recorder->commandPort();
        g_Globals.userName = "admin";
        g_Globals.password = "s3cret";
        ASSERT_TRUE(session::RunLoginTransaction(false));
        ASSERT_TRUE(session::IsLoggedIn(kernel().w_LoginResult));
    }

    void TearDown() override {
        sheet.reset();
        if (recorder) {
            recorder->Stop();
        }
        UiKernelTest::TearDown();
    }

    // Reads the configuration and shows the sheet (not modally).
    MySystemDialog& OpenSheet() {
        sheet.reset();
        EXPECT_TRUE(travik::config::OpenConfigSheet());
        sheet = std::make_unique<MySystemDialog>();
        sheet->SetSummaryShower([this](QWidget*, const QString& text, bool trouble) {
            summaries.push_back(text);
            summaryTrouble = trouble;
        });
        sheet->show();
        return *sheet;
    }

    // Makes `page` the current tab (opening it); false when the sheet kept
    // the user on the page before.
    bool GoTo(travik::config::ConfigPage page) {
        ConfigPageWidget* widget = sheet->Page(page);
        if (widget == nullptr) {
            ADD_FAILURE() << "no page " << static_cast<int>(page);
            return false;
        }
        sheet->tabs()->setCurrentWidget(widget);
        return sheet->tabs()->currentWidget() == widget;
    }

    template <typename T = QLineEdit>
    T* Field(travik::config::ConfigPage page, const char* name) {
        T* field = sheet->Page(page)->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }

    void Click(travik::config::ConfigPage page, const char* button) {
        QTest::mouseClick(Field<QAbstractButton>(page, button), Qt::LeftButton);
    }

    void ClickSheetButton(int id) {
        QTest::mouseClick(sheet->findChild<QAbstractButton*>(QString::number(id)), Qt::LeftButton);
    }

    // The sections the recorder took, in the order it took them.
    std::vector<int> SectionsWritten() const {
        std::vector<int> sections;
        static const std::regex written("section (\\d+) written");
        for (const auto& line : recorder->log()) {
            std::smatch m;
            if (std::regex_search(line, m, written)) {
                sections.push_back(std::stoi(m[1]));
            }
        }
        return sections;
    }

    // Socket time-outs and the sheet's pauses at a fifth: the recorder is on loopback.
    platform::ScopedTimeScale faster{0.2};
    std::unique_ptr<sim::Recorder> recorder;
    std::unique_ptr<MySystemDialog> sheet;
    std::vector<QString> summaries;
    bool summaryTrouble = false;
};

}  // namespace travik::dialogs::config
