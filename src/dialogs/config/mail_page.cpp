/*
 * Builds the Mail page: the server, sender, user and password fields, a Yes/No verify choice, and
 * an address list with ADD, DELETE and EDIT. Load fills the fields from LoadMailPage and list_
 * from LoadMailAddresses. The buttons check MailAddressList's rules, and ADD and EDIT ask for the
 * address through the account dialog. A nonzero rule result is a message number that is shown.
 * Save copies the fields into edits.mail and adds the addresses only when the list was modified.
 */
#include "dialogs/config/mail_page.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "config/config_sheet.h"
#include "core/messages.h"
#include "dialogs/config/mail_account_edit_dialog.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

MailPropertyPage::MailPropertyPage(QWidget* parent)
    : ConfigPageWidget(cfg::ConfigPage::Mail, parent) {
    QGridLayout* grid = MakeGrid(this);
    AddLabel(grid, Text(msg::sheet::kServer), 0);
    server_ = MakeEdit(this, "server");
    MarkWhenTooLong(server_, cfg::kMailServerMax);
    grid->addWidget(server_, 0, 1, 1, 2);
    AddLabel(grid, Text(msg::sheet::kMailFrom), 1);
    from_ = MakeEdit(this, "from");
    MarkWhenTooLong(from_, cfg::kMailFromMax);
    grid->addWidget(from_, 1, 1, 1, 2);

    QLabel* listLabel = AddLabel(grid, Text(msg::sheet::kAlarmAddresses), 2);
    listLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    addresses_ = new QListWidget(this);
    addresses_->setObjectName(QStringLiteral("addresses"));
    addresses_->setFixedHeight(5 * 19 + 6);  // the five addresses without scrolling
    grid->addWidget(addresses_, 2, 1);
    auto* listButtons = new QVBoxLayout;
    listButtons->setSpacing(6);
    auto* add = MakeButton(this, Text(msg::sheet::kAdd), "add");
    auto* remove = MakeButton(this, Text(msg::sheet::kDelete), "delete");
    auto* edit = MakeButton(this, Text(msg::sheet::kEdit), "edit");
    for (auto* b : {add, remove, edit}) {
        listButtons->addWidget(b);
    }
    listButtons->addStretch(1);
    grid->addLayout(listButtons, 2, 2);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    // A double click runs the same path as EDIT.
    connect(addresses_, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });

    AddLabel(grid, Text(msg::sheet::kVerify), 3);
    verifyYes_ = new QRadioButton(Text(msg::sheet::kYes), this);
    verifyYes_->setObjectName(QStringLiteral("verifyYes"));
    verifyNo_ = new QRadioButton(Text(msg::sheet::kNo), this);
    verifyNo_->setObjectName(QStringLiteral("verifyNo"));
    // No is checked until Load sets the stored choice; the button group keeps the two choices
    // exclusive.
    verifyNo_->setChecked(true);
    auto* verifyGroup = new QButtonGroup(this);
    verifyGroup->addButton(verifyYes_);
    verifyGroup->addButton(verifyNo_);
    auto* verifyRow = new QHBoxLayout;
    verifyRow->addWidget(verifyYes_);
    verifyRow->addSpacing(16);
    verifyRow->addWidget(verifyNo_);
    verifyRow->addStretch(1);
    grid->addLayout(verifyRow, 3, 1, 1, 2);

    AddLabel(grid, Text(msg::sheet::kUser), 4);
    user_ = MakeEdit(this, "user");
    MarkWhenTooLong(user_, cfg::kMailUserMax);
    grid->addWidget(user_, 4, 1);
    AddLabel(grid, Text(msg::sheet::kPassword), 5);
    password_ = MakePasswordEdit(this, "password");
    MarkWhenTooLong(password_, cfg::kMailPasswordMax);
    grid->addWidget(password_, 5, 1);

    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
}

void MailPropertyPage::Load() {
    const cfg::MailEdit m = cfg::LoadMailPage();
    server_->setText(QString::fromStdString(m.server));
    from_->setText(QString::fromStdString(m.from));
    user_->setText(QString::fromStdString(m.user));
    password_->setText(QString::fromStdString(m.password));
    (m.verifyPassword ? verifyYes_ : verifyNo_)->setChecked(true);
    // list_ holds its own copy of the addresses, and the widget list is redrawn from it.
    list_ = cfg::LoadMailAddresses();
    ShowAddresses();
}

void MailPropertyPage::ShowAddresses() {
    addresses_->clear();
    for (const std::string& address : list_.addresses()) {
        addresses_->addItem(QString::fromStdString(address));
    }
}

std::optional<std::size_t> MailPropertyPage::Selected() const {
    const int row = addresses_->currentRow();
    // Both a current row and its selection are required, the same as on the FTP page.
    if (row < 0 || !addresses_->item(row)->isSelected()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row);
}

void MailPropertyPage::OnAdd() {
    // CanAdd is checked first so the dialog does not open when the list refuses another address.
    if (const std::uint32_t message = list_.CanAdd()) {
        ShowMessage(message);
        return;
    }
    // Cancel returns nullopt and leaves the list untouched.
    const auto address = CMailAccountEditDialog::Ask(this, msg::sheet::kAddPrompt);
    if (!address) {
        return;
    }
    // A refused address shows its message, but the list is still redrawn and its last row chosen.
    if (const std::uint32_t message = list_.Add(*address)) {
        ShowMessage(message);
    }
    ShowAddresses();
    addresses_->setCurrentRow(addresses_->count() - 1);
}

void MailPropertyPage::OnDelete() {
    if (const std::uint32_t message = list_.Delete(Selected())) {
        ShowMessage(message);
        return;
    }
    ShowAddresses();
}

void MailPropertyPage::OnEdit() {
    const auto selected = Selected();
    // CanEdit checks the selection before *selected is dereferenced in the at() call below.
    if (const std::uint32_t message = list_.CanEdit(selected)) {
        ShowMessage(message);
        return;
    }
    const auto address =
        CMailAccountEditDialog::Ask(this, msg::sheet::kEditPrompt, list_.addresses().at(*selected));
    if (!address) {
        return;
    }
    if (const std::uint32_t message = list_.Edit(selected, *address)) {
        ShowMessage(message);
    }
    ShowAddresses();
    // Redrawing cleared the selection, so the edited row is chosen again.
    addresses_->setCurrentRow(static_cast<int>(*selected));
}

void MailPropertyPage::Save(cfg::ConfigEdits& edits) const {
    cfg::MailEdit m;
    m.server = server_->text().toStdString();
    m.from = from_->text().toStdString();
    m.user = user_->text().toStdString();
    m.password = password_->text().toStdString();
    m.verifyPassword = verifyYes_->isChecked();
    // When the list is unmodified, m.addresses keeps its default value.
    if (list_.modified()) {
        m.addresses = list_.addresses();
    }
    edits.mail = m;
}

}  // namespace travik::dialogs::config
