// The numbered message boxes of the engine, as modal Qt message boxes with
// the string table's text. A worker that shows one waits until the user has
// closed it (as on Windows); the GUI thread shows it directly. A notice
// (NotifyMessage) opens the same box without anybody waiting for it. Shutdown
// (DismissAll) closes every open box and releases every waiting worker.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/ports.h"

class QMessageBox;

namespace travik::ui {

class MessageBoxService : public QObject, public MessageService {
  public:
    // Created on the GUI thread, which shows every box.
    MessageBoxService();
    ~MessageBoxService() override;

    // Any thread. Blocks until the box is closed or dismissed; a worker
    // stopped meanwhile unwinds as every platform wait does.
    void ShowMessage(std::uint32_t number) override;
    // Any thread, never blocks: the box opens on the GUI thread without a
    // loop of its own. While a notice of a number is queued or open, more of
    // the same number are dropped (a re-login pass repeats its notice).
    void NotifyMessage(std::uint32_t number) override;

    // GUI thread: closes the open boxes, releases the waiting workers, and
    // makes later calls return at once.
    void DismissAll();

    // GUI thread, for tests and tools: sees each box just before it runs.
    using BoxObserver = std::function<void(QMessageBox& box, std::uint32_t number)>;
    void SetBoxObserver(BoxObserver observer) { observer_ = std::move(observer); }

  private:
    struct Request;
    void Run(const std::shared_ptr<Request>& request);  // GUI thread
    void ShowBox(std::uint32_t number);                 // GUI thread
    void OpenNotice(std::uint32_t number);              // GUI thread
    QMessageBox* MakeBox(std::uint32_t number);         // GUI thread

    BoxObserver observer_;
    std::vector<QPointer<QMessageBox>> openBoxes_;  // GUI thread only

    std::mutex lock_;
    // Guarded by lock_: requests of waiting workers, and the shutdown mark.
    std::vector<std::shared_ptr<Request>> waiting_;
    std::vector<std::uint32_t> notices_;  // numbers of queued or open notices
    bool dismissed_ = false;
};

}  // namespace travik::ui
