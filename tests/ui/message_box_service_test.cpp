// Message boxes from a worker block it until the GUI thread's box closes; on
// the GUI thread they show directly; shutdown releases every waiting worker.
// A box runs its own loop, so what a test does while one is open it does
// from a timer inside that loop.
#include "qt/message_box_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>

#include "platform/sync.h"
#include "ui/support/ui_fixture.h"

namespace travik::ui {
namespace {

using test::WaitUntil;

platform::Handle ShowFromWorker(MessageBoxService& service, std::uint32_t number,
                                std::atomic<int>& returned) {
    return platform::CreateThread(
        [&service, number, &returned] {
            service.ShowMessage(number);
            ++returned;
            return 0u;
        },
        64 * 1024);
}

void Join(platform::Handle worker) {
    EXPECT_EQ(platform::WaitOne(worker, 5000), 0u);
    platform::CloseHandle(worker);
}

TEST(MessageBoxService, AWorkerWaitsUntilItsBoxIsClosed) {
    MessageBoxService service;
    std::atomic<int> returned{0};
    std::vector<std::uint32_t> shown;
    QString text;
    bool waitedWhileOpen = false;
    service.SetBoxObserver([&](QMessageBox& box, std::uint32_t number) {
        shown.push_back(number);
        text = box.text();
        QTimer::singleShot(80, &box, [&] {
            waitedWhileOpen = box.isVisible() && returned == 0;
            box.accept();
        });
    });
    platform::Handle worker = ShowFromWorker(service, 4040, returned);
    ASSERT_NE(worker, platform::kNoHandle);
    EXPECT_TRUE(WaitUntil([&] { return returned == 1; }));
    EXPECT_TRUE(waitedWhileOpen) << "the worker must wait for its box";
    EXPECT_EQ(shown, std::vector<std::uint32_t>{4040});
    EXPECT_EQ(text, QStringLiteral("Login error !!"));
    Join(worker);
}

TEST(MessageBoxService, OnTheGuiThreadTheBoxShowsDirectly) {
    MessageBoxService service;
    std::vector<std::uint32_t> shown;
    service.SetBoxObserver([&](QMessageBox& box, std::uint32_t number) {
        shown.push_back(number);
        QTimer::singleShot(0, &box, [&box] { box.accept(); });
    });
    service.ShowMessage(4054);  // would hang if it queued to its own thread
    service.ShowMessage(4055);
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{4054, 4055}));
}

TEST(MessageBoxService, DismissAllReleasesWaitingWorkersAndClosesOpenBoxes) {
    MessageBoxService service;
    std::atomic<int> returned{0};
    int boxes = 0;
    platform::Handle second = platform::kNoHandle;
    service.SetBoxObserver([&](QMessageBox& box, std::uint32_t) {
        if (++boxes > 1) {
            return;  // the second worker's box, if it opens before the dismissal
        }
        // A second worker, whose box queues behind this one; then shutdown.
        QTimer::singleShot(0, &box, [&] { second = ShowFromWorker(service, 4070, returned); });
        QTimer::singleShot(80, &box, [&] { service.DismissAll(); });
    });
    platform::Handle first = ShowFromWorker(service, 4008, returned);
    EXPECT_TRUE(WaitUntil([&] { return returned == 2; }));
    // Later calls return at once, here and from workers.
    service.ShowMessage(4040);
    platform::Handle third = ShowFromWorker(service, 4040, returned);
    EXPECT_TRUE(WaitUntil([&] { return returned == 3; }));
    EXPECT_LE(boxes, 2);
    for (auto worker : {first, second, third}) {
        Join(worker);
    }
}

TEST(MessageBoxService, ANoticeOpensWithoutHoldingItsCallerAndRepeatsAreDropped) {
    MessageBoxService service;
    std::vector<std::uint32_t> shown;
    service.SetBoxObserver([&](QMessageBox&, std::uint32_t number) { shown.push_back(number); });
    std::atomic<int> returned{0};
    platform::Handle worker = platform::CreateThread(
        [&] {
            // A re-login pass posts the same notice each time round.
            for (int i = 0; i < 3; ++i) {
                service.NotifyMessage(4096);
            }
            ++returned;
            return 0u;
        },
        64 * 1024);
    ASSERT_NE(worker, platform::kNoHandle);
    Join(worker);  // returned although nobody clicked
    EXPECT_EQ(returned.load(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !shown.empty(); }));
    QTest::qWait(20);
    EXPECT_EQ(shown, std::vector<std::uint32_t>{4096});
    QMessageBox* open = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible()) {
            open = b;
        }
    }
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible());
    // Shutdown closes it; a notice after that shows nothing.
    service.DismissAll();
    EXPECT_TRUE(WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible()) {
                return false;
            }
        }
        return true;
    }));
    service.NotifyMessage(4097);
    QTest::qWait(20);
    EXPECT_EQ(shown, std::vector<std::uint32_t>{4096});
}

}  // namespace
}  // namespace travik::ui
