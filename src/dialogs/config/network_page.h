// "Network": the recorder's address, gateway, net mask, DNS server and web
// port. Changing any of them restarts the recorder on APPLY.
#pragma once

#include <array>
#include <memory>

#include "dialogs/config/config_page.h"
#include "dialogs/config/port_edit.h"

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
    CIpAddressEdit* ip_ = nullptr;
    CIpAddressEdit* gateway_ = nullptr;
    CIpAddressEdit* mask_ = nullptr;
    CIpAddressEdit* dns_ = nullptr;
    std::unique_ptr<PortEdit> port_;
};

}  // namespace travik::dialogs::config
