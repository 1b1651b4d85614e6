// "File Path": the folders for records and snapshots and the alarm sound's
// folder, each changed with "Modify" through the folder browser. They are the
// program's own settings and take effect at once.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "config/config_sheet.h"
#include "dialogs/config/config_page.h"

class QLineEdit;

namespace travik::dialogs::config {

class RecordPage : public ConfigPageWidget {
  public:
    // Asks for a folder, starting at the given one; nothing when cancelled.
    using FolderChooser =
        std::function<std::optional<std::string>(QWidget* parent, const std::string& start)>;

    explicit RecordPage(QWidget* parent = nullptr);

    void Save(travik::config::ConfigEdits&) const override {}
    // Tests choose without the browser.
    void SetFolderChooser(FolderChooser chooser) { choose_ = std::move(chooser); }

  protected:
    void Load() override;

  private:
    void OnModify(travik::config::PathKind kind);

    std::array<QLineEdit*, 3> paths_{};  // record, snapshot, audio
    FolderChooser choose_;
};

}  // namespace travik::dialogs::config
