/*
 * Builds a modal dialog with one address field, limited to kMailAddressMax, and OK and Cancel
 * buttons. Ask builds it on the stack, runs exec and returns the trimmed address only after OK.
 */
#include "dialogs/config/mail_account_edit_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/page_rules.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_style.h"
#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"

namespace travik::dialogs::config {

CMailAccountEditDialog::CMailAccountEditDialog(std::uint32_t prompt, const std::string& address,
                                               QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Text(msg::sheet::kMailAccountEdit));
    setStyleSheet(SheetStyleSheet());
    // A fixed width keeps the single row wide enough for an address.
    setFixedWidth(380);

    auto* card = new QWidget(this);
    MakeCard(card);
    QGridLayout* grid = MakeGrid(card);
    AddLabel(grid, Text(prompt), 0);
    edit_ = MakeEdit(card, "address");
    edit_->setText(QString::fromStdString(address));
    MarkWhenTooLong(edit_, travik::config::kMailAddressMax);
    grid->addWidget(edit_, 0, 1);
    grid->setColumnStretch(1, 1);

    auto* ok = MakeButton(this, QStringLiteral("OK"), "ok");
    // As the default button, OK is pressed by Enter in the field.
    ok->setDefault(true);
    MakePrimary(ok);
    auto* cancel = MakeButton(this, Text(msg::sheet::kCancel), "cancel");
    for (auto* b : {ok, cancel}) {
        b->setMinimumWidth(76);
    }
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(card);
    layout->addLayout(buttons);
}

std::string CMailAccountEditDialog::Address() const {
    // Surrounding spaces are dropped, so " a@b " gives "a@b".
    return edit_->text().trimmed().toStdString();
}

std::optional<std::string> CMailAccountEditDialog::Ask(QWidget* parent, std::uint32_t prompt,
                                                       const std::string& address) {
    CMailAccountEditDialog dialog(prompt, address, parent);
    // Anything but OK, including closing the window, gives nullopt. The address is read while the
    // dialog still exists on the stack.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Address();
}

}  // namespace travik::dialogs::config
