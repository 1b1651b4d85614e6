// The window port: a worker's posts never wait for the GUI thread and arrive
// there in order, even when a handler opens a modal box meanwhile.
#include "qt/gui_window_port.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/sync.h"
#include "ui/support/ui_fixture.h"
#include "video/picture.h"

namespace travik::ui {
namespace {

using test::WaitUntil;

// Records each call that the port delivers as one string, in arrival order, so a test can compare
// the whole sequence at once; pictures are only counted, because the port hands them over on the
// posting thread.
class RecordingTarget : public WindowPortTarget {
  public:
    void OnWindowMessage(std::uint32_t id, std::uint32_t w, std::uint32_t) override {
        Record("msg " + std::to_string(id) + " " + std::to_string(w));
        if (onMessage) {
            onMessage();
        }
    }
    void OnStatusText(const std::string& text) override { Record("status " + text); }
    void OnSecondaryStatusText(const std::string& text) override { Record("second " + text); }
    void OnButtonState(WindowButton, int state, const std::optional<std::string>&) override {
        Record("button " + std::to_string(state));
    }
    void OnAlarmNumber(std::uint8_t n) override { Record("alarm " + std::to_string(n)); }
    void OnRefreshLayout() override { Record("layout"); }
    void PresentPicture(const PresentedPicture&) override { ++pictures; }

    void Record(std::string call) {
        // A handler that runs off the GUI thread fails here, and the call's text goes into the
        // failure message.
        EXPECT_EQ(QThread::currentThread(), qApp->thread()) << call;
        calls.push_back(std::move(call));
    }
    std::vector<std::string> calls;
    // Atomic because the worker increments it while the test thread reads it.
    std::atomic<int> pictures{0};
    // A hook run inside the message handler, so a test can do GUI work, such as opening a modal
    // box, in the middle of a delivery.
    std::function<void()> onMessage;
};

TEST(GuiWindowPort, PostsFromAWorkerArriveInOrderOnTheGuiThread) {
    GuiWindowPort port;
    RecordingTarget target;
    port.SetTarget(&target);
    // The worker posts while the GUI thread is busy elsewhere: nothing waits.
    platform::Handle worker = platform::CreateThread(
        [&] {
            for (std::uint32_t i = 0; i < 200; ++i) {
                port.PostWindowMessage(kMsgStatusCode, i, 0);
            }
            port.SetStatusText("FR:25.00 fps ");
            port.SetButtonState(WindowButton::Connect, 1, std::nullopt);
            port.RefreshLayout();
            PresentedPicture picture;
            port.PresentPicture(picture);  // straight through, on this thread
            return 0u;
        },
        64 * 1024);
    // WaitOne does not run the GUI loop, so a post that waited for the GUI thread would keep the
    // worker alive past the 5000 ms bound.
    ASSERT_EQ(platform::WaitOne(worker, 5000), 0u) << "a post waited for the GUI thread";
    platform::CloseHandle(worker);
    EXPECT_EQ(target.pictures.load(), 1);
    EXPECT_TRUE(target.calls.empty()) << "nothing runs before the GUI thread drains";

    // 203 = 200 messages + status + button + layout; the picture never enters calls.
    ASSERT_TRUE(WaitUntil([&] { return target.calls.size() == 203; }));
    for (std::uint32_t i = 0; i < 200; ++i) {
        EXPECT_EQ(target.calls[i], "msg 1051 " + std::to_string(i));
    }
    EXPECT_EQ(target.calls[200], "status FR:25.00 fps ");
    EXPECT_EQ(target.calls[201], "button 1");
    EXPECT_EQ(target.calls[202], "layout");
}

TEST(GuiWindowPort, AModalBoxInAHandlerKeepsTheLaterPostsFlowingInOrder) {
    GuiWindowPort port;
    RecordingTarget target;
    port.SetTarget(&target);
    bool boxShown = false;
    target.onMessage = [&] {
        if (boxShown) {
            return;
        }
        boxShown = true;
        QMessageBox box;
        // The posts after this one are drained inside the box's own loop.
        QTimer::singleShot(0, &box, [&] {
            WaitUntil([&] { return target.calls.size() == 3; }, 2000);
            box.accept();
        });
        box.exec();
        // Recorded after exec returns, so "box closed" can only follow the posts drained inside
        // the box.
        target.Record("box closed");
    };
    port.PostWindowMessage(1, 1, 0);
    port.SetStatusText("a");
    port.SetStatusText("b");
    ASSERT_TRUE(WaitUntil([&] { return target.calls.size() == 4; }));
    EXPECT_EQ(target.calls,
              (std::vector<std::string>{"msg 1 1", "status a", "status b", "box closed"}));
}

TEST(GuiWindowPort, WithoutAWindowPostsAreDropped) {
    GuiWindowPort port;
    port.SetStatusText("nobody");
    port.PresentPicture(PresentedPicture{});
    RecordingTarget target;
    // Gives the dropped post time to be delivered if it had been queued.
    QTest::qWait(20);
    port.SetTarget(&target);
    port.SetStatusText("you");
    ASSERT_TRUE(WaitUntil([&] { return !target.calls.empty(); }));
    // A second pause, so that a late "nobody" would still show up before the comparison.
    QTest::qWait(20);
    EXPECT_EQ(target.calls, std::vector<std::string>{"status you"});
}

}  // namespace
}  // namespace travik::ui
