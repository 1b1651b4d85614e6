// "Export…" of the player: the pictures of the open file between two handles
// on its timeline (or two times typed in), optionally the files that
// continue the recording, Matroska or MP4, and where to save it; the export
// then runs on a thread of its own with a progress bar and a cancel button.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "capture/record_index.h"
#include "model/export_job.h"
#include "model/playback.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace travik::player {

class RangeBar;

class ExportDialog : public QDialog {
    Q_OBJECT
  public:
    // `index` and `timeline` are the open file's; `onShow` the picture on show.
    ExportDialog(const QString& recordPath, const capture::RecordIndex& index,
                 const PlayTimeline& timeline, std::size_t onShow, QWidget* parent = nullptr);
    ~ExportDialog() override;

    // For tests and the window.
    RangeBar* rangeBar() const { return range_; }
    void SetOutput(const QString& path);
    QString output() const;
    void ChooseMp4(bool mp4);
    bool Mp4Available() const;
    void SetContinue(bool on);
    // Starts the export as the Export button does; false when it can't start.
    bool StartExport();
    bool Running() const { return running_; }
    QString statusText() const;
    QString summaryText() const;
    // The result of the last export that ended.
    const std::optional<exporting::ExportResult>& result() const { return result_; }

  public slots:
    void reject() override;

  private:
    void BuildControls(std::size_t onShow);
    void RangeChanged();
    void TimeEdited(bool first);
    void FormatChanged();
    void ChooseOutput();
    void TakeNews();
    void ShowRunning(bool running);
    exporting::ExportRequest Request() const;
    QString SuggestedOutput() const;
    // The last picture's time of the last file that continues the recording.
    capture::SystemTime EndOfRecording() const;

    QString recordPath_;
    const capture::RecordIndex& index_;
    std::vector<std::string> continuing_;
    std::unique_ptr<ExportJob> job_;
    bool running_ = false;
    bool outputEdited_ = false;  // the user chose a name: the range no longer renames it
    QString replaceConfirmed_;   // the path the user agreed to replace
    std::optional<exporting::ExportResult> result_;

    RangeBar* range_ = nullptr;
    QDateTimeEdit* fromEdit_ = nullptr;
    QDateTimeEdit* toEdit_ = nullptr;
    QLabel* fromPicture_ = nullptr;
    QLabel* toPicture_ = nullptr;
    QPushButton* fromHere_ = nullptr;
    QPushButton* toHere_ = nullptr;
    QCheckBox* continue_ = nullptr;
    QLabel* summary_ = nullptr;
    QRadioButton* mkv_ = nullptr;
    QRadioButton* mp4_ = nullptr;
    QLineEdit* outputEdit_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLabel* manifestNote_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace travik::player
