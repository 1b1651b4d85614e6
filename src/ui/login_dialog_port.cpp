#include "ui/login_dialog_port.h"

#include <QTimer>

#include "dialogs/login_dialog.h"

namespace travik::ui {

std::optional<LoginFields> LoginDialogRunner::Run(const LoginFields& initial) {
    dialogs::RDlgLgoin dialog;
    dialog.SetFields(initial);
    if (shown_) {
        // Once its first paint is through the event loop.
        QTimer::singleShot(0, &dialog, [this, &dialog] { shown_(dialog); });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Fields();
}

}  // namespace travik::ui
