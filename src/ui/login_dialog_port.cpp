/*
 * Runs the login dialog modally with the given fields. The shown_ hook, when set, runs on the
 * dialog's first paint. The edited fields come back only when the dialog is accepted.
 */
#include "ui/login_dialog_port.h"

#include "dialogs/login_dialog.h"

namespace travik::ui {

std::optional<LoginFields> LoginDialogRunner::Run(const LoginFields& initial) {
    dialogs::RDlgLgoin dialog;
    dialog.SetFields(initial);
    if (shown_) {
        dialog.SetFirstPaintHook([this, &dialog] { shown_(dialog); });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Fields();
}

}  // namespace travik::ui
