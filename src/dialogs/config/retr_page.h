// "R.E.T.R.": recording on the recorder's remote trigger (picture quality and
// size), the gateway address whose loss counts as an alarm, the daily time
// limit, and the recorder's alarm duration.
#pragma once

#include <array>

#include "config/apply_edits.h"
#include "dialogs/config/config_page.h"

class QComboBox;
class QRadioButton;
class QTimeEdit;

namespace travik::dialogs::config {

class CIpAddressEdit;

class CAlarmTriggerPage : public ConfigPageWidget {
  public:
    explicit CAlarmTriggerPage(QWidget* parent = nullptr);

    void Save(travik::config::ConfigEdits& edits) const override;

  protected:
    void Load() override;

  private:
    QRadioButton* recordOn_ = nullptr;
    QRadioButton* recordOff_ = nullptr;
    std::array<QRadioButton*, 3> quality_{};     // HIGH, MIDDLE, LOW
    std::array<QRadioButton*, 2> resolution_{};  // VGA, QVGA
    CIpAddressEdit* checkAddress_ = nullptr;
    QComboBox* day_ = nullptr;
    QTimeEdit* time_ = nullptr;
    QRadioButton* limitOn_ = nullptr;
    QRadioButton* limitOff_ = nullptr;
    QComboBox* duration_ = nullptr;
};

}  // namespace travik::dialogs::config
