// The PTZ selection dialog of the panel's PTZ key: which of the four PTZ
// cameras the keys drive (OK), leaving PTZ mode, or nothing (Cancel).
#pragma once

#include <QDialog>

#include "remote/key_dispatch.h"

class QLineEdit;

namespace travik::ui {

class PtzSelectDialog : public QDialog {
  public:
    PtzSelectDialog(int currentNumber, QWidget* parent = nullptr);

    // The user's answer once the dialog has closed. The number is what was
    // typed: the key dispatch refuses numbers outside 1..4 with its message.
    remote::PtzAnswer Answer() const { return answer_; }

    // Shows the dialog modally over `parent` and returns the answer.
    static remote::PtzAnswer Ask(int currentNumber, QWidget* parent);

  private:
    QLineEdit* number_ = nullptr;
    remote::PtzAnswer answer_ = remote::PtzAnswer::Cancel();
};

}  // namespace travik::ui
