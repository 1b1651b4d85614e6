// A plain window shown after a successful login until the skinned viewer
// window exists: titled with the server, it shows the engine's status line
// (the stream's frame and data rates). Closing it ends the program.
#pragma once

#include <QWidget>

#include "ui/gui_window_port.h"

class QEventLoop;
class QLabel;

namespace travik::ui {

class InterimMainWindow : public QWidget, public WindowPortTarget {
  public:
    explicit InterimMainWindow(QWidget* parent = nullptr);

    // Shows the window and returns when it has been closed.
    void Run();

    QString StatusText() const;

    // WindowPortTarget, on the GUI thread.
    void OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) override;
    void OnStatusText(const std::string& text) override;
    void OnSecondaryStatusText(const std::string& text) override;
    void OnButtonState(WindowButton button, int state,
                       const std::optional<std::string>& toolTip) override;
    void OnAlarmNumber(std::uint8_t number) override;
    void OnRefreshLayout() override;
    void PresentPicture(const PresentedPicture& picture) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void ShowStatus(bool primaryChanged);

    QLabel* heading_ = nullptr;
    QLabel* status_ = nullptr;
    QString primary_, secondary_;
    QEventLoop* loop_ = nullptr;  // while Run runs
    bool printStatus_ = false;    // also on standard output (headless runs)
};

}  // namespace travik::ui
