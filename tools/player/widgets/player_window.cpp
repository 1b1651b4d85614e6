/*
 * Main player window: builds the picture view, timeline, transport row, details line and a
 * dockable file list, and drives a playback session through them. Opening and indexing run as jobs
 * on a background jthread; their results come back through queued invocations and are applied only
 * if the open generation they started under is still current, so a newer open silently discards
 * older results. A single-shot precise timer advances playback, and UpdateControls enables widgets
 * and shortcuts by whether the session is open and indexed. Workers being stopped are parked in
 * stopping_ until they end, so the UI thread never joins a busy read.
 */
#include "player_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/alarm_log.h"
#include "capture/record_verify.h"
#include "dialogs/alarm_list_dialog.h"
#include "export_dialog.h"
#include "glyph_icon.h"
#include "model/record_folder.h"
#include "picture_view.h"
#include "player_text.h"
#include "protocol/address_text.h"
#include "record_list.h"
#include "resources/string_ids.h"
#include "timeline_bar.h"
#include "video/draw.h"

namespace travik::player {
namespace {

constexpr int kMinFrameIntervalMs = 10;  // at most 100 pictures a second on screen
// The threshold passed to FindTimeGaps; the frames after which it reports a gap are marked on the
// timeline.
constexpr std::uint32_t kGapMs = 2000;

QString Stamp(const capture::SystemTime& t) {
    // Only the first 19 characters of the formatted local time are kept.
    return QString::fromStdString(capture::FormatLocalTime(t)).left(19);
}

// Milliseconds as hh:mm:ss with the sub-second part dropped; e.g. 3723500 ms gives 01:02:03. Hours
// are not wrapped, so 100 hours show as 100.
QString Duration(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QString("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar('0'))
        .arg(s / 60 % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

QString KeysHint() {
    return Text(msg::kPlayerKeysHint);
}

QString SpeedText(double speed) {
    // Speeds below one show as a reciprocal rounded to the nearest whole number, e.g. 0.25 gives
    // 1/4×; others use arg's default number format, e.g. 2×.
    return speed < 1 ? QString("1/%1×").arg(static_cast<int>(1 / speed + 0.5))
                     : QString("%1×").arg(speed);
}

QString QualityText(std::uint8_t quality) {
    // Quality codes 1 to 3 have names; any other code shows its number.
    switch (quality) {
        case 1:
            return Text(msg::kPlayerHighQuality);
        case 2:
            return Text(msg::kPlayerMiddleQuality);
        case 3:
            return Text(msg::kPlayerLowQuality);
        default:
            return Text(msg::kPlayerQualityNumber).arg(quality);
    }
}

// A glyph gives a 20-pixel icon, text goes beside it or stands alone, and NoFocus means clicking a
// button never moves the keyboard focus.
QToolButton* Button(QWidget* parent, std::optional<Glyph> glyph, const QString& tip,
                    const QString& text = {}) {
    auto* b = new QToolButton(parent);
    if (glyph) {
        b->setIcon(GlyphIcon(*glyph));
        b->setIconSize(QSize(20, 20));
    }
    if (!text.isEmpty()) {
        b->setText(text);
        b->setToolButtonStyle(glyph ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    }
    b->setToolTip(tip);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

PlayerWindow::PlayerWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("TravikPlayer");
    setAcceptDrops(true);
    clock_.start();
    // Single-shot: Schedule rearms it after every tick with the delay to the next due picture, so
    // the intervals can vary.
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &PlayerWindow::OnTick);
    BuildControls();
    BuildShortcuts();
    UpdateControls();
    resize(980, 640);
    QSettings settings;
    // Restored after the default resize, so 980×640 remains only when nothing was saved or the
    // saved geometry can't be restored.
    restoreGeometry(settings.value("window/geometry").toByteArray());
}

void PlayerWindow::BuildControls() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(10, 10, 10, 6);
    column->setSpacing(8);

    banner_ = new QLabel(central);
    banner_->setObjectName("banner");
    banner_->setWordWrap(true);
    banner_->hide();
    column->addWidget(banner_);

    view_ = new PictureView(central);
    view_->SetHint(Text(msg::kPlayerOpenHint));
    connect(view_, &PictureView::fileDropped, this, [this](const QString& p) { OpenFile(p); });
    column->addWidget(view_, 1);

    auto* seekRow = new QHBoxLayout();
    timeline_ = new TimelineBar(central);
    connect(timeline_, &TimelineBar::seekRequested, this,
            [this](std::size_t frame) { SeekTo(frame); });
    seekRow->addWidget(timeline_, 1);
    clockLabel_ = new QLabel(central);
    clockLabel_->setObjectName("clock");
    seekRow->addWidget(clockLabel_);
    column->addLayout(seekRow);

    auto* transport = new QHBoxLayout();
    transport->setSpacing(6);
    auto* open = Button(central, Glyph::kOpen, Text(msg::kPlayerOpenTip));
    connect(open, &QToolButton::clicked, this, &PlayerWindow::ChooseFile);
    previousFile_ = Button(central, Glyph::kPreviousFile, Text(msg::kPlayerPreviousFileTip));
    connect(previousFile_, &QToolButton::clicked, this, [this] { OpenNeighbour(-1); });
    stepBack_ = Button(central, Glyph::kStepBack, Text(msg::kPlayerStepBackTip));
    connect(stepBack_, &QToolButton::clicked, this, [this] { Step(-1); });
    reverseButton_ = Button(central, Glyph::kReverse, Text(msg::kPlayerReverseTip));
    reverseButton_->setObjectName("reverse");
    reverseButton_->setCheckable(true);
    connect(reverseButton_, &QToolButton::clicked, this, [this](bool on) { PlayBackwards(on); });
    playButton_ = Button(central, Glyph::kPlay, Text(msg::kPlayerPlayTip));
    playButton_->setObjectName("play");
    playButton_->setIconSize(QSize(24, 24));
    connect(playButton_, &QToolButton::clicked, this, &PlayerWindow::TogglePlay);
    stepForward_ = Button(central, Glyph::kStepForward, Text(msg::kPlayerStepForwardTip));
    connect(stepForward_, &QToolButton::clicked, this, [this] { Step(1); });
    nextFile_ = Button(central, Glyph::kNextFile, Text(msg::kPlayerNextFileTip));
    connect(nextFile_, &QToolButton::clicked, this, [this] { OpenNeighbour(1); });
    speed_ = new QComboBox(central);
    speed_->setObjectName("speed");
    // Row order follows kSpeeds, so a row index is the speed index that SetSpeed takes and
    // SpeedIndex returns.
    for (double s : kSpeeds) {
        speed_->addItem(SpeedText(s));
    }
    speed_->setCurrentIndex(kNormalSpeed);
    speed_->setToolTip(Text(msg::kPlayerSpeedTip));
    speed_->setFocusPolicy(Qt::NoFocus);
    // activated fires only on a user's choice, so UpdateControls setting the current index never
    // loops back into SetSpeed.
    connect(speed_, &QComboBox::activated, this, [this](int index) { SetSpeed(index); });
    stamp_ = new QCheckBox(Text(msg::kPlayerTimeOnPicture), central);
    stamp_->setChecked(true);
    stamp_->setFocusPolicy(Qt::NoFocus);
    connect(stamp_, &QCheckBox::toggled, view_, &PictureView::SetStampShown);
    snapshot_ =
        Button(central, std::nullopt, Text(msg::kPlayerSnapshotTip), Text(msg::kPlayerSnapshot));
    connect(snapshot_, &QToolButton::clicked, this, &PlayerWindow::ChooseSnapshot);
    export_ =
        Button(central, std::nullopt, Text(msg::kPlayerExportTip), Text(msg::kPlayerExportButton));
    export_->setObjectName("export");
    connect(export_, &QToolButton::clicked, this, &PlayerWindow::ChooseExport);
    auto* files =
        Button(central, std::nullopt, Text(msg::kPlayerFilesTip), Text(msg::kPlayerFiles));
    files->setCheckable(true);
    auto* alarms =
        Button(central, std::nullopt, Text(msg::kAlarmListMenu), Text(msg::kAlarmListMenu));
    alarms->setObjectName("alarms");
    connect(alarms, &QToolButton::clicked, this, &PlayerWindow::ShowAlarms);
    for (QWidget* w :
         std::initializer_list<QWidget*>{open, previousFile_, stepBack_, reverseButton_,
                                         playButton_, stepForward_, nextFile_, speed_}) {
        transport->addWidget(w);
    }
    transport->addStretch(1);
    transport->addWidget(stamp_);
    transport->addWidget(snapshot_);
    transport->addWidget(export_);
    transport->addWidget(files);
    column->addLayout(transport);

    details_ = new QLabel(central);
    details_->setObjectName("details");
    details_->setWordWrap(true);
    // The alarm list beside what the file holds: the transport row has no
    // room left at the window's smallest width.
    auto* detailsRow = new QHBoxLayout();
    detailsRow->addWidget(details_, 1);
    detailsRow->addWidget(alarms, 0, Qt::AlignTop);
    column->addLayout(detailsRow);
    setCentralWidget(central);

    list_ = new RecordList(this);
    list_->setMinimumWidth(480);
    connect(list_, &RecordList::openRequested, this, [this](const QString& p) { OpenFile(p); });
    listDock_ = new QDockWidget(Text(msg::kPlayerRecordFiles), this);
    listDock_->setObjectName("files");
    listDock_->setWidget(list_);
    listDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::RightDockWidgetArea, listDock_);
    listDock_->hide();
    // The button and the dock's visibility follow each other both ways; neither signal fires for
    // an unchanged state, so the pair doesn't loop.
    connect(files, &QToolButton::toggled, listDock_, &QDockWidget::setVisible);
    connect(listDock_, &QDockWidget::visibilityChanged, files, &QToolButton::setChecked);
    // The list is filled only when the dock appears with a file open, from that file's folder and
    // its absolute path.
    connect(listDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && !path_.isEmpty()) {
            list_->ShowFolder(QFileInfo(path_).absolutePath(), QFileInfo(path_).absoluteFilePath());
        }
    });
    statusBar()->showMessage(KeysHint());
}

void PlayerWindow::BuildShortcuts() {
    // Window-wide, so that they reach the player whichever control has the
    // focus (the file list takes keys of its own otherwise).
    playActions_ = {
        Shortcut(Qt::Key_Space, [this] { TogglePlay(); }),
        Shortcut(Qt::Key_Left, [this] { Step(-1); }),
        Shortcut(Qt::Key_Right, [this] { Step(1); }),
        Shortcut(Qt::Key_R, [this] { PlayBackwards(!session_.playback().Backwards()); }),
        Shortcut(Qt::Key_Plus, [this] { SetSpeed(session_.playback().SpeedIndex() + 1); }),
        Shortcut(Qt::Key_Equal, [this] { SetSpeed(session_.playback().SpeedIndex() + 1); }),
        Shortcut(Qt::Key_Minus, [this] { SetSpeed(session_.playback().SpeedIndex() - 1); }),
        Shortcut(Qt::Key_S, [this] { ChooseSnapshot(); }),
        Shortcut(Qt::Key_E, [this] { ChooseExport(); }),
    };
    fileActions_ = {
        Shortcut(Qt::Key_PageUp, [this] { OpenNeighbour(-1); }),
        Shortcut(Qt::Key_PageDown, [this] { OpenNeighbour(1); }),
    };
    // T and the open key stay out of both lists, so UpdateControls never disables them.
    Shortcut(Qt::Key_T, [this] { stamp_->toggle(); });
    Shortcut(QKeySequence::Open, [this] { ChooseFile(); });
}

QAction* PlayerWindow::Shortcut(const QKeySequence& key, std::function<void()> run) {
    auto* action = new QAction(this);
    action->setShortcut(key);
    // The action fires while its window is active, whichever child has the focus; addAction
    // attaches it to the window so the shortcut is live.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    addAction(action);
    return action;
}

PlayerWindow::~PlayerWindow() {
    // Each worker stops between two frames; the last one's read is all that
    // is waited for.
    StopWorker();
    // Every parked worker is asked to stop as well; destroying a jthread joins it.
    for (Worker& w : stopping_) {
        w.thread.request_stop();
    }
    stopping_.clear();  // joins
}

void PlayerWindow::closeEvent(QCloseEvent* event) {
    QSettings().setValue("window/geometry", saveGeometry());
    QMainWindow::closeEvent(event);
}

void PlayerWindow::StopWorker() {
    // A running worker is asked to stop and moved aside rather than joined, so the caller doesn't
    // block on it.
    if (worker_.thread.joinable()) {
        worker_.thread.request_stop();
        stopping_.push_back(std::move(worker_));
        // A moved-from jthread is no longer joinable; the reset also drops the old done flag.
        worker_ = {};
    }
    // Those that have ended are joined; the others are left to end.
    std::erase_if(stopping_, [](const Worker& w) { return w.done->load(); });
}

void PlayerWindow::RunWorker(std::function<void(std::stop_token)> job) {
    StopWorker();
    // The flag is shared by the thread and its Worker, and is set only after job returns, whether
    // it finished or gave up on a stop.
    auto done = std::make_shared<std::atomic<bool>>(false);
    worker_.done = done;
    worker_.thread = std::jthread([job = std::move(job), done](std::stop_token stop) {
        job(std::move(stop));
        done->store(true);
    });
}

// `at`, when given, waits in startFrame_ until the index arrives; FinishIndex then seeks there.
void PlayerWindow::OpenFile(const QString& path, std::optional<std::size_t> at) {
    startFrame_ = at;
    StartOpen(path.toStdString(), 0);
}

void PlayerWindow::ShowAlarms() {
    // Played here, in this window, rather than in a new player; the list
    // gets out of the way.
    QDialog* shown = nullptr;
    // The callback opens the alarm's record file at its first picture and closes the list; shown
    // is only set once the dialog exists, hence the null check.
    dialogs::AlarmListDialog dialog(
        capture::AlarmLogPath(),
        [this, &shown](const capture::AlarmRow& row) {
            OpenFile(QString::fromStdString(row.recordFile), row.firstPicture);
            if (shown != nullptr) {
                shown->accept();
            }
            return true;
        },
        this);
    shown = &dialog;
    dialog.exec();
}

void PlayerWindow::StartOpen(const std::string& from, int direction) {
    // Each open bumps the generation; every queued result below carries the value it started with
    // and is dropped when another open has begun since.
    const std::uint64_t generation = ++openGeneration_;
    // Direction 0 opens `from` itself; ±1 opens its neighbour, which only the worker looks up.
    if (direction == 0) {
        target_ = QString::fromStdString(from);
    } else {
        startFrame_.reset();  // meant for the file asked for, not its neighbour
    }
    reading_ = true;
    statusBar()->showMessage(Text(msg::kPlayerReading));
    // The folder is listed on the worker too: its files are read at their
    // headers and ends, which a cold disk may take a while over.
    RunWorker([this, from, direction, generation](std::stop_token stop) {
        std::string path = from;
        if (direction != 0) {
            const auto next = NeighbourFile(from, direction);
            if (stop.stop_requested()) {
                return;
            }
            // No neighbour: the open file stays, its stopped indexing is taken up again, and a
            // first- or last-file note shows for four seconds.
            if (!next) {
                QMetaObject::invokeMethod(
                    this,
                    [this, direction, generation] {
                        if (generation == openGeneration_) {
                            GoOnWithOpenFile();
                            statusBar()->showMessage(direction > 0 ? Text(msg::kPlayerLastFile)
                                                                   : Text(msg::kPlayerFirstFile),
                                                     4000);
                        }
                    },
                    Qt::QueuedConnection);
                return;
            }
            path = *next;
            // target_ moves to the neighbour before it is read, so a second key press steps on
            // from there.
            QMetaObject::invokeMethod(
                this,
                [this, path, generation] {
                    if (generation == openGeneration_) {
                        target_ = QString::fromStdString(path);
                    }
                },
                Qt::QueuedConnection);
        }
        // Shared pointers let the queued lambda carry the read file and its first index over to
        // the UI thread.
        auto file = std::make_shared<capture::RecordFile>();
        auto first = std::make_shared<capture::IndexResult>(file->OpenFirst(path, stop));
        // A stopped read posts nothing.
        if (stop.stop_requested()) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, path = QString::fromStdString(path), file, first, generation] {
                if (generation == openGeneration_) {
                    TakeFirst(path, *file, *first);
                }
            },
            Qt::QueuedConnection);
    });
    UpdateControls();
}

void PlayerWindow::GoOnWithOpenFile() {
    // target_ falls back to the open file, undoing any move to a neighbour that didn't open.
    target_ = path_;
    if (session_.IsOpen() && !session_.Indexed()) {
        StartIndexing();  // the open file, whose indexing the attempt stopped
    } else {
        reading_ = false;
        statusBar()->showMessage(KeysHint());
    }
    UpdateControls();
}

void PlayerWindow::TakeFirst(const QString& path, capture::RecordFile& file,
                             const capture::IndexResult& first) {
    // On failure the banner names the file, and GoOnWithOpenFile returns to whatever session_
    // still holds.
    const OpenReport report = session_.Adopt(std::move(file), first);
    if (!report.opened) {
        startFrame_.reset();
        ShowBanner(QFileInfo(path).fileName() + ": " + QString::fromStdString(report.message),
                   "error");
        GoOnWithOpenFile();
        return;
    }
    // From here on the new file is shown; the timeline stays empty until FinishIndex hands it the
    // frames.
    frameTimer_.stop();
    path_ = path;
    setWindowTitle(QFileInfo(path).fileName() + " — TravikPlayer");
    banner_->hide();
    timeline_->SetFrames({}, {}, {});
    ShowCurrent();
    const auto& index = session_.file().index();
    const auto& record = index.frames.front().record;
    // The shown size is the picture's own; the record's code only names one.
    const QSize shown = view_->picture().size();
    const auto coded = capture::RecordedSizeFor(record.resolution);
    // The decoded picture's size comes first; else the resolution code's size from
    // RecordedSizeFor, with the height doubled for widths of 640 and up (a coded 704×288 shows
    // 704×576); else the raw code.
    const QString size =
        !shown.isEmpty() ? QString("%1×%2").arg(shown.width()).arg(shown.height())
        : coded
            ? QString("%1×%2").arg(coded->width).arg(coded->height * (coded->width >= 640 ? 2 : 1))
            : Text(msg::kPlayerResolutionCode).arg(record.resolution);
    details_->setText(
        Text(msg::kPlayerDetails)
            .arg(QString::fromStdString(protocol::DottedFromNumber(index.header.serverAddress)))
            .arg(QString::fromStdString(index.header.model))
            .arg(record.channel)
            .arg(size)
            .arg(QualityText(record.quality)));
    // Acts only once per window, on the first picture there is (fitted_).
    FitToPicture();
    // A file that Adopt left fully indexed goes straight to FinishIndex with its own index;
    // otherwise the rest is indexed on a worker.
    if (session_.Indexed()) {
        capture::IndexResult whole;
        whole.index = session_.file().index();
        FinishIndex(whole);
    } else {
        StartIndexing();
        UpdateControls();
    }
}

void PlayerWindow::StartIndexing() {
    reading_ = true;
    statusBar()->showMessage(Text(msg::kPlayerReading));
    // The generation is captured, not bumped: the indexing belongs to the open that started it.
    const std::uint64_t generation = openGeneration_;
    // IndexJob is built here on the UI thread; the worker only runs the job it returns.
    RunWorker([this, job = session_.IndexJob(indexFunction_), generation](std::stop_token stop) {
        auto result = std::make_shared<capture::IndexResult>(job(stop));
        if (stop.stop_requested()) {
            return;  // incomplete: dropped
        }
        QMetaObject::invokeMethod(
            this,
            [this, result, generation] {
                if (generation == openGeneration_) {
                    FinishIndex(*result);
                }
            },
            Qt::QueuedConnection);
    });
}

void PlayerWindow::FitToPicture() {
    if (fitted_ || view_->picture().isNull()) {
        return;
    }
    fitted_ = true;
    // Grow (never shrink) so that the picture shows at its own size, as far
    // as the screen has room.
    const QSize missing = view_->picture().size() - view_->size();
    if (missing.width() <= 0 && missing.height() <= 0) {
        return;
    }
    QSize wanted = size() + missing.expandedTo(QSize(0, 0));
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        const QSize frame = frameGeometry().size() - size();
        // Capped at the screen's available area less the window frame, but never below the current
        // size.
        wanted = wanted.boundedTo(room.size() - frame).expandedTo(size());
        resize(wanted);
        // Kept on the screen when it grew past its edge.
        QRect placed = frameGeometry();
        placed.moveRight(std::min(placed.right(), room.right()));
        placed.moveBottom(std::min(placed.bottom(), room.bottom()));
        placed.moveLeft(std::max(placed.left(), room.left()));
        placed.moveTop(std::max(placed.top(), room.top()));
        move(placed.topLeft());
    } else {
        resize(wanted);
    }
}

void PlayerWindow::FinishIndex(const capture::IndexResult& result) {
    const OpenReport report = session_.FinishOpen(result);
    reading_ = false;
    if (statusBar()->currentMessage() == Text(msg::kPlayerReading)) {
        statusBar()->showMessage(KeysHint());  // a message said meanwhile stays
    }
    if (!report.opened) {
        ShowBanner(QString::fromStdString(report.message), "error");
        UpdateControls();
        return;
    }
    const auto& index = session_.file().index();
    const PlayTimeline& line = session_.playback().timeline();
    // The timeline gets each frame's play time in milliseconds from the PlayTimeline, plus the
    // frames after which a gap was found.
    std::vector<std::int64_t> playMs(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        playMs[i] = line.At(i);
    }
    std::vector<std::size_t> gaps;
    for (const auto& gap : capture::FindTimeGaps(index, kGapMs)) {
        gaps.push_back(gap.afterFrame);
    }
    // The label reads the session's index when it is called, and gives an empty text for any index
    // past its end.
    timeline_->SetFrames(std::move(playMs), std::move(gaps), [this](std::size_t i) {
        const auto& frames = session_.file().index().frames;
        return i < frames.size()
                   ? Text(msg::kPlayerPictureAt).arg(Stamp(frames[i].record.time)).arg(i + 1)
                   : QString();
    });
    if (report.message.empty()) {
        banner_->hide();
    } else {
        ShowBanner(QString::fromStdString(report.message), "warning");
    }
    // Appended to the details text TakeFirst wrote.
    details_->setText(details_->text() + Text(msg::kPlayerPictureCount).arg(index.frames.size()));
    if (listDock_->isVisible()) {
        list_->ShowFolder(QFileInfo(path_).absolutePath(), QFileInfo(path_).absoluteFilePath());
    }
    // startFrame_ is taken and cleared in one step, so it applies to this file alone; an empty
    // index skips the seek.
    if (const auto at = std::exchange(startFrame_, std::nullopt); at && !index.frames.empty()) {
        // Past the end (a file cut short since): its last picture.
        session_.playback().Seek(std::min(*at, index.frames.size() - 1), Now());
    }
    ShowCurrent();
    UpdateControls();
}

void PlayerWindow::ShowBanner(const QString& text, const char* kind) {
    banner_->setText(text);
    // The kind property picks the banner's style-sheet rule; unpolish and polish make the style
    // read it again, which a property change alone does not.
    banner_->setProperty("kind", kind);
    banner_->style()->unpolish(banner_);
    banner_->style()->polish(banner_);
    banner_->show();
}

QString PlayerWindow::bannerText() const {
    return banner_->isVisible() || !banner_->isHidden() ? banner_->text() : QString();
}

QString PlayerWindow::detailsText() const {
    return details_->text();
}

void PlayerWindow::ShowCurrent() {
    if (!session_.IsOpen()) {
        return;
    }
    const ShownPicture* shown = session_.Current();
    const auto& record = session_.CurrentFrame().record;
    // A null picture means the current frame could not be decoded; the hint then gives its 1-based
    // number.
    if (shown != nullptr) {
        // The rows stay the session's until the next picture; the image is copied
        // so that the view keeps its own.
        QImage image(shown->rows, shown->width, shown->height, shown->stride,
                     QImage::Format_BGR888);
        view_->SetPicture(image.copy(), Stamp(record.time));
    } else {
        view_->Clear();
        view_->SetHint(Text(msg::kPlayerUndecodable).arg(session_.playback().Frame() + 1));
    }
    timeline_->SetPosition(session_.playback().Frame());
    const Playback& p = session_.playback();
    // Play position over total length, then the 1-based frame over the frame count.
    clockLabel_->setText(QString("%1 / %2  ·  %3 / %4")
                             .arg(Duration(p.timeline().At(p.Frame())))
                             .arg(Duration(p.timeline().Total()))
                             .arg(p.Frame() + 1)
                             .arg(p.FrameCount()));
}

void PlayerWindow::Schedule() {
    frameTimer_.stop();
    // Without a due time the timer stays off; otherwise the delay is floored at
    // kMinFrameIntervalMs.
    if (const auto due = session_.playback().NextDueIn(Now())) {
        frameTimer_.start(static_cast<int>(std::max<std::int64_t>(*due, kMinFrameIntervalMs)));
    }
}

void PlayerWindow::OnTick() {
    session_.playback().Update(Now());
    ShowCurrent();
    // While playing, the controls are left alone on each tick; once Update leaves playback
    // stopped, they are refreshed so the play icon comes back.
    if (!session_.playback().Playing()) {
        UpdateControls();
    }
    Schedule();
}

void PlayerWindow::TogglePlay() {
    if (!session_.Indexed()) {
        return;
    }
    Playback& p = session_.playback();
    if (p.Playing()) {
        p.Pause(Now());
    } else {
        p.Play(Now());
    }
    ShowCurrent();
    UpdateControls();
    Schedule();
}

void PlayerWindow::Step(int direction) {
    if (!session_.Indexed()) {
        return;
    }
    session_.playback().Step(direction);
    // The timer is stopped here and not rearmed.
    frameTimer_.stop();
    ShowCurrent();
    UpdateControls();
}

void PlayerWindow::SetBackwards(bool backwards) {
    // Not while the file is read: the index's arrival starts playback afresh.
    if (!session_.Indexed()) {
        UpdateControls();
        return;
    }
    session_.playback().SetBackwards(backwards, Now());
    UpdateControls();
    Schedule();  // what was due in the old direction is dropped
}

void PlayerWindow::PlayBackwards(bool backwards) {
    SetBackwards(backwards);
    // Picking a direction also starts a paused playback, so turning reverse off plays forwards.
    if (session_.Indexed() && !session_.playback().Playing()) {
        TogglePlay();
    }
}

void PlayerWindow::SetSpeed(int index) {
    if (!session_.Indexed()) {
        UpdateControls();
        return;
    }
    session_.playback().SetSpeed(index, Now());
    UpdateControls();
    Schedule();  // a picture due at the old speed is not shown late
}

void PlayerWindow::SeekTo(std::size_t frame) {
    if (!session_.Indexed()) {
        return;
    }
    session_.playback().Seek(frame, Now());
    ShowCurrent();
    UpdateControls();
    Schedule();
}

void PlayerWindow::OpenNeighbour(int direction) {
    // Needs a file open; the step starts from target_, which can differ from path_ while another
    // file is read.
    if (path_.isEmpty()) {
        return;
    }
    // From the file last asked for, so that keys pressed in a row move on.
    StartOpen(QFileInfo(target_).absoluteFilePath().toStdString(), direction);
}

bool PlayerWindow::SaveSnapshot(const QString& path) {
    const bool saved = session_.SaveSnapshot(path.toStdString());
    statusBar()->showMessage(
        saved ? Text(msg::kPlayerSaved).arg(path) : Text(msg::kPlayerNotSaved).arg(path), 6000);
    return saved;
}

void PlayerWindow::ChooseFile() {
    // The dialog starts in the open file's folder, or at its own default with none open.
    const QString start = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, Text(msg::kPlayerOpenTitle), start,
                                                        Text(msg::kPlayerOpenFilter));
    if (!chosen.isEmpty()) {
        OpenFile(chosen);
    }
}

void PlayerWindow::ChooseSnapshot() {
    if (!session_.Indexed()) {
        return;
    }
    const QFileInfo info(path_);
    // The open file's folder and base name plus the 1-based frame padded to six digits; e.g. frame
    // index 41 of day.rec suggests day-000042.jpg.
    const QString suggested = QString("%1/%2-%3.jpg")
                                  .arg(info.absolutePath(), info.completeBaseName())
                                  .arg(session_.playback().Frame() + 1, 6, 10, QChar('0'));
    const QString chosen = QFileDialog::getSaveFileName(
        this, Text(msg::kPlayerSnapshotTitle), suggested, Text(msg::kPlayerSnapshotFilter));
    if (!chosen.isEmpty()) {
        SaveSnapshot(chosen);
    }
}

void PlayerWindow::ChooseExport() {
    if (!session_.IsOpen() || !session_.Indexed()) {
        return;
    }
    // Playback is paused before the modal dialog, which is given the open file's index, timeline
    // and current frame.
    if (session_.playback().Playing()) {
        TogglePlay();
    }
    ExportDialog dialog(path_, session_.file().index(), session_.playback().timeline(),
                        session_.playback().Frame(), this);
    dialog.exec();
}

void PlayerWindow::UpdateControls() {
    const bool open = session_.IsOpen();
    const bool indexed = open && session_.Indexed();
    const Playback& p = session_.playback();
    // These controls and playActions_ need a complete index.
    for (QWidget* w :
         std::initializer_list<QWidget*>{playButton_, reverseButton_, stepBack_, stepForward_,
                                         snapshot_, export_, speed_, timeline_}) {
        w->setEnabled(indexed);
    }
    for (QAction* a : playActions_) {
        a->setEnabled(indexed);
    }
    // Another file can be chosen while this one is read.
    previousFile_->setEnabled(open);
    nextFile_->setEnabled(open);
    for (QAction* a : fileActions_) {
        a->setEnabled(open);
    }
    // The toggle states and play icon are derived from the playback each call; setCurrentIndex
    // from code emits no activated, so SetSpeed isn't called back.
    reverseButton_->setChecked(indexed && p.Backwards());
    speed_->setCurrentIndex(p.SpeedIndex());
    playButton_->setIcon(GlyphIcon(indexed && p.Playing() ? Glyph::kPause : Glyph::kPlay));
}

}  // namespace travik::player
