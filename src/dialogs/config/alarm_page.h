// "Alarm": what the recorder does on an alarm (trigger, mail and FTP, picture
// size, pictures after the alarm, duration) and what this program does (alarm
// recording, the alarm sound and its file).
#pragma once

#include <QStringList>
#include <array>
#include <string>

#include "config/apply_edits.h"
#include "dialogs/config/config_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace travik::dialogs::config {

class AlarmPropertyPage : public ConfigPageWidget {
  public:
    explicit AlarmPropertyPage(QWidget* parent = nullptr);

    void Save(travik::config::ConfigEdits& edits) const override;
    void SaveOpened(travik::config::PageValues& opened) const override;

  protected:
    void Load() override;
    void showEvent(QShowEvent* event) override;

  private:
    void ShowRecorderValues(const travik::config::AlarmEdit& alarm);
    void OnLoadSound();
    void OnRefresh();

    travik::config::AlarmEdit opened_;
    QRadioButton* triggerOn_ = nullptr;
    QRadioButton* triggerOff_ = nullptr;
    QCheckBox* email_ = nullptr;
    QCheckBox* ftp_ = nullptr;
    std::array<QRadioButton*, 3> size_{};
    QComboBox* postImages_ = nullptr;
    QComboBox* duration_ = nullptr;
    QRadioButton* recordOn_ = nullptr;
    QRadioButton* recordOff_ = nullptr;
    QCheckBox* sound_ = nullptr;
    QLineEdit* soundPath_ = nullptr;
    bool soundChosenHere_ = false;
    // The shared sound path the field's value stands against: when the page
    // filled the field, or when the user chose a file here.
    std::string soundBase_;
};

// The alarm duration list's texts ("5 sec", ..., "30 min"), shared with the R.E.T.R. page.
QStringList AlarmDurationTexts();
// The alarm duration list, its entries standing for their seconds.
void AddAlarmDurations(QComboBox* box);

}  // namespace travik::dialogs::config
