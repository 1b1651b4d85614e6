// The login progress dialog: "Connecting" and its dots while the login
// thread runs, driven by a tick every 100 ms.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QTimer;

namespace travik::dialogs {

class LoginProgressDialog : public QDialog {
  public:
    static constexpr int kTextId = 1092;           // the text control
    static constexpr int kTickMilliseconds = 100;  // timer 1037

    explicit LoginProgressDialog(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;

    // Shows the dialog modally and calls `tick` every 100 ms until it returns
    // false; then the dialog closes.
    void Run(const std::function<bool()>& tick);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* text_ = nullptr;
    QTimer* timer_ = nullptr;
    int ticks_ = 0;  // moves the activity bar
};

}  // namespace travik::dialogs
