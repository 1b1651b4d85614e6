/*
 * Edits the recorder's account list through a cfg::AccountTable copy that Load fills, with a form
 * below the list that is either closed (Mode::None), adding or editing. While the form is closed,
 * selecting a row shows that row's values without letting them be edited. ADD and EDIT open the
 * form through SetMode, and OK hands the fields to the table's Add or Edit, where a nonzero
 * message id means the table refused them. A successful OK or DELETE closes the form, rebuilds the
 * list from the table and blanks the fields. The max-users field is checked on each change, with
 * checkingMaxUsers_ guarding against re-entry when the page rewrites its text.
 */
#include "dialogs/config/account_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "config/config_sheet.h"
#include "core/messages.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"
#include "resources/string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

// Lays out the list in grid row 0, the list buttons and max-users field in row 1, the form in rows
// 2 and 3 and OK/EXIT in row 4; columns 1 and 3 and row 0 take the spare space, so the list grows
// with the page.
AccountPropertyPage::AccountPropertyPage(QWidget* parent)
    : ConfigPageWidget(cfg::ConfigPage::Account, parent) {
    QGridLayout* grid = MakeGrid(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("accounts"));
    list_->setRootIsDecorated(false);
    list_->setAlternatingRowColors(true);
    list_->setHeaderLabels({Text(msg::sheet::kUserNameColumn), Text(msg::sheet::kUserLevelColumn),
                            Text(msg::sheet::kLifeTimeColumn)});
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 150);
    list_->setColumnWidth(1, 130);
    grid->addWidget(list_, 0, 0, 1, 4);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });

    auto* listButtons = new QHBoxLayout;
    listButtons->setSpacing(6);
    auto* add = MakeButton(this, Text(msg::sheet::kAdd), "add");
    auto* remove = MakeButton(this, Text(msg::sheet::kDelete), "delete");
    auto* edit = MakeButton(this, Text(msg::sheet::kEdit), "edit");
    for (auto* b : {add, remove, edit}) {
        listButtons->addWidget(b);
    }
    listButtons->addStretch(1);
    listButtons->addWidget(new QLabel(Text(msg::sheet::kMaxUser), this));
    maxUsers_ = MakeEdit(this, "maxUsers");
    maxUsers_->setFixedWidth(40);
    listButtons->addWidget(maxUsers_);
    grid->addLayout(listButtons, 1, 0, 1, 4);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    // textChanged also fires when code calls setText, which is why OnMaxUsersChanged and Load use
    // the checkingMaxUsers_ flag.
    connect(maxUsers_, &QLineEdit::textChanged, this, [this] { OnMaxUsersChanged(); });

    AddLabel(grid, Text(msg::sheet::kAccountName), 2, 0);
    name_ = MakeEdit(this, "name");
    MarkWhenTooLong(name_, cfg::kAccountNameMax);
    grid->addWidget(name_, 2, 1);
    AddLabel(grid, Text(msg::sheet::kLifeTime), 2, 2);
    lifeTime_ = new QComboBox(this);
    lifeTime_->setObjectName(QStringLiteral("lifeTime"));
    // A combo's index is the entry's position in cfg::kLifeTimeList (and below, cfg::kLevelList);
    // ShowInput and Input exchange these positions with the table, so the combo order must match
    // the lists.
    for (const std::uint32_t minutes : cfg::kLifeTimeList) {
        lifeTime_->addItem(QString::fromStdString(cfg::LifeTimeText(minutes)));
    }
    grid->addWidget(lifeTime_, 2, 3);
    AddLabel(grid, Text(msg::sheet::kPassword), 3, 0);
    password_ = MakePasswordEdit(this, "password");
    MarkWhenTooLong(password_, cfg::kAccountPasswordMax);
    grid->addWidget(password_, 3, 1);
    AddLabel(grid, Text(msg::sheet::kUserLevel), 3, 2);
    level_ = new QComboBox(this);
    level_->setObjectName(QStringLiteral("level"));
    for (const std::uint16_t level : cfg::kLevelList) {
        level_->addItem(QString::fromStdString(cfg::LevelText(level)));
    }
    grid->addWidget(level_, 3, 3);

    auto* formButtons = new QHBoxLayout;
    formButtons->setSpacing(6);
    formButtons->addStretch(1);
    ok_ = MakeButton(this, QStringLiteral("OK"), "ok");
    exit_ = MakeButton(this, Text(msg::kCaptionExit), "exit");
    formButtons->addWidget(ok_);
    formButtons->addWidget(exit_);
    grid->addLayout(formButtons, 4, 0, 1, 4);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(exit_, &QPushButton::clicked, this, [this] { OnExit(); });

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(0, 1);
    // This must come after every form widget is created, since SetMode enables or disables name_,
    // password_, lifeTime_, level_, ok_ and exit_ through their pointers.
    SetMode(Mode::None);
}

// Takes a fresh copy of the account table; the flag around setText keeps OnMaxUsersChanged from
// checking the loaded value or showing a message for it.
void AccountPropertyPage::Load() {
    table_ = cfg::LoadAccountPage();
    // The recorder's own value is shown as it is: the rule is for what the user types.
    checkingMaxUsers_ = true;
    maxUsers_->setText(QString::number(cfg::LoadMaxUsers()));
    checkingMaxUsers_ = false;
    ShowRows();
}

// Rebuilds the list in the table's row order, so a top-level item's index is its row index in
// table_; Selected depends on this.
void AccountPropertyPage::ShowRows() {
    list_->clear();
    for (const cfg::AccountRow& row : table_.Rows()) {
        list_->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(row.name),
                                                    QString::fromStdString(row.levelText),
                                                    QString::fromStdString(row.lifeTimeText)}));
    }
}

// Gives the index of the first selected item, or nullopt when nothing is selected; callers pass
// cfg::AccountTable::kEntries to the table in place of no selection.
std::optional<std::size_t> AccountPropertyPage::Selected() const {
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(list_->indexOfTopLevelItem(selected.front()));
}

// Only the four form fields and OK/EXIT follow the mode; the list and the ADD, DELETE and EDIT
// buttons stay enabled in every mode. Closing the form also forgets the row being edited.
void AccountPropertyPage::SetMode(Mode mode) {
    mode_ = mode;
    const bool open = mode != Mode::None;
    for (QWidget* w :
         std::initializer_list<QWidget*>{name_, password_, lifeTime_, level_, ok_, exit_}) {
        w->setEnabled(open);
    }
    if (!open) {
        editedRow_.reset();
    }
}

// A missing position becomes index -1, which leaves the combo with no current item.
void AccountPropertyPage::ShowInput(const cfg::AccountInput& input) {
    name_->setText(QString::fromStdString(input.name));
    password_->setText(QString::fromStdString(input.password));
    lifeTime_->setCurrentIndex(input.lifeTimePosition.value_or(-1));
    level_->setCurrentIndex(input.levelPosition.value_or(-1));
}

// The reverse of ShowInput: a combo with index -1 leaves its position empty, so an unchosen combo
// reaches the table as no choice rather than as position 0.
cfg::AccountInput AccountPropertyPage::Input() const {
    cfg::AccountInput input;
    input.name = name_->text().toStdString();
    input.password = password_->text().toStdString();
    if (lifeTime_->currentIndex() >= 0) {
        input.lifeTimePosition = lifeTime_->currentIndex();
    }
    if (level_->currentIndex() >= 0) {
        input.levelPosition = level_->currentIndex();
    }
    return input;
}

void AccountPropertyPage::OnSelectionChanged() {
    if (mode_ != Mode::None) {
        return;  // the fields hold what the user is typing
    }
    // Shown, not editable, until EDIT.
    const auto input = table_.InputFor(Selected().value_or(cfg::AccountTable::kEntries));
    ShowInput(input.value_or(cfg::AccountInput{}));
}

// SetMode comes before clearSelection: clearing may emit itemSelectionChanged, and with the mode
// already Adding, OnSelectionChanged leaves the fields alone so that ShowInput({}) can blank them.
void AccountPropertyPage::OnAdd() {
    SetMode(Mode::Adding);
    list_->clearSelection();
    ShowInput({});
    name_->setFocus();
}

// editedRow_ holds the row being edited, so OK changes that row even if the user selects another
// one while the form is open.
void AccountPropertyPage::OnEdit() {
    const auto row = Selected();
    const auto input = table_.InputFor(row.value_or(cfg::AccountTable::kEntries));
    if (!input) {
        // The table's own rules for a missing choice (4046, 4087); nothing changes.
        ShowMessage(table_.Edit(row, {}));
        return;
    }
    SetMode(Mode::Editing);
    editedRow_ = row;
    ShowInput(*input);
    name_->setFocus();
}

// OK is enabled only while adding or editing, so every call that is not Adding goes to Edit for
// editedRow_.
void AccountPropertyPage::OnOk() {
    const cfg::AccountInput input = Input();
    const std::uint32_t message =
        mode_ == Mode::Adding ? table_.Add(input) : table_.Edit(editedRow_, input);
    if (message != 0) {
        ShowMessage(message);
        return;  // the fields stay as typed
    }
    // ShowInput({}) comes last, so the fields end blank even if rebuilding the list changed the
    // selection and OnSelectionChanged showed a row.
    SetMode(Mode::None);
    ShowRows();
    ShowInput({});
}

// Drops whatever was typed and shows the selected row again, or blanks the fields when no row is
// selected.
void AccountPropertyPage::OnExit() {
    SetMode(Mode::None);
    OnSelectionChanged();
}

// DeleteAccount gets the selection as an optional; a nonzero message leaves the table and any open
// form untouched, and a deletion also closes the form.
void AccountPropertyPage::OnDelete() {
    if (const std::uint32_t message = cfg::DeleteAccount(table_, Selected())) {
        ShowMessage(message);
        return;
    }
    SetMode(Mode::None);
    ShowRows();
    ShowInput({});
}

// The flag skips calls caused by Load and by the setText below, which would otherwise run this
// check again through textChanged.
void AccountPropertyPage::OnMaxUsersChanged() {
    if (checkingMaxUsers_) {
        return;
    }
    checkingMaxUsers_ = true;
    const cfg::NumberField field = cfg::MaxUsersFieldChanged(maxUsers_->text().toStdString());
    if (field.message != 0) {
        ShowMessage(field.message);
    }
    // The field is rewritten only when the checked text differs from what is there.
    if (const QString text = QString::fromStdString(field.text); text != maxUsers_->text()) {
        maxUsers_->setText(text);
    }
    checkingMaxUsers_ = false;
}

// Returns the message id that MaxUsersFieldLeaving gives for the current max-users text.
std::uint32_t AccountPropertyPage::LeaveMessage() const {
    return cfg::MaxUsersFieldLeaving(maxUsers_->text().toStdString());
}

// User entries are sent only when the table reports itself modified; otherwise a.users keeps its
// AccountsEdit default. The max-users value is always sent, parsed with toUInt and narrowed to 16
// bits.
void AccountPropertyPage::Save(cfg::ConfigEdits& edits) const {
    cfg::AccountsEdit a;
    if (table_.modified()) {
        a.users = table_.ToEntries();
    }
    a.maxUsers = static_cast<std::uint16_t>(maxUsers_->text().toUInt());
    edits.accounts = a;
}

}  // namespace travik::dialogs::config
