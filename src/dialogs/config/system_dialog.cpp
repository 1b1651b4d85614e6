/*
 * Builds and runs the modal configuration sheet: a tab widget with one tab per page kind that
 * `PagesFor` lists for the device type, and three skinned buttons along the bottom. Each tab
 * starts with an empty placeholder, and `Built` swaps in the real page the first time it is
 * needed. `OnTabChanged` can refuse to leave a page whose `LeaveMessage` is non-zero, and
 * `returning_` keeps the tab changes the sheet makes itself from being handled as user changes.
 * APPLY gathers edits from the opened pages and runs `ApplyEdits` through `runner_` while the
 * sheet is disabled; `ApplyDone` then shows the summary and closes the sheet. REBOOT works the
 * same way with `RebootRecorder`.
 */
#include "dialogs/config/system_dialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <memory>
#include <utility>

#include "config/config_sheet.h"
#include "core/app_kernel_object.h"
#include "core/messages.h"
#include "dialogs/config/account_page.h"
#include "dialogs/config/alarm_page.h"
#include "dialogs/config/apply_summary_text.h"
#include "dialogs/config/card_control_style.h"
#include "dialogs/config/file_path_page.h"
#include "dialogs/config/ftp_page.h"
#include "dialogs/config/mail_page.h"
#include "dialogs/config/network_page.h"
#include "dialogs/config/online_user_page.h"
#include "dialogs/config/peripheral_page.h"
#include "dialogs/config/retr_page.h"
#include "dialogs/config/sheet_style.h"
#include "dialogs/config/sheet_text.h"
#include "dialogs/config/toolbox_page.h"
#include "resources/sheet_string_ids.h"
#include "resources/string_ids.h"
#include "widgets/skin.h"
#include "widgets/skin_names.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

namespace {

// Base size in pixels. The width can grow to fit the tab titles; the height never changes.
constexpr int kWidth = 620;
constexpr int kHeight = 486;
constexpr int kMargin = 10;
// Horizontal space between two neighbouring bottom buttons.
constexpr int kButtonGap = 8;

// Default `SummaryShower`. It shows a modal box parented to the sheet, titled with the application
// name, with a warning icon when `trouble` is set and an information icon otherwise.
void ShowSummaryBox(QWidget* sheet, const QString& text, bool trouble) {
    QMessageBox box(trouble ? QMessageBox::Warning : QMessageBox::Information,
                    QCoreApplication::applicationName(), text, QMessageBox::Ok, sheet);
    box.exec();
}

// Maps a page kind to its widget class. Only the ToolBox page gets `remote`. A kind outside the
// listed cases yields null.
ConfigPageWidget* MakePage(cfg::ConfigPage page, remote::RemoteControl* remote, QWidget* parent) {
    switch (page) {
        case cfg::ConfigPage::Network:
            return new NetworkConfigPage(parent);
        case cfg::ConfigPage::Mail:
            return new MailPropertyPage(parent);
        case cfg::ConfigPage::Ftp:
            return new FTPPropertyPage(parent);
        case cfg::ConfigPage::FilePath:
            return new RecordPage(parent);
        case cfg::ConfigPage::Account:
            return new AccountPropertyPage(parent);
        case cfg::ConfigPage::ToolBox:
            return new ToolBoxPropertyPage(remote, parent);
        case cfg::ConfigPage::Peripheral:
            return new CPeripheralPage(parent);
        case cfg::ConfigPage::OnlineUser:
            return new COnlineUserPage(parent);
        case cfg::ConfigPage::Alarm:
            return new AlarmPropertyPage(parent);
        case cfg::ConfigPage::Retr:
            return new CAlarmTriggerPage(parent);
    }
    return nullptr;
}

}  // namespace

// When reading the configuration fails, no sheet is made. Otherwise the sheet runs with a default
// (empty) runner.
void RunConfigurationSheet(QWidget* parent, remote::RemoteControl* remote) {
    if (!cfg::OpenConfigSheet()) {
        return;  // 4029 has been shown
    }
    RunReadConfigurationSheet(parent, remote);
}

void RunReadConfigurationSheet(QWidget* parent, remote::RemoteControl* remote,
                               remote::CommandRunner runner) {
    // The sheet lives on the stack and is destroyed when `exec` returns, together with every page
    // built in it.
    MySystemDialog sheet(remote, parent);
    // No page exists yet at this point, so the toolbox page receives `runner_` from `Built` when
    // it is made.
    sheet.SetRunner(std::move(runner));
    sheet.exec();
}

// `showSummary_` starts as `ShowSummaryBox`; `SetSummaryShower` can replace it.
MySystemDialog::MySystemDialog(remote::RemoteControl* remote, QWidget* parent)
    : QDialog(parent), showSummary_(&ShowSummaryBox) {
    setWindowTitle(Text(msg::sheet::kTitle));
    setStyleSheet(SheetStyleSheet());
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pages"));
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setUsesScrollButtons(true);
    // Each page is built when it is first shown: building all of them at
    // once held the window thread for a third of a second. The tabs carry
    // their titles from the start.
    for (const cfg::ConfigPage page : cfg::PagesFor(g_lpAppKernelObject->b_DeviceType.load())) {
        // `kinds_`, `pages_` and the tabs stay parallel: index i is the same page in all three. A
        // null entry in `pages_` means tab i still shows its placeholder.
        kinds_.push_back(page);
        pages_.push_back(nullptr);
        tabs_->addTab(new QWidget(tabs_), PageTitleText(page));
    }
    remote_ = remote;
    // Connected only after every tab exists, so adding the tabs builds no page. The first page is
    // built in `showEvent`.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });

    // Wide enough for every tab title of the language in use: a tab behind
    // scroll arrows is a page the user does not find.
    const int width = std::max(kWidth, tabs_->tabBar()->sizeHint().width() + 2 * kMargin + 2);
    // Width example: a tab bar hint of 700 gives max(620, 700 + 20 + 2) = 722. Any hint up to 598
    // leaves the width at 620.
    setFixedSize(width, kHeight);
    const int buttonHeight = ui::kSheetButtonSize.height;
    // The tabs fill the margins' inside, with one margin between them and the button row: 486 - 30
    // - button height.
    tabs_->setGeometry(kMargin, kMargin, width - 2 * kMargin, kHeight - 3 * kMargin - buttonHeight);

    // EXIT, APPLY, REBOOT along the bottom, on the right.
    const int buttonWidth = ui::kSheetButtonSize.width;
    // Start x is chosen so that three buttons and two gaps end exactly at the right margin: width
    // - 10 - 3 * button width - 16.
    int x = width - kMargin - 3 * buttonWidth - 2 * kButtonGap;
    for (const auto& [id, caption] :
         {std::pair{kIdExit, msg::kCaptionExit}, std::pair{kIdApply, msg::kCaptionApply},
          std::pair{kIdReboot, msg::kCaptionReboot}}) {
        AddSheetButton(id, caption, x);
        x += buttonWidth + kButtonGap;
    }
}

MySystemDialog::~MySystemDialog() = default;

// Stores the runner for `OnApply` and `OnReboot` and passes it to a toolbox page that is already
// built. A page built later gets it in `Built`.
void MySystemDialog::SetRunner(remote::CommandRunner runner) {
    runner_ = std::move(runner);
    for (ConfigPageWidget* page : pages_) {
        if (auto* toolBox = dynamic_cast<ToolBoxPropertyPage*>(page); toolBox != nullptr) {
            toolBox->SetRunner(runner_);
        }
    }
}

// The button's object name is its id. Skin images are loaded from the `kSheetButtons` entry whose
// id matches; when no entry matches, no images are loaded.
void MySystemDialog::AddSheetButton(int id, std::uint32_t caption, int x) {
    auto* button = new ui::CVtxButton(this);
    button->setObjectName(QString::number(id));
    button->setGeometry(x, kHeight - kMargin - ui::kSheetButtonSize.height,
                        ui::kSheetButtonSize.width, ui::kSheetButtonSize.height);
    for (const auto& skin : ui::kSheetButtons) {
        if (skin.id == id) {
            button->LoadButtonBitmap(ui::SkinFile(skin.normal), ui::SkinFile(skin.over),
                                     ui::SkinFile(skin.held), ui::CVtxButton::kStylePushHover);
        }
    }
    // The images carry the caption; the text names the button for tools that read it.
    button->setText(Text(caption));
    button->setAccessibleName(Text(caption));
    // EXIT rejects the sheet and APPLY runs `OnApply`. The default branch wires `kIdReboot`, and
    // any other id, to `OnReboot`.
    switch (id) {
        case kIdExit:
            connect(button, &QAbstractButton::clicked, this, &QDialog::reject);
            break;
        case kIdApply:
            connect(button, &QAbstractButton::clicked, this, [this] { OnApply(); });
            break;
        default:
            connect(button, &QAbstractButton::clicked, this, [this] { OnReboot(); });
            break;
    }
}

// Finds the tab of `page` by a linear search of `kinds_` and builds its widget if needed, which is
// why `const` is cast away. Returns null when this device type has no such page.
ConfigPageWidget* MySystemDialog::Page(cfg::ConfigPage page) const {
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i] == page) {
            return const_cast<MySystemDialog*>(this)->Built(i);
        }
    }
    return nullptr;
}

// Returns the cached page for a tab, or makes it, styles it and moves it into the tab in place of
// the placeholder.
ConfigPageWidget* MySystemDialog::Built(std::size_t index) {
    if (pages_[index] != nullptr) {
        return pages_[index];
    }
    ConfigPageWidget* widget = MakePage(kinds_[index], remote_, tabs_);
    pages_[index] = widget;
    // Only the toolbox page gets the upgrade-done hook and the runner. `runner_` may still be
    // empty here and is passed on again by `SetRunner`.
    if (auto* toolBox = dynamic_cast<ToolBoxPropertyPage*>(widget)) {
        // The upload done, the sheet closes as if EXIT had been pressed.
        toolBox->SetUpgradeDone([this] { reject(); });
        toolBox->SetRunner(runner_);
    }
    // `CardControlStyle::ApplyBelow` is applied to the new page widget once, when it is built.
    CardControlStyle::ApplyBelow(widget);
    // The page takes its placeholder's tab; the current tab stays.
    const int tab = static_cast<int>(index);
    const int current = tabs_->currentIndex();
    QWidget* placeholder = tabs_->widget(tab);
    // `removeTab` and `insertTab` can move the current index and emit `currentChanged`; while
    // `returning_` is true, `OnTabChanged` ignores those signals. `std::exchange` keeps the
    // caller's value, so a `Built` call made inside `OnTabChanged` leaves that flag as it found
    // it.
    const bool returning = std::exchange(returning_, true);
    tabs_->removeTab(tab);
    tabs_->insertTab(tab, widget, PageTitleText(kinds_[index]));
    // Puts back the tab the user was on, which the remove and insert may have moved.
    tabs_->setCurrentIndex(current);
    returning_ = returning;
    // `removeTab` does not delete the widget, so the placeholder is deleted here, once it is out
    // of the tab widget.
    delete placeholder;
    return widget;
}

// Brings `current_` in line with the tab shown first, then builds and opens that page. With no
// tabs the index is -1 and nothing is built.
void MySystemDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    current_ = tabs_->currentIndex();
    if (current_ >= 0) {
        Built(static_cast<std::size_t>(current_))->Open();
    }
}

// Ignores changes made while going back or while building a page, and index -1, which means no tab
// is left.
void MySystemDialog::OnTabChanged(int index) {
    if (returning_ || index < 0) {
        return;
    }
    // A page with an empty required field keeps the user (4090, 4042).
    if (current_ >= 0 && current_ != index) {
        // The page being left decides: a non-zero message keeps the user on it. The switch back
        // runs with `returning_` set so that it is not handled again, and the message is shown
        // only afterwards.
        if (const std::uint32_t message =
                Built(static_cast<std::size_t>(current_))->LeaveMessage()) {
            returning_ = true;
            tabs_->setCurrentIndex(current_);
            returning_ = false;
            ShowMessage(message);
            return;
        }
    }
    // `Open` runs every time a tab becomes current, not only when its page is first built.
    current_ = index;
    Built(static_cast<std::size_t>(index))->Open();
}

// A refused current page stops APPLY before anything is collected. Only pages that were built and
// opened add their edits and their opened marks; unopened pages send nothing.
void MySystemDialog::OnApply() {
    if (current_ >= 0) {
        if (const std::uint32_t message =
                Built(static_cast<std::size_t>(current_))->LeaveMessage()) {
            ShowMessage(message);
            return;
        }
    }
    cfg::ConfigEdits edits;
    for (const ConfigPageWidget* page : pages_) {
        if (page != nullptr && page->opened()) {
            page->Save(edits);
            page->SaveOpened(edits.opened);
        }
    }
    // Failures (4012, 4058) have shown their message; the summary says what
    // reached the recorder all the same.
    auto summary = std::make_shared<std::optional<cfg::ApplySummary>>();
    // The shared optional stays empty when the work never runs, and the completion reads it in
    // that state. `busy_` and the disabled sheet block input until the completion arrives.
    busy_ = true;
    setEnabled(false);
    // The completion may arrive after the sheet is gone; the guarded pointer then turns null and
    // the result is dropped.
    QPointer<MySystemDialog> self(this);
    // The work captures the edits by move and fills the summary. The completion ignores its bool
    // and hands the summary to `ApplyDone`.
    remote::RunCommand(
        runner_,
        [edits = std::move(edits), summary] {
            *summary = cfg::ApplyEdits(edits);
            return true;
        },
        [self, summary](bool) {
            if (self) {
                self->ApplyDone(*summary);
            }
        });
}

// Re-enables the sheet in every case; an empty summary leaves it open. `trouble` is set when the
// result is not `Applied` or `notApplied` has entries. Only the result decides how the sheet
// closes: `Applied` with one entry left out shows a warning box and still accepts.
void MySystemDialog::ApplyDone(const std::optional<cfg::ApplySummary>& summary) {
    busy_ = false;
    setEnabled(true);
    if (!summary) {
        return;  // the work never ran (the connection went)
    }
    lastApply_ = summary;
    const bool trouble =
        lastApply_->result != protocol::ApplyResult::Applied || !lastApply_->notApplied.empty();
    showSummary_(this, ApplySummaryText(*lastApply_), trouble);
    if (lastApply_->result == protocol::ApplyResult::Applied) {
        accept();
    } else {
        reject();
    }
}

// Disables the sheet while the reboot command runs. A `false` result re-enables it and leaves it
// open; `true` accepts it.
void MySystemDialog::OnReboot() {
    busy_ = true;
    setEnabled(false);
    QPointer<MySystemDialog> self(this);
    remote::RunCommand(
        runner_, [] { return cfg::RebootRecorder(); },
        [self](bool rebooted) {
            if (!self) {
                return;
            }
            self->busy_ = false;
            self->setEnabled(true);
            if (rebooted) {
                self->accept();
            }
        });
}

}  // namespace travik::dialogs::config
