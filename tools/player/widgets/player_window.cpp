#include "player_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/record_verify.h"
#include "glyph_icon.h"
#include "model/record_folder.h"
#include "picture_view.h"
#include "protocol/address_text.h"
#include "record_list.h"
#include "timeline_bar.h"
#include "video/draw.h"

namespace travik::player {
namespace {

constexpr int kMinFrameIntervalMs = 10;  // at most 100 pictures a second on screen
constexpr std::uint32_t kGapMs = 2000;

QString Stamp(const capture::SystemTime& t) {
    return QString::fromStdString(capture::FormatLocalTime(t)).left(19);
}

QString Duration(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QString("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar('0'))
        .arg(s / 60 % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

QString KeysHint() {
    return QObject::tr("Space plays and pauses, Left and Right step, R plays backwards");
}

QString SpeedText(double speed) {
    return speed < 1 ? QString("1/%1×").arg(static_cast<int>(1 / speed + 0.5))
                     : QString("%1×").arg(speed);
}

QString QualityText(std::uint8_t quality) {
    switch (quality) {
        case 1:
            return QObject::tr("high quality");
        case 2:
            return QObject::tr("middle quality");
        case 3:
            return QObject::tr("low quality");
        default:
            return QObject::tr("quality %1").arg(quality);
    }
}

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
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &PlayerWindow::OnTick);
    BuildControls();
    UpdateControls();
    resize(980, 640);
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
    view_->SetHint(tr("Open a record file (.vsr), or drop one here."));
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
    auto* open = Button(central, Glyph::kOpen, tr("Open a record file (Ctrl+O)"));
    connect(open, &QToolButton::clicked, this, &PlayerWindow::ChooseFile);
    previousFile_ = Button(central, Glyph::kPreviousFile, tr("Previous file (Page Up)"));
    connect(previousFile_, &QToolButton::clicked, this, [this] { OpenNeighbour(-1); });
    stepBack_ = Button(central, Glyph::kStepBack, tr("One picture back (Left)"));
    connect(stepBack_, &QToolButton::clicked, this, [this] { Step(-1); });
    reverseButton_ = Button(central, Glyph::kReverse, tr("Play backwards (R)"));
    reverseButton_->setCheckable(true);
    connect(reverseButton_, &QToolButton::clicked, this, [this](bool on) {
        SetBackwards(on);
        if (!session_.playback().Playing()) {
            TogglePlay();
        }
    });
    playButton_ = Button(central, Glyph::kPlay, tr("Play or pause (Space)"));
    playButton_->setIconSize(QSize(24, 24));
    connect(playButton_, &QToolButton::clicked, this, &PlayerWindow::TogglePlay);
    stepForward_ = Button(central, Glyph::kStepForward, tr("One picture on (Right)"));
    connect(stepForward_, &QToolButton::clicked, this, [this] { Step(1); });
    nextFile_ = Button(central, Glyph::kNextFile, tr("Next file (Page Down)"));
    connect(nextFile_, &QToolButton::clicked, this, [this] { OpenNeighbour(1); });
    speed_ = new QComboBox(central);
    for (double s : kSpeeds) {
        speed_->addItem(SpeedText(s));
    }
    speed_->setCurrentIndex(kNormalSpeed);
    speed_->setToolTip(tr("Speed (+ and -)"));
    speed_->setFocusPolicy(Qt::NoFocus);
    connect(speed_, &QComboBox::activated, this, [this](int index) { SetSpeed(index); });
    stamp_ = new QCheckBox(tr("Time on picture"), central);
    stamp_->setChecked(true);
    stamp_->setFocusPolicy(Qt::NoFocus);
    connect(stamp_, &QCheckBox::toggled, view_, &PictureView::SetStampShown);
    snapshot_ = Button(central, std::nullopt, tr("Save this picture (S)"), tr("Snapshot"));
    connect(snapshot_, &QToolButton::clicked, this, &PlayerWindow::ChooseSnapshot);
    auto* files = Button(central, std::nullopt, tr("Record files of this folder"), tr("Files"));
    files->setCheckable(true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{open, previousFile_, stepBack_, reverseButton_,
                                         playButton_, stepForward_, nextFile_, speed_}) {
        transport->addWidget(w);
    }
    transport->addStretch(1);
    transport->addWidget(stamp_);
    transport->addWidget(snapshot_);
    transport->addWidget(files);
    column->addLayout(transport);

    details_ = new QLabel(central);
    details_->setObjectName("details");
    details_->setWordWrap(true);
    column->addWidget(details_);
    setCentralWidget(central);

    list_ = new RecordList(this);
    list_->setMinimumWidth(480);
    connect(list_, &RecordList::openRequested, this, [this](const QString& p) { OpenFile(p); });
    listDock_ = new QDockWidget(tr("Record files"), this);
    listDock_->setObjectName("files");
    listDock_->setWidget(list_);
    listDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::RightDockWidgetArea, listDock_);
    listDock_->hide();
    connect(files, &QToolButton::toggled, listDock_, &QDockWidget::setVisible);
    connect(listDock_, &QDockWidget::visibilityChanged, files, &QToolButton::setChecked);
    connect(listDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && !path_.isEmpty()) {
            list_->ShowFolder(QFileInfo(path_).absolutePath(), QFileInfo(path_).absoluteFilePath());
        }
    });
    statusBar()->showMessage(KeysHint());
}

PlayerWindow::~PlayerWindow() {
    JoinIndexer();
}

void PlayerWindow::JoinIndexer() {
    if (indexer_.joinable()) {
        indexer_.join();
    }
}

bool PlayerWindow::OpenFile(const QString& path) {
    JoinIndexer();
    const OpenReport report = session_.BeginOpen(path.toStdString());
    if (!report.opened) {
        ShowBanner(QFileInfo(path).fileName() + ": " + QString::fromStdString(report.message),
                   "error");
        return false;
    }
    frameTimer_.stop();
    path_ = path;
    setWindowTitle(QFileInfo(path).fileName() + " — TravikPlayer");
    banner_->hide();
    timeline_->SetFrames({}, {}, {});
    const auto& index = session_.file().index();
    const auto& first = index.frames.front().record;
    const auto size = capture::RecordedSizeFor(first.resolution);
    const auto plan = size ? video::PlanDraw(size->width, size->height) : std::nullopt;
    details_->setText(
        tr("Recorder %1 (%2) · channel %3 · %4 · %5")
            .arg(QString::fromStdString(protocol::DottedFromNumber(index.header.serverAddress)))
            .arg(QString::fromStdString(index.header.model))
            .arg(first.channel)
            .arg(plan ? QString("%1×%2").arg(plan->width).arg(plan->height)
                      : tr("resolution %1").arg(first.resolution))
            .arg(QualityText(first.quality)));
    speed_->setCurrentIndex(session_.playback().SpeedIndex());
    reverseButton_->setChecked(false);
    ShowCurrent();
    const std::uint64_t generation = ++openGeneration_;
    if (session_.Indexed()) {
        capture::IndexResult whole;
        whole.index = session_.file().index();
        FinishIndex(whole);
    } else {
        statusBar()->showMessage(tr("Reading the file..."));
        indexer_ = std::thread([this, job = session_.IndexJob(), generation] {
            auto result = std::make_shared<capture::IndexResult>(job());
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
    UpdateControls();
    return true;
}

void PlayerWindow::FinishIndex(const capture::IndexResult& result) {
    const OpenReport report = session_.FinishOpen(result);
    statusBar()->showMessage(KeysHint());
    if (!report.opened) {
        ShowBanner(QString::fromStdString(report.message), "error");
        return;
    }
    const auto& index = session_.file().index();
    const PlayTimeline& line = session_.playback().timeline();
    std::vector<std::int64_t> playMs(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        playMs[i] = line.At(i);
    }
    std::vector<std::size_t> gaps;
    for (const auto& gap : capture::FindTimeGaps(index, kGapMs)) {
        gaps.push_back(gap.afterFrame);
    }
    timeline_->SetFrames(std::move(playMs), std::move(gaps), [this](std::size_t i) {
        const auto& frames = session_.file().index().frames;
        return i < frames.size()
                   ? tr("%1 — picture %2").arg(Stamp(frames[i].record.time)).arg(i + 1)
                   : QString();
    });
    if (report.message.empty()) {
        banner_->hide();
    } else {
        ShowBanner(QString::fromStdString(report.message), "warning");
    }
    details_->setText(details_->text() + tr(" · %1 pictures").arg(index.frames.size()));
    if (listDock_->isVisible()) {
        list_->ShowFolder(QFileInfo(path_).absolutePath(), QFileInfo(path_).absoluteFilePath());
    }
    ShowCurrent();
    UpdateControls();
}

void PlayerWindow::ShowBanner(const QString& text, const char* kind) {
    banner_->setText(text);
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
    if (shown != nullptr) {
        // The rows stay the session's until the next picture; the image is copied
        // so that the view keeps its own.
        QImage image(shown->rows, shown->width, shown->height, shown->stride,
                     QImage::Format_BGR888);
        view_->SetPicture(image.copy(), Stamp(record.time));
    } else {
        view_->Clear();
        view_->SetHint(tr("Picture %1 can't be decoded.").arg(session_.playback().Frame() + 1));
    }
    timeline_->SetPosition(session_.playback().Frame());
    const Playback& p = session_.playback();
    clockLabel_->setText(QString("%1 / %2  ·  %3 / %4")
                             .arg(Duration(p.timeline().At(p.Frame())))
                             .arg(Duration(p.timeline().Total()))
                             .arg(p.Frame() + 1)
                             .arg(p.FrameCount()));
}

void PlayerWindow::Schedule() {
    frameTimer_.stop();
    if (const auto due = session_.playback().NextDueIn(Now())) {
        frameTimer_.start(static_cast<int>(std::max<std::int64_t>(*due, kMinFrameIntervalMs)));
    }
}

void PlayerWindow::OnTick() {
    session_.playback().Update(Now());
    ShowCurrent();
    if (!session_.playback().Playing()) {
        UpdateControls();
    }
    Schedule();
}

void PlayerWindow::TogglePlay() {
    if (!session_.IsOpen()) {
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
    if (!session_.IsOpen()) {
        return;
    }
    session_.playback().Step(direction);
    frameTimer_.stop();
    ShowCurrent();
    UpdateControls();
}

void PlayerWindow::SetBackwards(bool backwards) {
    session_.playback().SetBackwards(backwards, Now());
    reverseButton_->setChecked(backwards);
    Schedule();  // what was due in the old direction is dropped
}

void PlayerWindow::SetSpeed(int index) {
    session_.playback().SetSpeed(index, Now());
    speed_->setCurrentIndex(session_.playback().SpeedIndex());
    Schedule();  // a picture due at the old speed is not shown late
}

void PlayerWindow::SeekTo(std::size_t frame) {
    if (!session_.IsOpen()) {
        return;
    }
    session_.playback().Seek(frame, Now());
    ShowCurrent();
    Schedule();
}

void PlayerWindow::OpenNeighbour(int direction) {
    if (path_.isEmpty()) {
        return;
    }
    if (const auto next =
            NeighbourFile(QFileInfo(path_).absoluteFilePath().toStdString(), direction)) {
        OpenFile(QString::fromStdString(*next));
    } else {
        statusBar()->showMessage(direction > 0 ? tr("This is the last file of the folder.")
                                               : tr("This is the first file of the folder."),
                                 4000);
    }
}

bool PlayerWindow::SaveSnapshot(const QString& path) {
    const bool saved = session_.SaveSnapshot(path.toStdString());
    statusBar()->showMessage(saved ? tr("Saved %1").arg(path) : tr("Could not save %1").arg(path),
                             6000);
    return saved;
}

void PlayerWindow::ChooseFile() {
    const QString start = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Open a record file"), start,
                                                        tr("Record files (*.vsr);;All files (*)"));
    if (!chosen.isEmpty()) {
        OpenFile(chosen);
    }
}

void PlayerWindow::ChooseSnapshot() {
    if (!session_.IsOpen()) {
        return;
    }
    const QFileInfo info(path_);
    const QString suggested = QString("%1/%2-%3.jpg")
                                  .arg(info.absolutePath(), info.completeBaseName())
                                  .arg(session_.playback().Frame() + 1, 6, 10, QChar('0'));
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Save this picture"), suggested,
                                                        tr("JPEG pictures (*.jpg)"));
    if (!chosen.isEmpty()) {
        SaveSnapshot(chosen);
    }
}

void PlayerWindow::UpdateControls() {
    const bool open = session_.IsOpen() && session_.Indexed();
    const bool playing = open && session_.playback().Playing();
    for (QWidget* w :
         std::initializer_list<QWidget*>{playButton_, reverseButton_, stepBack_, stepForward_,
                                         previousFile_, nextFile_, snapshot_, speed_, timeline_}) {
        w->setEnabled(open);
    }
    playButton_->setIcon(GlyphIcon(playing ? Glyph::kPause : Glyph::kPlay));
}

void PlayerWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
            TogglePlay();
            break;
        case Qt::Key_Left:
            Step(-1);
            break;
        case Qt::Key_Right:
            Step(1);
            break;
        case Qt::Key_R:
            SetBackwards(!session_.playback().Backwards());
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            SetSpeed(session_.playback().SpeedIndex() + 1);
            break;
        case Qt::Key_Minus:
            SetSpeed(session_.playback().SpeedIndex() - 1);
            break;
        case Qt::Key_PageUp:
            OpenNeighbour(-1);
            break;
        case Qt::Key_PageDown:
            OpenNeighbour(1);
            break;
        case Qt::Key_S:
            ChooseSnapshot();
            break;
        case Qt::Key_T:
            stamp_->toggle();
            break;
        case Qt::Key_O:
            if (event->modifiers() & Qt::ControlModifier) {
                ChooseFile();
            }
            break;
        default:
            QMainWindow::keyPressEvent(event);
    }
}

}  // namespace travik::player
