/*
 * Keeps the progress text and runs the login progress dialog modally; text set while RunModal runs
 * also goes straight to the open dialog.
 */
#include "qt/progress_port.h"

#include "dialogs/progress_dialog.h"

namespace travik::ui {

void ProgressDialogRunner::SetText(const std::string& text) {
    text_ = QString::fromStdString(text);
    if (dialog_) {
        dialog_->SetText(text_);
    }
}

void ProgressDialogRunner::RunModal(const std::function<bool()>& tick) {
    dialogs::LoginProgressDialog dialog;
    dialog.SetText(text_);
    dialog_ = &dialog;
    dialog.Run(tick);
    dialog_ = nullptr;
}

}  // namespace travik::ui
