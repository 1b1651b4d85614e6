// "Network": the recorder's address, gateway, net mask, DNS server and web
// port. Changing any of them restarts the recorder on APPLY.
#pragma once

#include <array>

#include "dialogs/config/config_page.h"

class QLineEdit;
class QRadioButton;

namespace travik::dialogs::config {

class CIpAddressEdit;

class NetworkConfigPage : public ConfigPageWidget {
  public:
    explicit NetworkConfigPage(QWidget* parent = nullptr);

    void Save(travik::config::ConfigEdits& edits) const override;
    std::uint32_t LeaveMessage() const override;

  protected:
    void Load() override;

  private:
    void OnPortChanged();

    CIpAddressEdit* ip_ = nullptr;
    CIpAddressEdit* gateway_ = nullptr;
    CIpAddressEdit* mask_ = nullptr;
    CIpAddressEdit* dns_ = nullptr;
    QLineEdit* port_ = nullptr;
    bool checkingPort_ = false;
};

}  // namespace travik::dialogs::config
