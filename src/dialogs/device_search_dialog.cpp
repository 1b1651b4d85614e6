/*
 * Runs the recorder search dialog. The constructor lays out the answer list, a card of six
 * network-setting edits and the button band, then starts a search. Each search runs
 * protocol::RunSearch on a worker thread. Every answer, and the search's end, is posted back to
 * the window thread as a queued call tagged with a generation number, so answers from a replaced
 * search are dropped. Selecting a row copies that recorder's settings into the edits. Apply and
 * Reset send the edited values or a reset, and Select stores the recorder as Chosen() and accepts.
 */
#include "dialogs/device_search_dialog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QTreeWidget>

#include "core/app_kernel_object.h"
#include "core/messages.h"
#include "dialogs/confirm_authority_dialog.h"
#include "dialogs/dialog_widgets.h"
#include "protocol/discovery_exchange.h"
#include "resources/string_ids.h"

namespace travik::dialogs {
namespace {

using protocol::FoundDevice;

constexpr QSize kSize{560, 378};
constexpr std::size_t kSearchStack = 0;  // the platform's smallest worker stack
constexpr int kIndexRole = Qt::UserRole;

struct ListColumn {
    std::uint32_t header;
    int width;
};
// The widths add up to 500 pixels in a list 520 wide, and the last column stretches to fill what
// is left.
constexpr std::array<ListColumn, 5> kListColumns = {{
    {msg::kSearchColumnIp, 120},
    {msg::kSearchColumnMac, 130},
    {msg::kSearchColumnPort, 60},
    {msg::kSearchColumnDevice, 100},
    {msg::kSearchColumnPreUsed, 90},
}};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CDeviceSearchDialog::CDeviceSearchDialog(QWidget* parent) : SkinnedDialog(parent, kSize) {
    // The text is split on any run of whitespace: the first word labels a running search and the
    // second a stopped one. A missing word reads as an empty string.
    const QStringList words =
        LoadText(msg::kSearchWords).split(QRegularExpression(QStringLiteral("\\s+")));
    searchWord_ = words.value(0);
    stoppedWord_ = words.value(1);

    AddCard(QRect(12, 38, kSize.width() - 24, 190));
    list_ = new QTreeWidget(this);
    list_->setObjectName(kList);
    list_->setGeometry(20, 46, kSize.width() - 40, 174);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setColumnCount(static_cast<int>(kListColumns.size()));
    QStringList headers;
    for (const ListColumn& c : kListColumns) {
        headers << LoadText(c.header);
    }
    list_->setHeaderLabels(headers);
    for (std::size_t i = 0; i < kListColumns.size(); ++i) {
        list_->setColumnWidth(static_cast<int>(i), kListColumns[i].width);
    }
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionsMovable(false);
    StyleCardList(*list_);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowSelected(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnSelect(); });

    // The selected recorder's settings, two columns of three.
    AddCard(QRect(12, 236, kSize.width() - 24, 97));
    // Holds a reference to the member pointer, so the loop below fills address_, mac_ and the
    // other edits in place.
    struct Detail {
        QLineEdit*& edit;
        const char* name;
        std::uint32_t label;
        int column, row;
    };
    const Detail details[] = {
        {address_, kAddress, msg::kBookIpAddress, 0, 0},
        {mac_, kMac, msg::kLabelMacAddress, 0, 1},
        {port_, kPort, msg::kLabelWebPort, 0, 2},
        {mask_, kMask, msg::kLabelSubnetMask, 1, 0},
        {gateway_, kGateway, msg::kLabelGateway, 1, 1},
        {dns_, kDns, msg::kLabelDnsServer, 1, 2},
    };
    for (const Detail& d : details) {
        // Column 0 starts at x 22 and column 1 at 282. Rows are 28 pixels apart, so row 2 sits at
        // y 244 + 56 = 300.
        const int x = d.column == 0 ? 22 : 282;
        const int y = 244 + d.row * 28;
        MakeCardLabel(this, LoadText(d.label), QRect(x, y, 102, 25));
        d.edit = MakeEdit(this, QRect(x + 104, y, 148, 25));
        d.edit->setObjectName(d.name);
    }
    // Allows up to ten digits, and also an empty field.
    port_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), port_));

    const int bandY = kSize.height() - 36;
    auto* again = MakeButton(this, LoadText(msg::kCaptionSearchAgain), QRect(12, bandY, 108, 25),
                             ButtonFace::Dark);
    apply_ =
        MakeButton(this, LoadText(msg::kCaptionApply), QRect(126, bandY, 78, 25), ButtonFace::Dark);
    reset_ = MakeButton(this, LoadText(msg::kCaptionResetDefault), QRect(210, bandY, 116, 25),
                        ButtonFace::Dark);
    auto* select = MakeButton(this, LoadText(msg::kCaptionSelect), QRect(394, bandY, 74, 25),
                              ButtonFace::Primary);
    auto* cancel = MakeButton(this, LoadText(msg::kCaptionCancel), QRect(474, bandY, 74, 25),
                              ButtonFace::Dark);
    again->setObjectName(kSearchAgain);
    apply_->setObjectName(kApply);
    reset_->setObjectName(kReset);
    select->setObjectName(kSelect);
    cancel->setObjectName(kCancel);
    connect(again, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(apply_, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    titleTimer_ = new QTimer(this);
    titleTimer_->setInterval(kTitleTickMilliseconds);
    connect(titleTimer_, &QTimer::timeout, this, [this] { OnTitleTick(); });

    // Must stay last: StartSearch clears and disables the edits, disables apply_ and reset_ and
    // starts titleTimer_, all of which are created above.
    StartSearch();
}

CDeviceSearchDialog::~CDeviceSearchDialog() {
    StopSearch();
}

// Every way of closing (Select, Cancel, Escape) stops the worker before the base class ends the
// dialog.
void CDeviceSearchDialog::done(int result) {
    StopSearch();
    SkinnedDialog::done(result);
}

void CDeviceSearchDialog::StartSearch() {
    // The previous worker is stopped before the list and found_ are reset.
    StopSearch();
    list_->clear();
    found_.clear();
    ClearDetails();
    EnableDetails(false);
    // The answer port is the search's until it ends.
    apply_->setEnabled(false);
    reset_->setEnabled(false);
    dots_ = 0;
    // Shows the first dot at once instead of waiting a full tick.
    OnTitleTick();
    titleTimer_->start();
    searching_ = true;

    // Incrementing here gives every answer still queued from an earlier search an older number,
    // which OnFound and OnSearchEnded then ignore.
    const int generation = ++generation_;
    // Each answer and the end reach the window as queued calls; they are
    // dropped with the dialog, and the worker never outlives it.
    auto body = [this, generation]() -> std::uint32_t {
        // Called on the worker thread for each answer. The device is captured by value, so the
        // queued call owns its own copy.
        protocol::RunSearch([this, generation](const FoundDevice& device) {
            QMetaObject::invokeMethod(
                this, [this, generation, device] { OnFound(generation, device); },
                Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this, [this, generation] { OnSearchEnded(generation); }, Qt::QueuedConnection);
        return 0;
    };
    // If the worker cannot be created, the search is ended at once: the title stops its dots, and
    // Apply and Reset become usable again.
    if (!platform::CreateThreadInto(worker_, std::move(body), kSearchStack, "DeviceSearch")) {
        OnSearchEnded(generation);
    }
}

void CDeviceSearchDialog::StopSearch() {
    platform::StopThread(worker_, kSearchStopMilliseconds);
}

void CDeviceSearchDialog::OnFound(int generation, const FoundDevice& device) {
    // Drops answers from a search that StartSearch has since replaced.
    if (generation != generation_) {
        return;
    }
    found_.push_back(device);
    const AppKernelObject& k = *g_lpAppKernelObject;
    // Checked against k.w_LastConnectionMac1 and k.w_LastConnectionMac2 to fill the pre-used
    // column.
    const bool previous =
        protocol::IsPreviousDevice(device, k.w_LastConnectionMac1, k.w_LastConnectionMac2);
    auto* item = new QTreeWidgetItem(
        QStringList{Q(device.address), Q(device.mac), QString::number(device.port),
                    Q(std::string(protocol::DeviceTypeName(device.typeCode))),
                    previous ? LoadText(msg::kSearchPrevious) : QString()});
    // Rows are inserted at the top, so row order is the reverse of found_, and the stored index
    // links a row back to its entry. The third answer, for example, gets index 2 and is row 0
    // until a fourth arrives.
    item->setData(0, kIndexRole, static_cast<int>(found_.size() - 1));
    list_->insertTopLevelItem(0, item);  // the newest answer first
}

void CDeviceSearchDialog::OnSearchEnded(int generation) {
    if (generation != generation_) {
        return;
    }
    // Reached only for the current search: the title switches to the stopped word, and settings
    // can be sent again.
    searching_ = false;
    titleTimer_->stop();
    SetTitle(stoppedWord_);
    apply_->setEnabled(true);
    reset_->setEnabled(true);
}

void CDeviceSearchDialog::OnTitleTick() {
    // Cycles 1, 2, 3, 4, 1: from 4, 4 % 4 + 1 gives 1, and from the initial 0 it also gives 1.
    dots_ = dots_ % 4 + 1;
    SetTitle(searchWord_ + QStringLiteral(" ") + QString(dots_, QLatin1Char('.')));
}

std::optional<FoundDevice> CDeviceSearchDialog::SelectedDevice() const {
    const QTreeWidgetItem* item = list_->currentItem();
    // currentItem() can be a row that is not selected, so both checks are needed.
    if (item == nullptr || !item->isSelected()) {
        return std::nullopt;
    }
    const int index = item->data(0, kIndexRole).toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= found_.size()) {
        return std::nullopt;
    }
    // Returns a copy, so the result stays valid when found_ later grows.
    return found_[static_cast<std::size_t>(index)];
}

void CDeviceSearchDialog::OnRowSelected() {
    // With nothing selected, the edits keep the last recorder's values.
    if (list_->selectedItems().isEmpty()) {
        return;
    }
    const auto device = SelectedDevice();
    // A selected row that maps to no entry of found_ is reported as a failed lookup and leaves the
    // edits unchanged.
    if (!device) {
        ShowMessage(msg::kGetIndexItemFailed);
        return;
    }
    address_->setText(Q(device->address));
    mac_->setText(Q(device->mac));
    port_->setText(QString::number(device->port));
    mask_->setText(Q(device->mask));
    gateway_->setText(Q(device->gateway));
    dns_->setText(Q(device->dns));
    EnableDetails(true);
}

void CDeviceSearchDialog::OnApply() {
    // The edits' current text is sent, not the values found, so changes typed by hand go out as
    // entered.
    protocol::NetworkEdit edit;
    edit.address = address_->text().toStdString();
    edit.mac = mac_->text().toStdString();
    edit.mask = mask_->text().toStdString();
    edit.gateway = gateway_->text().toStdString();
    edit.dns = dns_->text().toStdString();
    edit.port = port_->text().toUInt();  // digits only; too large reads as 0
    // The selected recorder may be empty here. The authority prompt is handed over as a callable
    // with this dialog as its parent, instead of being asked up front.
    protocol::SetUpDevice(
        SelectedDevice(), [this] { return AskAuthority(this); }, edit);
}

void CDeviceSearchDialog::OnReset() {
    // Uses the port as typed, read with the same toUInt() rules as OnApply.
    protocol::ResetDevice(
        SelectedDevice(), [this] { return AskAuthority(this); }, port_->text().toUInt());
}

void CDeviceSearchDialog::OnSelect() {
    const auto device = SelectedDevice();
    if (!device) {
        ShowMessage(msg::kSelectListItem);
        return;
    }
    // Stored before accept(), so Chosen() holds it once exec() returns.
    chosen_ = device;
    accept();
}

void CDeviceSearchDialog::EnableDetails(bool enable) {
    // Needs all six edits to exist, so it may only run after the constructor has made them.
    for (QLineEdit* edit : {address_, mac_, port_, mask_, gateway_, dns_}) {
        edit->setEnabled(enable);
    }
}

void CDeviceSearchDialog::ClearDetails() {
    for (QLineEdit* edit : {address_, mac_, port_, mask_, gateway_, dns_}) {
        edit->clear();
    }
}

std::optional<FoundDevice> RunDeviceSearch(QWidget* parent) {
    // A stack object: it is destroyed on return, and its destructor runs StopSearch again.
    CDeviceSearchDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Chosen();
}

}  // namespace travik::dialogs
