// "Copy Program": copies the program with its data files, translations and
// skin into a chosen folder on the engine's copy worker, showing the
// progress as a bar and a percentage. Files that could not be copied are
// listed, and such a copy is never called done.
#pragma once

#include <QString>
#include <string>

#include "core/program_copy_job.h"
#include "dialogs/skinned_dialog.h"

class QLabel;
class QListWidget;
class QProgressBar;

namespace travik::ui {
class CVtxButton;
}

namespace travik::dialogs {

class CCopyProgramDialog : public SkinnedDialog {
  public:
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr const char* kProgressName = "progress";
    static constexpr const char* kPercentName = "percent";
    static constexpr const char* kStatusName = "status";
    static constexpr const char* kFailuresName = "failures";

    // Starts copying `sourceDirectory` into `destination` at once.
    CCopyProgramDialog(std::string sourceDirectory, std::string destination,
                       QWidget* parent = nullptr);
    ~CCopyProgramDialog() override;

    // Once the copy has ended: how.
    const std::optional<ProgramCopyResult>& Result() const { return result_; }

    // Closing the dialog while the copy runs stops it.
    void done(int result) override;

  private:
    void Arrange();
    void OnProgress(int percent);
    void OnFinished(const ProgramCopyResult& result);
    QString Folder() const;

    std::string destination_;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* percent_ = nullptr;
    QListWidget* failures_ = nullptr;
    ui::CVtxButton* ok_ = nullptr;
    ui::CVtxButton* cancel_ = nullptr;
    std::optional<ProgramCopyResult> result_;
    ProgramCopyJob job_;
};

}  // namespace travik::dialogs
