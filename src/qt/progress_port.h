// The engine's ProgressPort: the login progress dialog, shown modally while
// the login thread runs.
#pragma once

#include <QPointer>
#include <QString>

#include "core/ports.h"

namespace travik::dialogs {
class LoginProgressDialog;
}

namespace travik::ui {

class ProgressDialogRunner : public ProgressPort {
  public:
    // Both called on the GUI thread (the start-up runs there).
    void SetText(const std::string& text) override;
    void RunModal(const std::function<bool()>& tick) override;

  private:
    QPointer<dialogs::LoginProgressDialog> dialog_;  // while RunModal runs
    QString text_;
};

}  // namespace travik::ui
