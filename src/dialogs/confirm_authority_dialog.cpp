/*
 * Fixed-size skinned dialog that asks for a user name and a masked password. `AskAuthority` runs
 * it modally and returns the two texts when OK was pressed, or nothing when it was cancelled.
 */
#include "dialogs/confirm_authority_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "dialogs/dialog_widgets.h"
#include "resources/string_ids.h"

namespace travik::dialogs {
namespace {

constexpr QSize kSize{300, 158};

}  // namespace

CConfirmAuthorityDialog::CConfirmAuthorityDialog(QWidget* parent) : SkinnedDialog(parent, kSize) {
    SetTitle(LoadText(msg::kAuthorityTitle));
    AddCard(QRect(12, 38, kSize.width() - 24, 74));
    MakeCardLabel(this, LoadText(msg::kLabelUserName), QRect(22, 46, 98, 25));
    MakeCardLabel(this, LoadText(msg::kLabelPassword), QRect(22, 78, 98, 25));
    userName_ = MakeEdit(this, QRect(124, 46, 154, 25), kIdUserName);
    password_ = MakeEdit(this, QRect(124, 78, 154, 25), kIdPassword);
    // The password field shows masked characters.
    password_->setEchoMode(QLineEdit::Password);

    const int bandY = kSize.height() - 36;
    auto* ok = MakeButton(this, LoadText(msg::kCaptionOk), QRect(130, bandY, 74, 25),
                          ButtonFace::Primary, kIdOk);
    auto* cancel = MakeButton(this, LoadText(msg::kCaptionCancel), QRect(210, bandY, 78, 25),
                              ButtonFace::Dark, kIdCancel);
    // Makes Enter in either field press OK.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

protocol::Authority CConfirmAuthorityDialog::Entered() const {
    return {userName_->text().toStdString(), password_->text().toStdString()};
}

// Focus goes to the user name field each time the dialog is shown.
void CConfirmAuthorityDialog::showEvent(QShowEvent* event) {
    SkinnedDialog::showEvent(event);
    userName_->setFocus();
}

// Any result other than `Accepted`, including a window close, gives nothing.
std::optional<protocol::Authority> AskAuthority(QWidget* parent) {
    CConfirmAuthorityDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Entered();
}

}  // namespace travik::dialogs
