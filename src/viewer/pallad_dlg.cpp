// The window itself: start-up, layouts and modes, painting, mouse and keys.
// The commands and posted messages are in pallad_dlg_commands.cpp.
#include "viewer/pallad_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "capture/capture.h"
#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "remote/ctrl_file.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "rules/viewer_geometry.h"
#include "rules/viewer_text_ids.h"
#include "viewer/picture_view.h"
#include "viewer/ptz_select_dialog.h"
#include "viewer/remote_panel.h"
#include "widgets/rounded_window.h"
#include "widgets/skin.h"
#include "widgets/skin_image_cache.h"
#include "widgets/skin_names.h"
#include "widgets/skin_palette.h"
#include "widgets/vtx_button.h"

namespace travik::ui {
namespace {

constexpr int kCornerSize = 15;
constexpr int kAnimationMs = 500;
constexpr int kStaleCheckMs = 250;
// Full screen waits for the next picture; without one it switches anyway
// after this long, so that the button never seems dead.
constexpr int kFullScreenFallbackMs = 500;
// The login animation's area: from (picture left + 10, top + 10).
constexpr int kAnimationLeft = 10, kAnimationTop = 10, kAnimationRight = 100, kAnimationBottom = 40;

// "IP:%d" in 0xFFFF00 (blue-green-red): cyan.
const QColor kIpColour(0x00, 0xFF, 0xFF);
const QColor kSunkenDark(0x33, 0x33, 0x33);
const QColor kSunkenMid(0x66, 0x66, 0x66);
const QColor kSunkenLight(0xFF, 0xFF, 0xFF);

AppKernelObject& Kernel() {
    return *g_lpAppKernelObject;
}

QRect ToQRect(const PixelRect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}

QString Text(std::uint32_t id) {
    return QString::fromStdString(resources::LoadString(id));
}

QString Skin(std::string_view name) {
    return SkinFile(name);
}

}  // namespace

CPalladDlg::CPalladDlg(capture::Capture* capture, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      capture_(capture),
      ptzDialog_([this](int number) { return PtzSelectDialog::Ask(number, this); }) {
    AppKernelObject& k = Kernel();
    setObjectName(QStringLiteral("CPalladDlg"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    MakeRoundedWindow(*this, kCornerSize);

    // Start-up step 2: the user level (the controller read it).
    levelNumber_ = controller_.levelNumber();
    controller_.SetBeforeDisconnect([this] {
        if (capture_ != nullptr) {
            capture_->OnDisconnect();
        }
    });
    controller_.Start();

    // Step 3: the layout from the video standard and the resolution setting,
    // and the picture size the window now expects.
    layout_ = remote::ViewerController::StartLayout();

    // Step 4: the desktop's work area, for leaving full screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        workArea_ = {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    }

    // Steps 5 and 6: the compact window, the buttons, their images and tool
    // tips, the backgrounds.
    picture_ = new PictureView(this);
    picture_->hide();
    picture_->SetPictureArrived([this] { OnPictureArrived(); });
    CreateControls();
    LoadControlImages();

    // Step 7: the panel, everything in place, title and tool tip.
    remote().LoadCommandFile(k.s_ModuleDirectory + remote::kCtrlFileName);
    remote().SetConnected(true);
    ApplyLayout(layout_);
    SetToolTips();
    setWindowTitle(QStringLiteral("Travik :") + QString::fromStdString(g_Globals.serverName.Get()));
    setToolTip(QStringLiteral("Travik :") + QString::fromStdString(k.s_ApplicationVersion));
    if (const QImage icon = LoadSkinImage(kApplicationIcon); !icon.isNull()) {
        setWindowIcon(QPixmap::fromImage(icon));
    }

    // Keys, clicks and Return/Escape for the whole window, children included.
    qApp->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);

    animationTimer_.setInterval(kAnimationMs);
    connect(&animationTimer_, &QTimer::timeout, this, [this] {
        if (!Kernel().f_FirstImagePending) {
            animationTimer_.stop();
            return;
        }
        ++animationPhase_;
        const PixelRect& pic = kLayouts[layout_].picture;
        update(pic.left + kAnimationLeft, pic.top + kAnimationTop, kAnimationRight - kAnimationLeft,
               kAnimationBottom - kAnimationTop);
    });
    animationTimer_.start();
    staleTimer_.setInterval(kStaleCheckMs);
    connect(&staleTimer_, &QTimer::timeout, this, [this] { CheckStale(); });
    staleTimer_.start();
    fullScreenFallback_.setSingleShot(true);
    fullScreenFallback_.setInterval(kFullScreenFallbackMs);
    connect(&fullScreenFallback_, &QTimer::timeout, this, [this] {
        if (fullScreenPending_) {
            PerformFullScreenSwitch();
        }
    });

    // The picture pipeline and the life-time count start with the window.
    platform::SetEvent(k.h_StartToGetJpegImageEvent);
    platform::SetEvent(k.h_TimerEvent);
}

CPalladDlg::~CPalladDlg() {
    qApp->removeEventFilter(this);
    controller_.Shutdown();
}

void CPalladDlg::Run() {
    show();
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    // The commands still queued go with the window, before the engine stops.
    controller_.Shutdown();
}

remote::ViewerController& CPalladDlg::Controller() {
    controller_.SetScreen(panelOpen_, fullScreen_);
    return controller_;
}

int CPalladDlg::panelStyle() const {
    return controller_.panelStyle();
}

// ---- layouts and modes --------------------------------------------------------

void CPalladDlg::ApplyLayout(int layout) {
    if (layout < 0 || layout >= kLayoutCount) {
        return;
    }
    layout_ = layout;
    LoadPanelImages();
    Position();
    update();
}

void CPalladDlg::LoadPanelImages() {
    // Only the layout in use keeps its backgrounds here (at twice the density
    // they are some megabytes each); the skin cache keeps what it can.
    if (backgroundLayout_ != layout_) {
        backgrounds_[0] = LoadSkinImageForScreen(CompactBackgroundName(layout_));
        backgrounds_[1] = LoadSkinImageForScreen(ExtendedBackgroundName(layout_));
        backgroundLayout_ = layout_;
    }
    const int style = panelStyle();
    const bool turbo = remote().turbo();
    if (style != loadedStyle_ || layout_ != loadedLayout_ || turbo != loadedTurbo_) {
        panel_->LoadImages(style, layout_, turbo);
        loadedStyle_ = style;
        loadedLayout_ = layout_;
        loadedTurbo_ = turbo;
    }
    openPanel_->LoadButtonBitmap(Skin(OpenPanelName(layout_, false)),
                                 Skin(OpenPanelName(layout_, true)),
                                 Skin(OpenPanelName(layout_, true)), CVtxButton::kStyleHover);
    closePanel_->LoadButtonBitmap(Skin(ClosePanelName(layout_, false)),
                                  Skin(ClosePanelName(layout_, true)),
                                  Skin(ClosePanelName(layout_, true)), CVtxButton::kStyleHover);
    SyncToggles();
    // The layout a resolution change goes to is decoded ahead of time, so
    // that the change itself only swaps images.
    const int other = layout_ ^ 1;
    QStringList next = RemotePanel::ImageFiles(style, other, turbo);
    next << Skin(CompactBackgroundName(other)) << Skin(ExtendedBackgroundName(other))
         << Skin(OpenPanelName(other, false)) << Skin(OpenPanelName(other, true))
         << Skin(ClosePanelName(other, false)) << Skin(ClosePanelName(other, true));
    SkinImageCache::ForScreen().Preload(next);
}

bool CPalladDlg::MayOpenPanel() const {
    return controller_.MayOpenPanel();
}

void CPalladDlg::Position() {
    // A channel that turned into a plain camera has no panel, and so no
    // close button: the panel closes.
    if (!controller_.ChannelHasPanel()) {
        panelOpen_ = false;
    }
    const ViewerGeometry g = GeometryFor(layout_, panelOpen_);
    auto place = [](CVtxButton* b, const PixelRect& r) {
        if (b != nullptr) {
            b->setGeometry(ToQRect(r));
        }
    };
    for (int i = 0; i < 4; ++i) {
        place(title_[i], g.titleButtons[i]);
    }
    for (int i = 0; i < 2; ++i) {
        place(channel_[i], g.channelButtons[i]);
    }
    for (int i = 0; i < kToolButtonCount; ++i) {
        place(tools_[i], g.tools[i]);
    }
    place(power_, g.power);
    place(openPanel_, g.openPanel);
    place(closePanel_, g.closePanel);

    if (fullScreen_) {
        ShowControls(false);
        panel_->Place(layout_, Controller().PanelKeys());
        return;
    }
    ShowControls(true);
    picture_->setGeometry(ToQRect(g.picture));
    PlaceWindow(g.window);
    panel_->Place(layout_, Controller().PanelKeys());
}

void CPalladDlg::ShowControls(bool shown) {
    for (CVtxButton* b : title_) {
        b->setVisible(shown);
    }
    const bool twoChannels = remote::ViewerController::ShowsChannelButtons();
    for (CVtxButton* b : channel_) {
        b->setVisible(shown && twoChannels);
    }
    for (CVtxButton* b : tools_) {
        b->setVisible(shown);
    }
    if (power_ != nullptr) {
        power_->setVisible(shown && remote::ViewerController::ShowsPower());
    }
    const bool panelButtons = shown && MayOpenPanel();
    openPanel_->setVisible(panelButtons && !panelOpen_);
    closePanel_->setVisible(panelButtons && panelOpen_ && controller_.MayUseControl(kIdClosePanel));
}

void CPalladDlg::PlaceWindow(const PixelRect& rect) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window keeps its place on the screen; only its size follows the mode.
    setFixedSize(rect.Width(), rect.Height());
}

void CPalladDlg::OpenPanel() {
    if (panelOpen_ || !MayOpenPanel()) {
        return;
    }
    panelOpen_ = true;
    if (!fullScreen_) {
        Position();
    }
    update();
}

void CPalladDlg::ClosePanel() {
    if (!panelOpen_) {
        return;
    }
    panelOpen_ = false;
    if (!fullScreen_) {
        Position();
    }
    update();
}

void CPalladDlg::ToggleFullScreen() {
    SetFullScreen(!(fullScreen_ || fullScreenPending_));
}

void CPalladDlg::SetFullScreen(bool on) {
    if (on) {
        if (fullScreen_ || fullScreenPending_) {
            return;
        }
        // The switch itself waits for the next picture.
        fullScreenPending_ = true;
        fullScreenFallback_.start();
        return;
    }
    fullScreenFallback_.stop();
    if (fullScreenPending_) {
        fullScreenPending_ = false;
        return;
    }
    if (fullScreen_) {
        LeaveFullScreen();
    }
}

void CPalladDlg::PerformFullScreenSwitch() {
    fullScreenPending_ = false;
    fullScreenFallback_.stop();
    fullScreen_ = true;
    ShowControls(false);
    panel_->Place(layout_, Controller().PanelKeys());
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s != nullptr ? s->geometry() : QRect(0, 0, 1024, 768);
    showFullScreen();
    // Without a window manager nobody else makes the window cover the screen.
    setGeometry(area);
    UnshapeRoundedWindow(*this);
    const PixelRect& pic = kLayouts[layout_].picture;
    const PixelRect fit = FitPicture(area.width(), area.height(), pic.Width(), pic.Height());
    picture_->setGeometry(ToQRect(fit));
    update();
}

void CPalladDlg::LeaveFullScreen() {
    fullScreen_ = false;
    showNormal();
    Position();
    const ViewerGeometry g = GeometryFor(layout_, panelOpen_);
    const PixelPoint at = CentreIn(workArea_, g.window.Width(), g.window.Height());
    move(at.x, at.y);
    ReshapeRoundedWindow(*this, kCornerSize);
    update();
}

// ---- painting -----------------------------------------------------------------

QRect CPalladDlg::StripRect() const {
    return ToQRect(kLayouts[layout_].statusStrip);
}

void CPalladDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    BeginShapedPaint(p, *this);
    if (fullScreen_) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const AppKernelObject& k = Kernel();
    const LayoutGeometry& g = kLayouts[layout_];
    const QImage& background = backgrounds_[panelOpen_ ? 1 : 0];
    const PixelRect& backgroundRect = panelOpen_ ? g.extendedWindow : g.compactBackground;
    if (!background.isNull()) {
        p.drawImage(ToQRect(backgroundRect), background);
    }

    StatusStripContent content;
    content.status = status_;
    content.secondary = secondary_;
    content.gatewayShown = k.f_GatewayShown != 0;
    content.gatewayReachable = k.f_GatewayReachable != 0;
    content.onlineUsers = OnlineUserCount();
    content.alarmNumber = alarmNumber_;
    content.staleNotice = staleNotice_;
    strip_.Paint(p, layout_, content);

    p.setFont(StatusStripPainter::StatusFont());
    p.setPen(kIpColour);
    p.drawText(QPoint(g.ipTextX, g.ipTextY + QFontMetrics(p.font()).ascent()),
               QStringLiteral("IP:%1").arg(
                   remote::ViewerController::AddressLastNumber(g_Globals.serverAddress.Get())));

    PaintFrames(p);
    if (k.f_FirstImagePending && !picture_->isVisible()) {
        PaintLoginAnimation(p);
    }
}

void CPalladDlg::PaintFrames(QPainter& p) const {
    const PixelRect& r = kLayouts[layout_].picture;
    const int l = r.left, t = r.top, right = r.right, b = r.bottom;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (Kernel().f_FirstImagePending) {
        p.setPen(QColor(palette::kAccent.r, palette::kAccent.g, palette::kAccent.b));
        p.drawRect(l - 1, t - 1, r.Width() + 1, r.Height() + 1);
    }
    // The sunken frame: dark above and left, light below and right.
    p.setPen(kSunkenDark);
    p.drawLine(l - 2, t - 2, right, t - 2);
    p.drawLine(l - 2, t - 2, l - 2, b);
    p.setPen(kSunkenMid);
    p.drawLine(l - 1, t - 1, right - 1, t - 1);
    p.drawLine(l - 1, t - 1, l - 1, b - 1);
    p.setPen(kSunkenLight);
    p.drawLine(right, t - 1, right, b);
    p.drawLine(l - 1, b, right, b);
    p.restore();
}

void CPalladDlg::PaintLoginAnimation(QPainter& p) const {
    const PixelRect& pic = kLayouts[layout_].picture;
    const QRect area(pic.left + kAnimationLeft, pic.top + kAnimationTop,
                     kAnimationRight - kAnimationLeft, kAnimationBottom - kAnimationTop);
    p.save();
    p.setFont(StatusStripPainter::StatusFont());
    p.setPen(QColor(palette::kTextDim.r, palette::kTextDim.g, palette::kTextDim.b));
    const QString dots(animationPhase_ % 4, QLatin1Char('.'));
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(resources::LoadString(msg::kConnecting)) + dots);
    p.restore();
}

int CPalladDlg::OnlineUserCount() const {
    return remote::ViewerController::OnlineUserCount();
}

void CPalladDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rounded region follows every size change (not in full screen).
    if (!fullScreen_) {
        ReshapeRoundedWindow(*this, kCornerSize);
    }
}

// ---- pictures -------------------------------------------------------------------

void CPalladDlg::PresentPicture(const PresentedPicture& picture) {
    picture_->Present(picture);
}

std::uint32_t* CPalladDlg::PictureBuffer(int width, int height) {
    return picture_->WriteBuffer(width, height);
}

void CPalladDlg::OnPictureArrived() {
    NoteLastPicture();
    if (!picture_->isVisible()) {
        picture_->show();
        update();  // the first-picture frame goes
    }
    if (picture_->stale()) {
        CheckStale();
    }
    if (fullScreenPending_) {
        PerformFullScreenSwitch();
    }
}

void CPalladDlg::NoteLastPicture() {
    // From the view: pictures it puts on screen itself reach this thread
    // only now and then.
    if (picture_->presentedCount() > 0) {
        staleWatch_.OnPicture(picture_->lastPresentedTick(), picture_->lastPresentedTime());
    }
}

void CPalladDlg::CheckStale() {
    NoteLastPicture();
    const float rate = Kernel().f_LastFrameRate > 0 ? Kernel().f_LastFrameRate.load()
                                                    : static_cast<float>(Kernel().w_FrameRate);
    const bool stale = staleWatch_.IsStale(platform::GetTickCount(), rate);
    QString notice;
    if (stale) {
        char clock[16];
        const std::time_t last = staleWatch_.lastPictureTime();
        std::tm local{};
        localtime_r(&last, &local);
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
        notice = Text(text::kNoPictureSince).replace(QLatin1String("%s"), QLatin1String(clock));
    }
    picture_->SetStale(stale);
    if (notice != staleNotice_) {
        staleNotice_ = notice;
        if (!fullScreen_) {
            update(StripRect());
        }
    }
}

void CPalladDlg::closeEvent(QCloseEvent* event) {
    // Close button, Alt+F4 and the window manager's close all end the program
    // the same orderly way: settings saved, recordings closed, workers stopped.
    event->accept();
    if (loop_ != nullptr) {
        loop_->quit();
    }
}

}  // namespace travik::ui
