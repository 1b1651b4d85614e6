// MySystemDialog: the configuration sheet. Its pages (by device type, in tab
// order) edit a working copy of the recorder's configuration and a few of
// this program's settings; EXIT, APPLY and REBOOT run along the bottom.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "config/apply_edits.h"
#include "config/page_rules.h"
#include "remote/command_runner.h"

class QTabWidget;

namespace travik::remote {
class RemoteControl;
}

namespace travik::dialogs::config {

class ConfigPageWidget;

// Reads the recorder's configuration (4029 and no sheet when that fails) and
// runs the sheet modally. `remote` keeps the turbo step of the panel keys.
void RunConfigurationSheet(QWidget* parent, remote::RemoteControl* remote = nullptr);
// The same once the configuration has been read (the viewer reads it on its
// command worker, so that the window does not wait for the recorder).
// APPLY, REBOOT and the firmware upload's start go through `runner`.
void RunReadConfigurationSheet(QWidget* parent, remote::RemoteControl* remote = nullptr,
                               remote::CommandRunner runner = {});

class MySystemDialog : public QDialog {
  public:
    static constexpr int kIdExit = 8000;
    static constexpr int kIdApply = 8001;
    static constexpr int kIdReboot = 8002;

    // Shows what APPLY did; `trouble` when something was refused or left out.
    using SummaryShower = std::function<void(QWidget* sheet, const QString& text, bool trouble)>;

    // The configuration must have been read (config::OpenConfigSheet).
    explicit MySystemDialog(remote::RemoteControl* remote = nullptr, QWidget* parent = nullptr);
    ~MySystemDialog() override;

    QTabWidget* tabs() const { return tabs_; }
    ConfigPageWidget* Page(travik::config::ConfigPage page) const;
    // What the last APPLY did.
    const std::optional<travik::config::ApplySummary>& lastApply() const { return lastApply_; }
    void SetSummaryShower(SummaryShower shower) { showSummary_ = std::move(shower); }
    // APPLY's and REBOOT's commands, and the firmware upload's start, run
    // through `runner` (in place without one); the sheet takes no input
    // while one runs.
    void SetRunner(remote::CommandRunner runner);
    bool busy() const { return busy_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void AddSheetButton(int id, std::uint32_t caption, int x);
    void OnTabChanged(int index);
    void OnApply();
    void ApplyDone(const std::optional<travik::config::ApplySummary>& summary);
    void OnReboot();

    // The page of tab `index`, built when first asked for.
    ConfigPageWidget* Built(std::size_t index);

    QTabWidget* tabs_ = nullptr;
    remote::RemoteControl* remote_ = nullptr;
    std::vector<travik::config::ConfigPage> kinds_;  // by tab
    std::vector<ConfigPageWidget*> pages_;           // by tab; null until built
    int current_ = 0;
    bool returning_ = false;  // going back to a page that may not be left
    std::optional<travik::config::ApplySummary> lastApply_;
    SummaryShower showSummary_;
    remote::CommandRunner runner_;
    bool busy_ = false;
};

}  // namespace travik::dialogs::config
