/*
 * Dialog for exporting a range of pictures from the open record file, optionally continued through
 * the files that follow it. The user also picks a format and an output path, and an ExportJob runs
 * the export while the dialog shows its progress. The RangeBar holds the chosen range: the time
 * fields and the "picture on show" buttons set it, and RangeChanged writes the fields, captions,
 * summary and suggested output back from it. The job reports through a callback that queues
 * TakeNews onto the dialog's thread. While it runs, ShowRunning disables the controls and Close
 * becomes Cancel.
 */
#include "export_dialog.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "capture/record_verify.h"
#include "export_timeline.h"
#include "model/export_choice.h"
#include "model/record_folder.h"
#include "picture_track.h"
#include "player_text.h"
#include "range_bar.h"

namespace travik::player {
namespace {

// The gap threshold given to FindTimeGaps, so that the range bar marks the same breaks as the
// player's timeline.
constexpr std::uint32_t kGapMs = 2000;  // as the player's timeline marks them
// A fraction of 0..1 maps onto 0..1000 bar steps, e.g. 0.4567 gives 456.
constexpr int kProgressSteps = 1000;

QDateTime ToDateTime(const capture::SystemTime& t) {
    // Taking milliseconds modulo 1000 keeps the QTime valid even for a field above 999.
    return QDateTime(QDate(t.year, t.month, t.day),
                     QTime(t.hour, t.minute, t.second, t.milliseconds % 1000));
}

std::int64_t LocalMs(const QDateTime& when) {
    capture::SystemTime t;
    t.year = static_cast<std::uint16_t>(when.date().year());
    t.month = static_cast<std::uint16_t>(when.date().month());
    t.day = static_cast<std::uint16_t>(when.date().day());
    t.hour = static_cast<std::uint16_t>(when.time().hour());
    t.minute = static_cast<std::uint16_t>(when.time().minute());
    t.second = static_cast<std::uint16_t>(when.time().second());
    t.milliseconds = static_cast<std::uint16_t>(when.time().msec());
    // A time that LocalMilliseconds cannot convert becomes 0.
    return exporting::LocalMilliseconds(t).value_or(0);
}

QString Stamp(const capture::SystemTime& t) {
    return QString::fromStdString(capture::FormatLocalTime(t));
}

QString Duration(std::int64_t ms) {
    ms = std::max<std::int64_t>(ms, 0);
    // Under a minute the duration shows seconds with one decimal, e.g. 12,345 ms gives 12.3.
    // Longer durations show h:m:s, so 3,723,000 ms gives "01:02:03". Hours do not wrap at 24.
    if (ms < 60'000) {
        return Text(msg::kPlayerSeconds).arg(static_cast<double>(ms) / 1000, 0, 'f', 1);
    }
    const std::int64_t s = ms / 1000;
    return QString("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar('0'))
        .arg(s / 60 % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

QString Megabytes(std::uint64_t bytes) {
    // Below 10 MB one decimal is shown, e.g. 2,500,000 gives "2.5"; above it, 123,456,789 gives
    // "123".
    return QString::number(static_cast<double>(bytes) / 1e6, 'f', bytes < 10'000'000 ? 1 : 0);
}

QDateTimeEdit* TimeEdit(QWidget* parent) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setDisplayFormat("yyyy-MM-dd  HH:mm:ss.zzz");
    edit->setTimeSpec(Qt::LocalTime);
    // Without keyboard tracking, dateTimeChanged fires when an edit is finished rather than on
    // each keystroke. The range therefore does not jump while a time is half typed.
    edit->setKeyboardTracking(false);
    edit->setMinimumWidth(210);
    // Typed, or changed with the arrow keys and the wheel: the spin arrows
    // would only crowd the field.
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName("caption");
    return label;
}

}  // namespace

ExportDialog::ExportDialog(const QString& recordPath, const capture::RecordIndex& index,
                           const PlayTimeline& timeline, std::size_t onShow, QWidget* parent)
    : QDialog(parent), recordPath_(recordPath), index_(index) {
    setWindowTitle(Text(msg::kExportTitle));
    setObjectName("exportDialog");
    // These are the files that continue this recording; the continue checkbox appears only when
    // there are any.
    continuing_ = ContinuingFiles(recordPath.toStdString(), index);
    // The callback may run on the job's thread. Queuing TakeNews with `this` as its context runs
    // it on the dialog's thread, and the call is dropped if the dialog is already gone.
    job_ = std::make_unique<ExportJob>([this] {
        QMetaObject::invokeMethod(
            this, [this] { TakeNews(); }, Qt::QueuedConnection);
    });
    BuildControls(onShow);
    // The range bar places pictures by their play times, so they match the player's timeline.
    std::vector<std::int64_t> playMs(timeline.size());
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        playMs[i] = timeline.At(i);
    }
    std::vector<std::size_t> gaps;
    for (const auto& gap : capture::FindTimeGaps(index, kGapMs)) {
        gaps.push_back(gap.afterFrame);
    }
    // The label for picture i gives its recorded time and its 1-based number; an index past the
    // frames gets an empty label.
    range_->SetFrames(std::move(playMs), std::move(gaps), [this](std::size_t i) {
        return i < index_.frames.size()
                   ? Text(msg::kPlayerPictureAt).arg(Stamp(index_.frames[i].record.time)).arg(i + 1)
                   : QString();
    });
    range_->SetMarker(onShow);
    if (!index.frames.empty()) {
        const QDateTime begin = ToDateTime(index.frames.front().record.time);
        const QDateTime end = ToDateTime(index.frames.back().record.time);
        // Both fields are limited to this file's first and last picture times. Continuing raises
        // the end limit later, in RangeChanged.
        for (QDateTimeEdit* edit : {fromEdit_, toEdit_}) {
            edit->setDateTimeRange(begin, end);
        }
    }
    // RangeChanged fills the fields, the summary and the suggested name. FormatChanged then fixes
    // the extension and the manifest note, and ShowRunning sets the idle enable states.
    RangeChanged();
    FormatChanged();
    ShowRunning(false);
}

ExportDialog::~ExportDialog() {
    job_.reset();  // stops the export and waits for its thread
}

void ExportDialog::BuildControls(std::size_t onShow) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(10);

    auto* intro = new QLabel(Text(msg::kExportHelp), this);
    intro->setWordWrap(true);
    intro->setObjectName("details");
    column->addWidget(intro);

    range_ = new RangeBar(this);
    connect(range_, &RangeBar::rangeChanged, this, &ExportDialog::RangeChanged);
    column->addWidget(range_);

    auto* times = new QGridLayout();
    times->setHorizontalSpacing(8);
    times->setVerticalSpacing(2);
    fromEdit_ = TimeEdit(this);
    toEdit_ = TimeEdit(this);
    fromHere_ = new QPushButton(Text(msg::kExportPictureOnShow), this);
    toHere_ = new QPushButton(Text(msg::kExportPictureOnShow), this);
    fromHere_->setToolTip(Text(msg::kExportFromHereTip));
    toHere_->setToolTip(Text(msg::kExportToHereTip));
    fromPicture_ = Caption({}, this);
    toPicture_ = Caption({}, this);
    times->addWidget(new QLabel(Text(msg::kExportFrom), this), 0, 0, Qt::AlignVCenter);
    times->addWidget(fromEdit_, 0, 1);
    times->addWidget(fromHere_, 0, 2);
    times->addWidget(fromPicture_, 1, 1, 1, 2);
    times->setColumnStretch(3, 1);
    times->addWidget(new QLabel(Text(msg::kExportTo), this), 0, 4, Qt::AlignVCenter);
    times->addWidget(toEdit_, 0, 5);
    times->addWidget(toHere_, 0, 6);
    times->addWidget(toPicture_, 1, 5, 1, 2);
    column->addLayout(times);
    connect(fromEdit_, &QDateTimeEdit::dateTimeChanged, this, [this] { TimeEdited(true); });
    connect(toEdit_, &QDateTimeEdit::dateTimeChanged, this, [this] { TimeEdited(false); });
    // onShow is captured when the dialog is built, so both buttons use the picture that was on
    // show when it opened.
    connect(fromHere_, &QPushButton::clicked, this,
            [this, onShow] { range_->SetRange(onShow, range_->last()); });
    connect(toHere_, &QPushButton::clicked, this,
            [this, onShow] { range_->SetRange(range_->first(), onShow); });

    continue_ = new QCheckBox(this);
    if (!continuing_.empty()) {
        // The caption gives the end time of the last continuing file, cut to 19 characters, or a
        // generic phrase when that file's end record is unreadable.
        const auto last = SummariseRecordFile(continuing_.back()).last;
        continue_->setText(
            continuing_.size() == 1
                ? Text(msg::kExportContinueOne)
                      .arg(last ? Stamp(*last).left(19) : Text(msg::kExportItsEnd))
                : Text(msg::kExportContinueMany)
                      .arg(continuing_.size())
                      .arg(last ? Stamp(*last).left(19) : Text(msg::kExportTheirEnd)));
    }
    continue_->setVisible(!continuing_.empty());
    // Continuing pins the range's end and disables the end field and its button. RangeChanged then
    // counts the other files in.
    connect(continue_, &QCheckBox::toggled, this, [this](bool on) {
        range_->SetLastLocked(on);
        toEdit_->setEnabled(!on);
        toHere_->setEnabled(!on);
        RangeChanged();
    });
    column->addWidget(continue_);

    summary_ = new QLabel(this);
    summary_->setObjectName("summary");
    column->addWidget(summary_);

    auto* formats = new QGridLayout();
    formats->setHorizontalSpacing(10);
    formats->setVerticalSpacing(4);
    mkv_ = new QRadioButton(Text(msg::kExportMkv), this);
    mp4_ = new QRadioButton(Text(msg::kExportMp4), this);
    mkv_->setChecked(true);
    formats->addWidget(new QLabel(Text(msg::kExportFormat), this), 0, 0);
    formats->addWidget(mkv_, 0, 1);
    formats->addWidget(Caption(Text(msg::kExportMkvCaption), this), 0, 2);
    formats->addWidget(mp4_, 1, 1);
    // With no H.264 encoder, MP4 is disabled and its caption says why.
    const bool h264 = !exporting::H264EncoderName().empty();
    formats->addWidget(
        Caption(h264 ? Text(msg::kExportMp4Caption) : Text(msg::kExportNoH264), this), 1, 2);
    mp4_->setEnabled(h264);
    formats->setColumnStretch(2, 1);
    column->addLayout(formats);
    connect(mkv_, &QRadioButton::toggled, this, &ExportDialog::FormatChanged);

    auto* saveRow = new QHBoxLayout();
    saveRow->setSpacing(8);
    saveRow->addWidget(new QLabel(Text(msg::kExportSaveAs), this));
    outputEdit_ = new QLineEdit(this);
    outputEdit_->setMinimumWidth(360);
    // textEdited fires only for the user's typing, not for setText. The flag therefore marks the
    // user's own path, and RangeChanged stops replacing it.
    connect(outputEdit_, &QLineEdit::textEdited, this, [this] {
        outputEdited_ = true;
        FormatChanged();
    });
    saveRow->addWidget(outputEdit_, 1);
    browse_ = new QPushButton(Text(msg::kExportBrowse), this);
    connect(browse_, &QPushButton::clicked, this, &ExportDialog::ChooseOutput);
    saveRow->addWidget(browse_);
    column->addLayout(saveRow);
    manifestNote_ = Caption({}, this);
    manifestNote_->setWordWrap(true);
    column->addWidget(manifestNote_);

    progress_ = new QProgressBar(this);
    progress_->setRange(0, kProgressSteps);
    progress_->setTextVisible(true);
    progress_->setFormat("%p%");
    column->addWidget(progress_);
    // The dialog keeps its layout while the progress comes and goes.
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 2);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(status_);

    auto* buttons = new QDialogButtonBox(this);
    exportButton_ = buttons->addButton(Text(msg::kExportButton), QDialogButtonBox::ActionRole);
    exportButton_->setDefault(true);
    closeButton_ = buttons->addButton(Text(msg::kExportClose), QDialogButtonBox::RejectRole);
    connect(exportButton_, &QPushButton::clicked, this, [this] { StartExport(); });
    connect(closeButton_, &QPushButton::clicked, this, &ExportDialog::reject);
    column->addWidget(buttons);
}

void ExportDialog::RangeChanged() {
    const std::size_t first = range_->first(), last = range_->last();
    if (index_.frames.empty()) {
        return;
    }
    // The blockers keep setDateTime from firing TimeEdited, which would set the range again and
    // loop.
    const QSignalBlocker a(fromEdit_), b(toEdit_);
    fromEdit_->setDateTime(ToDateTime(index_.frames[first].record.time));
    // The maximum is reset on each call, because a continued export may have raised it past this
    // file's end.
    toEdit_->setMaximumDateTime(ToDateTime(index_.frames.back().record.time));
    toEdit_->setDateTime(ToDateTime(index_.frames[last].record.time));
    fromPicture_->setText(Text(msg::kExportPictureOf).arg(first + 1).arg(index_.frames.size()));
    toPicture_->setText(Text(msg::kExportPictureOf).arg(last + 1).arg(index_.frames.size()));
    // Both ends are inclusive, e.g. pictures 5..9 count 5. The bytes are the sum of those frame
    // records' lengths.
    std::size_t pictures = last - first + 1;
    std::uint64_t bytes = 0;
    for (std::size_t i = first; i <= last; ++i) {
        bytes += index_.frames[i].record.length;
    }
    auto endTime = index_.frames[last].record.time;
    // Continuing files add their header's picture count and their whole file size. These are
    // counts from the file heads, without indexing the files.
    if (continue_->isChecked()) {
        for (const std::string& file : continuing_) {
            const RecordFileSummary s = SummariseRecordFile(file);
            pictures += s.headerPictures;
            bytes += s.bytes;
        }
        endTime = EndOfRecording();
        toEdit_->setMaximumDateTime(ToDateTime(endTime));
        toEdit_->setDateTime(ToDateTime(endTime));
        toPicture_->setText(Text(msg::kExportEndOfRecording));
    }
    const auto begin = exporting::LocalMilliseconds(index_.frames[first].record.time);
    const auto end = exporting::LocalMilliseconds(endTime);
    // The duration is shown as unknown when either end time cannot be converted.
    summary_->setText(Text(msg::kExportSummary)
                          .arg(pictures)
                          .arg(begin && end ? Duration(*end - *begin) : Text(msg::kExportUnknown))
                          .arg(Megabytes(bytes)));
    if (!outputEdited_) {
        outputEdit_->setText(SuggestedOutput());
    }
    FormatChanged();
}

void ExportDialog::TimeEdited(bool first) {
    if (first) {
        // The typed time chooses a picture through FirstPictureFrom or LastPictureTo. The call
        // below then rewrites the field with that picture's own time.
        range_->SetRange(FirstPictureFrom(index_, LocalMs(fromEdit_->dateTime())), range_->last());
    } else {
        range_->SetRange(range_->first(), LastPictureTo(index_, LocalMs(toEdit_->dateTime())));
    }
    RangeChanged();  // the fields snap to the pictures chosen
}

QString ExportDialog::SuggestedOutput() const {
    const bool onward = continue_->isChecked();
    // "Whole" means starting at the first picture and either continuing or ending at the last.
    // Only a part passes its start and end times for the suggested name.
    const bool whole =
        range_->first() == 0 && (onward || range_->last() + 1 == index_.frames.size());
    std::optional<std::pair<capture::SystemTime, capture::SystemTime>> part;
    if (!whole) {
        part.emplace(index_.frames[range_->first()].record.time,
                     onward ? EndOfRecording() : index_.frames[range_->last()].record.time);
    }
    return QString::fromStdString(
        SuggestedExportPath(recordPath_.toStdString(), part, mp4_->isChecked() ? ".mp4" : ".mkv"));
}

capture::SystemTime ExportDialog::EndOfRecording() const {
    // Walks the continuing files from the last one back and takes the first end record that reads.
    // If none reads, this file's last picture is used.
    for (auto file = continuing_.rbegin(); file != continuing_.rend(); ++file) {
        if (const auto last = SummariseRecordFile(*file).last) {
            return *last;
        }
    }
    return index_.frames.back().record.time;
}

void ExportDialog::FormatChanged() {
    QString path = outputEdit_->text();
    const QString wanted = mp4_->isChecked() ? ".mp4" : ".mkv";
    const QString other = mp4_->isChecked() ? ".mkv" : ".mp4";
    // Only the other format's extension is swapped, e.g. "a.MKV" with MP4 chosen becomes "a.mp4".
    // Any other ending is left for StartExport to extend.
    if (path.endsWith(other, Qt::CaseInsensitive)) {
        path = path.left(path.size() - other.size()) + wanted;
        outputEdit_->setText(path);
    }
    manifestNote_->setText(Text(msg::kExportManifestNote)
                               .arg(QFileInfo(path).fileName() + exporting::kManifestSuffix));
}

void ExportDialog::ChooseOutput() {
    const QString filter =
        mp4_->isChecked() ? Text(msg::kExportMp4Filter) : Text(msg::kExportMkvFilter);
    const QString chosen = QFileDialog::getSaveFileName(this, Text(msg::kExportChooseTitle),
                                                        outputEdit_->text(), filter);
    if (chosen.isEmpty()) {
        return;
    }
    SetOutput(chosen);
    replaceConfirmed_ = output();  // the file dialog asked about replacing it
}

void ExportDialog::SetOutput(const QString& path) {
    outputEdited_ = true;
    outputEdit_->setText(path);
    FormatChanged();
}

QString ExportDialog::output() const {
    return outputEdit_->text().trimmed();
}

void ExportDialog::ChooseMp4(bool mp4) {
    (mp4 ? mp4_ : mkv_)->setChecked(true);
}

bool ExportDialog::Mp4Available() const {
    return mp4_->isEnabled();
}

void ExportDialog::SetContinue(bool on) {
    // The option cannot be turned on when no file continues this one.
    continue_->setChecked(on && !continuing_.empty());
}

QString ExportDialog::statusText() const {
    return status_->text();
}

QString ExportDialog::summaryText() const {
    return summary_->text();
}

exporting::ExportRequest ExportDialog::Request() const {
    exporting::ExportRequest request;
    const bool onward = continue_->isChecked();
    // SIZE_MAX as the last picture takes this file to its end when continuing. The following files
    // are added whole.
    request.sources.push_back(
        {recordPath_.toStdString(), range_->first(), onward ? SIZE_MAX : range_->last()});
    if (onward) {
        for (const std::string& file : continuing_) {
            request.sources.push_back({file});
        }
    }
    request.output = output().toStdString();
    request.format =
        mp4_->isChecked() ? exporting::ExportFormat::kMp4H264 : exporting::ExportFormat::kMatroska;
    // Replacing is allowed only for the exact path that was confirmed. Editing the output after
    // confirming withdraws the permission.
    request.replace = !replaceConfirmed_.isEmpty() && replaceConfirmed_ == output();
    request.createdBy = "TravikPlayer";
    return request;
}

bool ExportDialog::StartExport() {
    if (running_) {
        return false;
    }
    QString path = output();
    const QString extension = mp4_->isChecked() ? ".mp4" : ".mkv";
    if (path.isEmpty()) {
        status_->setProperty("kind", "error");
        status_->setText(Text(msg::kExportChooseWhere));
        return false;
    }
    // A missing extension is appended, e.g. "clip" becomes "clip.mkv", and the field shows the
    // result.
    if (!path.endsWith(extension, Qt::CaseInsensitive)) {
        path += extension;
        outputEdit_->setText(path);
        FormatChanged();
    }
    const QString manifest = path + exporting::kManifestSuffix;
    // The user is asked when either the video or its manifest already exists, unless this very
    // path was confirmed earlier.
    if (replaceConfirmed_ != path && (QFileInfo::exists(path) || QFileInfo::exists(manifest))) {
        const auto answer =
            QMessageBox::question(this, Text(msg::kExportReplaceTitle),
                                  Text(msg::kExportReplaceText).arg(QFileInfo(path).fileName()));
        if (answer != QMessageBox::Yes) {
            return false;
        }
        replaceConfirmed_ = path;
    }
    // If the job refuses to start, the dialog stays idle and unchanged.
    if (!job_->Start(Request())) {
        return false;
    }
    result_.reset();
    running_ = true;
    progress_->setValue(0);
    status_->setProperty("kind", "");
    status_->setText(Text(msg::kExportReading));
    ShowRunning(true);
    return true;
}

void ExportDialog::TakeNews() {
    const ExportJob::News news = job_->Take();
    // Progress news arrives only while running and before a result exists.
    if (running_ && !news.result) {
        progress_->setValue(static_cast<int>(news.progress.fraction * kProgressSteps));
        switch (news.progress.stage) {
            case exporting::ExportStage::kReading:
                status_->setText(Text(msg::kExportReading));
                break;
            case exporting::ExportStage::kWriting:
                status_->setText(Text(msg::kExportWriting)
                                     .arg(news.progress.picture)
                                     .arg(news.progress.pictures));
                break;
            case exporting::ExportStage::kHashing:
                status_->setText(Text(msg::kExportChecksums));
                break;
        }
        return;
    }
    // A result is taken only once and only while running; news that arrives afterwards is ignored.
    if (!news.result || !running_) {
        return;
    }
    running_ = false;
    result_ = news.result;
    const exporting::ExportResult& r = *result_;
    if (r.ok()) {
        progress_->setValue(kProgressSteps);
        status_->setProperty("kind", "done");
        status_->setText(Text(msg::kExportDone)
                             .arg(r.manifest.pictures)
                             .arg(QFileInfo(QString::fromStdString(r.output)).fileName())
                             .arg(QFileInfo(QString::fromStdString(r.manifestPath)).fileName()) +
                         (r.manifest.leftOut > 0 ? Text(msg::kExportLeftOut).arg(r.manifest.leftOut)
                                                 : QString()));
        // Clearing the confirmation means a second export to the same path asks again before
        // overwriting.
        replaceConfirmed_.clear();
    } else if (r.status == exporting::ExportStatus::kCancelled) {
        progress_->setValue(0);
        status_->setProperty("kind", "");
        status_->setText(Text(msg::kExportCancelled));
    } else {
        progress_->setValue(0);
        status_->setProperty("kind", "error");
        status_->setText(QString::fromStdString(r.message));
    }
    ShowRunning(false);
}

void ExportDialog::ShowRunning(bool running) {
    // The end field, its button and MP4 are left out here, because they also depend on the
    // continue lock and on an encoder being present.
    for (QWidget* w : std::initializer_list<QWidget*>{range_, fromEdit_, fromHere_, continue_, mkv_,
                                                      outputEdit_, browse_, exportButton_}) {
        w->setEnabled(!running);
    }
    const bool locked = continue_->isChecked();
    toEdit_->setEnabled(!running && !locked);
    toHere_->setEnabled(!running && !locked);
    mp4_->setEnabled(!running && !exporting::H264EncoderName().empty());
    closeButton_->setText(running ? Text(msg::kExportCancel) : Text(msg::kExportClose));
    progress_->setVisible(running || result_.has_value());
    // Re-polishing applies the style again after the "kind" property of the status changed.
    status_->style()->unpolish(status_);
    status_->style()->polish(status_);
}

void ExportDialog::reject() {
    // While running, Close or Escape only asks the job to cancel. The dialog stays open until
    // TakeNews receives the result.
    if (running_) {
        job_->Cancel();
        status_->setText(Text(msg::kExportCancelling));
        return;
    }
    QDialog::reject();
}

}  // namespace travik::player
