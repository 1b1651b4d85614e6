/*
 * Runs the login dialog modally for each call and returns the edited fields only when the user
 * accepts it.
 */
#include "qt/login_dialog_port.h"

#include "dialogs/login_dialog.h"
#include "qt/quit_on_signal.h"

namespace travik::ui {

std::optional<LoginFields> LoginDialogRunner::Run(const LoginFields& initial) {
    if (QuitRequested()) {
        return std::nullopt;
    }
    dialogs::RDlgLgoin dialog;
    dialog.SetFields(initial);
    if (shown_) {
        // The hook captures the local dialog by reference, so it can only be called while exec
        // runs.
        dialog.SetFirstPaintHook([this, &dialog] { shown_(dialog); });
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Fields();
}

}  // namespace travik::ui
