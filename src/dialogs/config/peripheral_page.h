// "Peripheral": per channel the serial line's baud rate, the device ID and
// the device model (a panel style of the viewer window).
#pragma once

#include <array>

#include "dialogs/config/config_page.h"

class QComboBox;
class QSpinBox;

namespace travik::dialogs::config {

class CPeripheralPage : public ConfigPageWidget {
  public:
    explicit CPeripheralPage(QWidget* parent = nullptr);

    void Save(travik::config::ConfigEdits& edits) const override;

  protected:
    void Load() override;

  private:
    std::array<QComboBox*, 2> baud_{};
    std::array<QSpinBox*, 2> id_{};
    std::array<QComboBox*, 2> model_{};
};

}  // namespace travik::dialogs::config
