#include "dialogs/config/system_dialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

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

constexpr int kWidth = 620;
constexpr int kHeight = 486;
constexpr int kMargin = 10;
constexpr int kButtonGap = 8;

void ShowSummaryBox(QWidget* sheet, const QString& text, bool trouble) {
    QMessageBox box(trouble ? QMessageBox::Warning : QMessageBox::Information,
                    QCoreApplication::applicationName(), text, QMessageBox::Ok, sheet);
    box.exec();
}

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

void RunConfigurationSheet(QWidget* parent, remote::RemoteControl* remote) {
    if (!cfg::OpenConfigSheet()) {
        return;  // 4029 has been shown
    }
    RunReadConfigurationSheet(parent, remote);
}

void RunReadConfigurationSheet(QWidget* parent, remote::RemoteControl* remote) {
    MySystemDialog sheet(remote, parent);
    sheet.exec();
}

MySystemDialog::MySystemDialog(remote::RemoteControl* remote, QWidget* parent)
    : QDialog(parent), showSummary_(&ShowSummaryBox) {
    setWindowTitle(Text(msg::sheet::kTitle));
    setStyleSheet(SheetStyleSheet());
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pages"));
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setExpanding(false);
    tabs_->tabBar()->setUsesScrollButtons(true);
    for (const cfg::ConfigPage page : cfg::PagesFor(g_lpAppKernelObject->b_DeviceType.load())) {
        ConfigPageWidget* widget = MakePage(page, remote, tabs_);
        pages_.push_back(widget);
        tabs_->addTab(widget, PageTitleText(page));
        if (auto* toolBox = dynamic_cast<ToolBoxPropertyPage*>(widget)) {
            // The upload done, the sheet closes as if EXIT had been pressed.
            toolBox->SetUpgradeDone([this] { reject(); });
        }
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    CardControlStyle::ApplyBelow(this);

    // Wide enough for every tab title of the language in use: a tab behind
    // scroll arrows is a page the user does not find.
    const int width = std::max(kWidth, tabs_->tabBar()->sizeHint().width() + 2 * kMargin + 2);
    setFixedSize(width, kHeight);
    const int buttonHeight = ui::kSheetButtonSize.height;
    tabs_->setGeometry(kMargin, kMargin, width - 2 * kMargin, kHeight - 3 * kMargin - buttonHeight);

    // EXIT, APPLY, REBOOT along the bottom, on the right.
    const int buttonWidth = ui::kSheetButtonSize.width;
    int x = width - kMargin - 3 * buttonWidth - 2 * kButtonGap;
    for (const auto& [id, caption] :
         {std::pair{kIdExit, msg::kCaptionExit}, std::pair{kIdApply, msg::kCaptionApply},
          std::pair{kIdReboot, msg::kCaptionReboot}}) {
        AddSheetButton(id, caption, x);
        x += buttonWidth + kButtonGap;
    }
}

MySystemDialog::~MySystemDialog() = default;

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

ConfigPageWidget* MySystemDialog::Page(cfg::ConfigPage page) const {
    for (ConfigPageWidget* widget : pages_) {
        if (widget->page() == page) {
            return widget;
        }
    }
    return nullptr;
}

void MySystemDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    current_ = tabs_->currentIndex();
    if (current_ >= 0) {
        pages_[static_cast<std::size_t>(current_)]->Open();
    }
}

void MySystemDialog::OnTabChanged(int index) {
    if (returning_ || index < 0) {
        return;
    }
    // A page with an empty required field keeps the user (4090, 4042).
    if (current_ >= 0 && current_ != index) {
        if (const std::uint32_t message =
                pages_[static_cast<std::size_t>(current_)]->LeaveMessage()) {
            returning_ = true;
            tabs_->setCurrentIndex(current_);
            returning_ = false;
            ShowMessage(message);
            return;
        }
    }
    current_ = index;
    pages_[static_cast<std::size_t>(index)]->Open();
}

void MySystemDialog::OnApply() {
    if (current_ >= 0) {
        if (const std::uint32_t message =
                pages_[static_cast<std::size_t>(current_)]->LeaveMessage()) {
            ShowMessage(message);
            return;
        }
    }
    cfg::ConfigEdits edits;
    for (const ConfigPageWidget* page : pages_) {
        if (page->opened()) {
            page->Save(edits);
            page->SaveOpened(edits.opened);
        }
    }
    // Failures (4012, 4058) have shown their message; the summary says what
    // reached the recorder all the same.
    lastApply_ = cfg::ApplyEdits(edits);
    const bool trouble =
        lastApply_->result != protocol::ApplyResult::Applied || !lastApply_->notApplied.empty();
    showSummary_(this, ApplySummaryText(*lastApply_), trouble);
    if (lastApply_->result == protocol::ApplyResult::Applied) {
        accept();
    } else {
        reject();
    }
}

void MySystemDialog::OnReboot() {
    if (cfg::RebootRecorder()) {
        accept();
    }
}

}  // namespace travik::dialogs::config
