// "ToolBox": the recorder's firmware version and MAC address, the firmware
// upgrade (a file, "Find...", the upgrade button that cancels while the upload
// runs, and its progress), and the turbo step of the viewer's panel keys.
#pragma once

#include <functional>

#include "dialogs/config/config_page.h"
#include "remote/command_runner.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace travik::remote {
class RemoteControl;
}

namespace travik::dialogs::config {

class ToolBoxPropertyPage : public ConfigPageWidget {
  public:
    // `remote` keeps the turbo step; without one the list is not offered.
    explicit ToolBoxPropertyPage(remote::RemoteControl* remote, QWidget* parent = nullptr);
    ~ToolBoxPropertyPage() override;

    void Save(travik::config::ConfigEdits&) const override {}

    // Called once an upload has been accepted whole (the sheet then closes).
    void SetUpgradeDone(std::function<void()> done) { upgradeDone_ = std::move(done); }
    bool uploading() const { return uploading_; }
    // The upload's start (it reads the file) and its cancel (it sends to the
    // recorder) run through `runner` (in place without one).
    void SetRunner(remote::CommandRunner runner) { runner_ = std::move(runner); }

  protected:
    void Load() override;

  private:
    void OnFind();
    void OnUpgradeButton();
    void OnProgress(int percent);
    void OnFinished(bool ok);
    void ShowIdle();
    void Cancel();

    remote::RemoteControl* remote_;
    QLabel* version_ = nullptr;
    QLineEdit* path_ = nullptr;
    QPushButton* upgrade_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QComboBox* turbo_ = nullptr;
    QLabel* mac_ = nullptr;
    bool uploading_ = false;
    std::function<void()> upgradeDone_;
    remote::CommandRunner runner_;
};

}  // namespace travik::dialogs::config
