// The start-up login loop through the real dialogs and message boxes against
// recorder-sim: each refusal shows its message and the dialog again, in the
// loop's order, until a login succeeds.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "core/exit.h"
#include "core/globals.h"
#include "dialogs/login_dialog.h"
#include "dialogs/progress_dialog.h"
#include "e2e/sim_raw_client.h"
#include "platform/clock.h"
#include "qt/login_dialog_port.h"
#include "qt/message_box_service.h"
#include "qt/progress_port.h"
#include "recorder_sim.h"
#include "session/login.h"
#include "support/login_reply.h"
#include "support/scripted_peer.h"
#include "ui/support/ui_fixture.h"

namespace travik::ui {
namespace {

using dialogs::RDlgLgoin;

// Plays the user: answers each login dialog from a script (fill the fields,
// arm the recorder, press OK; nothing left: Cancel), closes each message box
// and notes what it said, and notes the progress dialog's texts.
class User {
  public:
    struct Answer {
        std::string password;
        std::function<void()> before;  // just before OK
    };
    explicit User(MessageBoxService& boxes) {
        boxes.SetBoxObserver([this](QMessageBox& box, std::uint32_t number) {
            shown.push_back(number);
            QTimer::singleShot(boxOpenMs, &box, [&box] { box.accept(); });
        });
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    std::deque<Answer> answers;
    int boxOpenMs = 0;  // how long each box stays before the user closes it
    std::vector<std::uint32_t> shown;
    std::vector<std::string> progressTexts;
    int dialogsSeen = 0;

  private:
    void Look() {
        if (auto* progress = test::VisibleTopLevel<dialogs::LoginProgressDialog>()) {
            const std::string text = progress->Text().toStdString();
            if (!text.empty() && (progressTexts.empty() || progressTexts.back() != text)) {
                progressTexts.push_back(text);
            }
        }
        auto* dialog = test::VisibleTopLevel<RDlgLgoin>();
        // Each dialog is answered once (a new one may have the old's address).
        if (dialog == nullptr || dialog->property("answered").toBool()) {
            return;
        }
        dialog->setProperty("answered", true);
        ++dialogsSeen;
        if (answers.empty()) {
            dialog->reject();
            return;
        }
        Answer a = answers.front();
        answers.pop_front();
        dialog->findChild<QLineEdit*>(QString::number(RDlgLgoin::kIdPassword))
            ->setText(QString::fromStdString(a.password));
        if (a.before) {
            a.before();
        }
        QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::number(RDlgLgoin::kIdOk)),
                          Qt::LeftButton);
    }
    QTimer timer_;
};

class LoginFlow : public test::UiKernelTest {
  protected:
    void SetUp() override {
        UiKernelTest::SetUp();
        recorder = std::make_unique<sim::Recorder>(test::LoopbackOptions("admin", "secret"));
        ASSERT_TRUE(recorder->Start());
        g_Globals.userName = "admin";
        g_Globals.serverName = "127.0.0.1";
        g_Globals.serverPort = recorder->commandPort();
        kernel().lpMessageService = &boxes;
    }
    void TearDown() override {
        kernel().lpMessageService = &messages;
        UiKernelTest::TearDown();
    }
    bool RunLoop() { return session::StartupLogin(dialogRunner, progressRunner); }

    std::unique_ptr<sim::Recorder> recorder;
    MessageBoxService boxes;
    LoginDialogRunner dialogRunner;
    ProgressDialogRunner progressRunner;
};

TEST_F(LoginFlow, EachRefusalShowsItsMessageAndTheDialogAgainUntilTheLoginSucceeds) {
    User user(boxes);
    user.answers = {
        {"wrong", {}},  // status 0xFFFC: the login command failed
        {"secret", [&] { recorder->RefuseLogins(1, sim::kStatusTooManyUsers); }},
        {"secret", [&] { recorder->RefuseLogins(1, sim::kStatusVersionError); }},
        {"secret", {}},
    };
    EXPECT_TRUE(RunLoop());
    EXPECT_EQ(user.shown, (std::vector<std::uint32_t>{4039, 4070, 4082}));
    EXPECT_EQ(user.dialogsSeen, 4);
    EXPECT_EQ(kernel().w_LoginResult.load(), 0) << "logged in as supervisor";
    EXPECT_EQ(kernel().h_LoginThread.load(), platform::kNoHandle);
    ASSERT_FALSE(user.progressTexts.empty());
    EXPECT_EQ(user.progressTexts.front().rfind("Connecting.", 0), 0u) << user.progressTexts.front();
}

TEST_F(LoginFlow, AnEmptyPasswordShows4081AndEndsTheStartUp) {
    User user(boxes);
    user.answers = {{"", {}}};
    EXPECT_FALSE(RunLoop());
    EXPECT_EQ(user.shown, std::vector<std::uint32_t>{4081});
    EXPECT_EQ(user.dialogsSeen, 1);
}

TEST_F(LoginFlow, CancelEndsTheStartUpWithoutAMessage) {
    User user(boxes);
    EXPECT_FALSE(RunLoop());
    EXPECT_TRUE(user.shown.empty());
    EXPECT_EQ(user.dialogsSeen, 1);
}

TEST_F(LoginFlow, NoAnswerWithinTwentySecondsShows4008AndEndsTheProgram) {
    platform::ScopedTimeScale fast(0.01);
    std::atomic<int> exitCode{-1};
    SetExitHook([&](int code) { exitCode = code; });
    // A recorder that dribbles its status reply a byte every 3 s (scaled):
    // the login outlasts the progress dialog's 20 seconds.
    test::PeerScript dribble{96, {}, false};
    for (auto b : test::StatusBytes(0, 0, 0)) {
        dribble.steps.push_back({{b}, std::chrono::milliseconds(30)});
    }
    test::ScriptedPeer slow(dribble);
    g_Globals.serverPort = slow.port();
    User user(boxes);
    user.answers = {{"secret", {}}};
    user.boxOpenMs = 350;  // several progress ticks long
    // The box comes up from inside a progress tick; the exit hook returns
    // here, so the loop goes on: 4040 for the stopped login, then Cancel.
    EXPECT_FALSE(RunLoop());
    SetExitHook({});
    EXPECT_EQ(exitCode.load(), 0);
    ASSERT_FALSE(user.shown.empty());
    EXPECT_EQ(user.shown.front(), 4008u);
    EXPECT_EQ(std::count(user.shown.begin(), user.shown.end(), 4008u), 1) << "one tick at a time";
}

}  // namespace
}  // namespace travik::ui
