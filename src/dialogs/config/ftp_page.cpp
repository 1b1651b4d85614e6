/*
 * Builds the FTP page: the server, user, password, port and directory fields, plus a one-entry
 * site list with four buttons. Load fills the fields and the list from separate sources
 * (LoadFtpPage and LoadFtpSites), so the server field and the listed site can differ. The buttons
 * run FtpSiteList's rules. A nonzero result is a message number that is shown, and the page then
 * stops. Save copies every field into edits.ftp, and port_ supplies LeaveMessage.
 */
#include "dialogs/config/ftp_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "config/config_sheet.h"
#include "core/messages.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

FTPPropertyPage::FTPPropertyPage(QWidget* parent) : ConfigPageWidget(cfg::ConfigPage::Ftp, parent) {
    QGridLayout* grid = MakeGrid(this);
    AddLabel(grid, Text(msg::sheet::kServer), 0);
    server_ = MakeEdit(this, "server");
    // MarkWhenTooLong flags text past the server limit; the same is done for the user, password
    // and directory fields.
    MarkWhenTooLong(server_, cfg::kFtpServerMax);
    grid->addWidget(server_, 0, 1, 1, 2);

    // The site list: ADD takes the server typed above, EDIT puts it in place
    // of the chosen site, OK takes the chosen site back into the field,
    // DELETE empties both. APPLY sends the field: what the user sees.
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("sites"));
    list_->setFixedHeight(46);
    grid->addWidget(list_, 1, 1, 1, 2);
    auto* listButtons = new QHBoxLayout;
    listButtons->setSpacing(6);
    auto* add = MakeButton(this, Text(msg::sheet::kAdd), "add");
    auto* remove = MakeButton(this, Text(msg::sheet::kDelete), "delete");
    auto* edit = MakeButton(this, Text(msg::sheet::kEdit), "edit");
    auto* take = MakeButton(this, QStringLiteral("OK"), "ok");
    for (auto* b : {add, remove, edit, take}) {
        listButtons->addWidget(b);
    }
    listButtons->addStretch(1);
    grid->addLayout(listButtons, 2, 1, 1, 2);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(take, &QPushButton::clicked, this, [this] { OnTake(); });

    AddLabel(grid, Text(msg::sheet::kUserName), 3);
    user_ = MakeEdit(this, "user");
    MarkWhenTooLong(user_, cfg::kFtpUserMax);
    grid->addWidget(user_, 3, 1);
    AddLabel(grid, Text(msg::sheet::kPassword), 4);
    password_ = MakePasswordEdit(this, "password");
    MarkWhenTooLong(password_, cfg::kFtpPasswordMax);
    grid->addWidget(password_, 4, 1);
    AddLabel(grid, Text(msg::sheet::kPort), 5);
    // The port field is a PortEdit with kFtpPortFallback. port_ owns it, while Qt owns the
    // QLineEdit it shows.
    port_ = std::make_unique<PortEdit>(this, "port", cfg::kFtpPortFallback);
    grid->addWidget(port_->edit(), 5, 1, Qt::AlignLeft);
    AddLabel(grid, Text(msg::sheet::kDirectory), 6);
    directory_ = MakeEdit(this, "directory");
    MarkWhenTooLong(directory_, cfg::kFtpDirectoryMax);
    grid->addWidget(directory_, 6, 1, 1, 2);

    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);
}

void FTPPropertyPage::Load() {
    const cfg::FtpEdit f = cfg::LoadFtpPage();
    server_->setText(QString::fromStdString(f.server));
    user_->setText(QString::fromStdString(f.user));
    password_->setText(QString::fromStdString(f.password));
    // The recorder's own value is shown as it is: the rule is for what the user types.
    port_->ShowLoaded(f.port);
    directory_->setText(QString::fromStdString(f.directory));
    sites_ = cfg::LoadFtpSites();
    ShowSites();
}

void FTPPropertyPage::ShowSites() {
    list_->clear();
    // The list shows at most one row: sites_.server(), when sites_ holds any site.
    if (sites_.size() > 0) {
        list_->addItem(QString::fromStdString(sites_.server()));
    }
}

std::optional<std::size_t> FTPPropertyPage::Selected() const {
    const int row = list_->currentRow();
    // A current row is not always selected. Both are required, so a list that has a row but no
    // selection counts as no choice.
    if (row < 0 || !list_->item(row)->isSelected()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row);
}

std::uint32_t FTPPropertyPage::LeaveMessage() const {
    return port_->LeaveMessage();
}

void FTPPropertyPage::OnAdd() {
    // The server is trimmed before it is added. A nonzero message leaves the list as drawn.
    if (const std::uint32_t message = sites_.Add(server_->text().trimmed().toStdString())) {
        ShowMessage(message);
        return;
    }
    ShowSites();
}

void FTPPropertyPage::OnDelete() {
    if (const std::uint32_t message = sites_.Delete(Selected())) {
        ShowMessage(message);
        return;
    }
    ShowSites();
    server_->clear();  // the recorder holds one site: no site, no server
}

void FTPPropertyPage::OnEdit() {
    const auto selected = Selected();
    if (const std::uint32_t message =
            sites_.Edit(selected, server_->text().trimmed().toStdString())) {
        ShowMessage(message);
        return;
    }
    ShowSites();
    // ShowSites cleared the list and its selection, so the edited row is chosen again.
    list_->setCurrentRow(static_cast<int>(*selected));
}

void FTPPropertyPage::OnTake() {
    // The list's own rules for a chosen site (4046, 4050), without changing it.
    if (const std::uint32_t message = sites_.Edit(Selected(), sites_.server())) {
        ShowMessage(message);
        return;
    }
    server_->setText(QString::fromStdString(sites_.server()));
}

void FTPPropertyPage::Save(cfg::ConfigEdits& edits) const {
    cfg::FtpEdit f;
    // Unlike OnAdd and OnEdit, Save sends the server text untrimmed.
    f.server = server_->text().toStdString();
    f.user = user_->text().toStdString();
    f.password = password_->text().toStdString();
    f.directory = directory_->text().toStdString();
    // Value is read without an empty check; LeaveMessage keeps the user on the page while the port
    // is empty.
    f.port = port_->Value();
    edits.ftp = f;
}

}  // namespace travik::dialogs::config
