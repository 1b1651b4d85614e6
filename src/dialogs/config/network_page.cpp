#include "dialogs/config/network_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "config/config_sheet.h"
#include "core/messages.h"
#include "dialogs/config/ip_address_edit.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

NetworkConfigPage::NetworkConfigPage(QWidget* parent)
    : ConfigPageWidget(cfg::ConfigPage::Network, parent) {
    QGridLayout* grid = MakeGrid(this);
    auto* staticIp = new QRadioButton(Text(msg::sheet::kStaticIp), this);
    staticIp->setObjectName(QStringLiteral("staticIp"));
    staticIp->setChecked(true);
    // The recorder takes no DHCP setting from here: the choice is kept out of sight.
    auto* dhcp = new QRadioButton(QStringLiteral("DHCP"), this);
    dhcp->setObjectName(QStringLiteral("dhcp"));
    dhcp->setEnabled(false);
    dhcp->setVisible(false);
    grid->addWidget(staticIp, 0, 0, 1, 2);

    auto addressRow = [&](int row, const QString& label, const char* name) {
        AddLabel(grid, label, row);
        auto* edit = new CIpAddressEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        grid->addWidget(edit, row, 1);
        return edit;
    };
    ip_ = addressRow(1, Text(msg::sheet::kServerIp), "ip");
    gateway_ = addressRow(2, Text(msg::sheet::kGateway), "gateway");
    mask_ = addressRow(3, Text(msg::sheet::kNetMask), "mask");
    dns_ = addressRow(4, QStringLiteral("DNS :"), "dns");

    AddLabel(grid, Text(msg::sheet::kWebPort), 5);
    port_ = std::make_unique<PortEdit>(this, "webPort", cfg::kNetworkPortFallback);
    grid->addWidget(port_->edit(), 5, 1);

    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);
}

void NetworkConfigPage::Load() {
    const cfg::NetworkEdit n = cfg::LoadNetworkPage();
    ip_->SetAddress(n.ip);
    gateway_->SetAddress(n.gateway);
    mask_->SetAddress(n.mask);
    dns_->SetAddress(n.dns);
    // The recorder's own value is shown as it is: the rule is for what the user types.
    port_->ShowLoaded(n.webPort);
}

std::uint32_t NetworkConfigPage::LeaveMessage() const {
    return port_->LeaveMessage();
}

void NetworkConfigPage::Save(cfg::ConfigEdits& edits) const {
    cfg::NetworkEdit n;
    n.ip = ip_->Address();
    n.gateway = gateway_->Address();
    n.mask = mask_->Address();
    n.dns = dns_->Address();
    // An empty port never gets here: the page is not left while it is empty.
    n.webPort = port_->Value();
    edits.network = n;
}

}  // namespace travik::dialogs::config
