#include "qt/message_box_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <algorithm>

#include "platform/sync.h"
#include "resources/string_table.h"

namespace travik::ui {

// One worker's box: the number, and the event the worker waits on.
struct MessageBoxService::Request {
    std::uint32_t number;
    platform::Handle done;
};

MessageBoxService::MessageBoxService() = default;

MessageBoxService::~MessageBoxService() {
    DismissAll();
}

void MessageBoxService::ShowMessage(std::uint32_t number) {
    if (QThread::currentThread() == thread()) {
        // A queued call to one's own thread would never run: show it here.
        {
            std::lock_guard guard(lock_);
            if (dismissed_) {
                return;
            }
        }
        ShowBox(number);
        return;
    }
    auto request = std::make_shared<Request>(Request{number, platform::CreateAutoEvent()});
    {
        std::lock_guard guard(lock_);
        if (dismissed_ || request->done == platform::kNoHandle) {
            platform::CloseHandle(request->done);
            return;
        }
        waiting_.push_back(request);
    }
    // Only the request goes to the GUI thread, never a pointer into the
    // engine; the service outlives the workers (DismissAll releases them).
    QMetaObject::invokeMethod(
        this, [this, request] { Run(request); }, Qt::QueuedConnection);
    struct Cleanup {
        MessageBoxService& service;
        const std::shared_ptr<Request>& request;
        ~Cleanup() {
            std::lock_guard guard(service.lock_);
            std::erase(service.waiting_, request);
            platform::CloseHandle(request->done);
        }
    } cleanup{*this, request};
    platform::WaitOne(request->done, platform::kInfinite);
}

void MessageBoxService::Run(const std::shared_ptr<Request>& request) {
    bool dismissed;
    {
        std::lock_guard guard(lock_);
        dismissed = dismissed_;
    }
    if (!dismissed) {
        ShowBox(request->number);
    }
    platform::SetEvent(request->done);
}

QMessageBox* MessageBoxService::MakeBox(std::uint32_t number) {
    // Over the window the user is in (a frameless dialog would otherwise
    // hide a box that opens behind it).
    QWidget* over = QApplication::activeModalWidget();
    if (over == nullptr) {
        over = QApplication::activeWindow();
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(),
                                QString::fromStdString(resources::LoadString(number)),
                                QMessageBox::Ok, over);
    box->setObjectName(QString::number(number));
    std::erase_if(openBoxes_, [](const QPointer<QMessageBox>& p) { return !p; });
    openBoxes_.push_back(box);
    return box;
}

void MessageBoxService::ShowBox(std::uint32_t number) {
    QPointer<QMessageBox> box = MakeBox(number);
    if (observer_) {
        observer_(*box, number);
    }
    box->exec();
    std::erase_if(openBoxes_, [&](const QPointer<QMessageBox>& p) { return p == box || !p; });
    delete box.data();
}

void MessageBoxService::NotifyMessage(std::uint32_t number) {
    {
        std::lock_guard guard(lock_);
        if (dismissed_ || std::ranges::find(notices_, number) != notices_.end()) {
            return;
        }
        notices_.push_back(number);
    }
    QMetaObject::invokeMethod(
        this, [this, number] { OpenNotice(number); }, Qt::QueuedConnection);
}

void MessageBoxService::OpenNotice(std::uint32_t number) {
    {
        std::lock_guard guard(lock_);
        if (dismissed_) {
            std::erase(notices_, number);
            return;
        }
    }
    QMessageBox* box = MakeBox(number);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [this, number] {
        std::lock_guard guard(lock_);
        std::erase(notices_, number);
    });
    if (observer_) {
        observer_(*box, number);
    }
    // No loop of its own: the thread that asked is long gone on.
    box->open();
}

void MessageBoxService::DismissAll() {
    std::vector<std::shared_ptr<Request>> waiting;
    {
        std::lock_guard guard(lock_);
        dismissed_ = true;
        waiting = waiting_;
    }
    for (auto& request : waiting) {
        platform::SetEvent(request->done);
    }
    // Closing ends each box's own loop; nested boxes unwind in turn. A
    // closed notice deletes itself.
    const auto open = openBoxes_;
    for (const auto& box : open) {
        if (box) {
            box->done(QMessageBox::Ok);
        }
    }
}

}  // namespace travik::ui
