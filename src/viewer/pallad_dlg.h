// CPalladDlg: the viewer window. A borderless skinned window with the live
// picture, the title and tool buttons, the status strip and, on demand, the
// recorder's remote-control panel; four fixed layouts (NTSC/PAL, VGA/QVGA)
// and three modes (compact, extended with the panel, full screen). Every
// button calls one engine operation; workers reach the window only through
// the window port (posted) and the picture hand-over.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "controller/viewer_controller.h"
#include "dialogs/player_start.h"
#include "remote/key_dispatch.h"
#include "rules/layout_geometry.h"
#include "viewer/stale_picture_watch.h"
#include "viewer/status_strip_painter.h"
#include "viewer/window_port_target.h"
#include "widgets/frameless.h"

class QEventLoop;
class QMenu;

namespace travik::capture {
class Capture;
}

namespace travik::ui {

class CVtxButton;
class PictureView;
class RemotePanel;

class CPalladDlg : public QWidget, public WindowPortTarget {
  public:
    // Control identifiers (also the buttons' object names).
    static constexpr int kIdMinimize = 8200;
    static constexpr int kIdFullScreen = 8201;
    static constexpr int kIdClose = 8202;
    static constexpr int kIdAppInfo = 8203;
    static constexpr int kIdChannel1 = 8210;
    static constexpr int kIdChannel2 = 8211;
    static constexpr int kIdConnect = 1001;
    static constexpr int kIdResolution = 1122;
    static constexpr int kIdQuality = 1123;
    static constexpr int kIdPictureAdjust = 1124;
    static constexpr int kIdSnapshot = 1049;
    static constexpr int kIdRecord = 1047;
    static constexpr int kIdSystemConfig = 1048;
    static constexpr int kIdPower = 8311;
    static constexpr int kIdOpenPanel = 8192;
    static constexpr int kIdClosePanel = 8193;
    // Commands of the popup menu.
    static constexpr int kCmdFullScreen = 32773;
    static constexpr int kCmdRetr = 32781;
    static constexpr int kCmdHotPoint = 32782;
    // A click in the picture while the PTZ hot point is on (x, y in window
    // pixels); the window's own clicks take the same way.
    static constexpr std::uint32_t kMsgPictureClick = 0x40A;

    // Window start: level, layout, controls, skin, panel and the picture
    // pipeline's start. `capture` (may be null) takes the snapshot, record
    // and alarm messages.
    explicit CPalladDlg(capture::Capture* capture = nullptr, QWidget* parent = nullptr);
    ~CPalladDlg() override;

    // Shows the window and returns once it has been closed.
    void Run();

    // ---- layouts and modes (GUI thread) --------------------------------
    void ApplyLayout(int layout);
    void OpenPanel();
    void ClosePanel();
    void ToggleFullScreen();
    void SetFullScreen(bool on);

    // ---- the dialogs of the other parts of the program ------------------
    void OpenConfigurationSheet();
    void OpenPictureAdjustment();
    void OpenApplicationInfo();

    // ---- state, for tests and tools --------------------------------------
    int layout() const { return layout_; }
    int panelStyle() const;
    bool panelOpen() const { return panelOpen_; }
    bool fullScreen() const { return fullScreen_; }
    bool fullScreenPending() const { return fullScreenPending_; }
    QString StatusText() const { return status_; }
    QString SecondaryStatusText() const { return secondary_; }
    QString StaleNotice() const { return staleNotice_; }
    // A control by identifier: title, channel, tool, panel buttons, or a
    // panel key by its command identifier; nullptr when there is none.
    CVtxButton* Control(int id) const;
    CVtxButton* PanelKey(int slot) const;
    PictureView* picture() const { return picture_; }
    remote::RemoteControl& remote() { return controller_.remote(); }
    remote::ViewerController& controller() { return controller_; }
    // Sees every status line the window shows (headless runs print them).
    void SetStatusObserver(std::function<void(const QString&)> observer) {
        statusObserver_ = std::move(observer);
    }
    // Replaces the PTZ selection dialog (tests).
    void SetPtzDialog(remote::PtzDialogFn dialog) { ptzDialog_ = std::move(dialog); }
    // How the alarm list starts the record player (tests catch it here).
    void SetPlayerStarter(dialogs::StartPlayer start) { startPlayer_ = std::move(start); }
    // The popup menu's desktop-notifications switch: whether they are on,
    // and turning them on or off. Without it the menu has no such item.
    struct NotificationSwitch {
        std::function<bool()> on;
        std::function<void(bool)> set;
    };
    void SetNotificationSwitch(NotificationSwitch sw) { notificationSwitch_ = std::move(sw); }

    // ---- WindowPortTarget (GUI thread, PresentPicture on the message thread)
    void OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) override;
    void OnStatusText(const std::string& text) override;
    void OnSecondaryStatusText(const std::string& text) override;
    void OnButtonState(WindowButton button, int state,
                       const std::optional<std::string>& toolTip) override;
    void OnAlarmNumber(std::uint8_t number) override;
    void OnRefreshLayout() override;
    void PresentPicture(const PresentedPicture& picture) override;
    std::uint32_t* PictureBuffer(int width, int height) override;  // the message thread

    // ---- commands (GUI thread) -----------------------------------------
    void OnCommand(int id);
    void OnPanelKey(int slot);
    void ConnectOrDisconnect();
    void StatusCode(std::uint32_t code, std::uint32_t value);
    void SetStatusText(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Start-up.
    void CreateControls();
    void LoadControlImages();
    void SetToolTips();
    // ApplyLayout step 1 and 2.
    void LoadPanelImages();
    void Position();
    void PlaceWindow(const PixelRect& rect);
    void ShowControls(bool shown);
    void PerformFullScreenSwitch();
    void LeaveFullScreen();
    bool MayOpenPanel() const;

    // Commands.
    void OnSlot(remote::ViewerPath path, int slot, bool autoRepeat);
    void AskPtz();
    void OnPictureClick(QPoint windowPoint);
    void Reconnect();
    void ShowNotAvailable();
    void OnRecordButton();
    // The controller, told what is on screen now.
    remote::ViewerController& Controller();
    void SyncToggles();

    // Painting and status.
    void PaintFrames(QPainter& p) const;
    void PaintLoginAnimation(QPainter& p) const;
    void CheckStale();
    void NoteLastPicture();
    void OnPictureArrived();
    int OnlineUserCount() const;
    QRect StripRect() const;

    // ---- state (GUI thread) --------------------------------------------
    capture::Capture* capture_;
    remote::PtzDialogFn ptzDialog_;
    remote::ViewerController controller_;
    int layout_ = 0;
    int levelNumber_ = 0;
    bool panelOpen_ = false;
    bool fullScreen_ = false;
    bool fullScreenPending_ = false;
    bool zoomCursor_ = false;
    bool sheetOpen_ = false;
    PixelRect workArea_{0, 0, 0, 0};
    QString status_, secondary_, staleNotice_;
    int alarmNumber_ = 0;
    int animationPhase_ = 0;
    // What the panel keys hold: reloaded only when one of these changes.
    int loadedStyle_ = -1, loadedLayout_ = -1;
    bool loadedTurbo_ = false;

    std::array<CVtxButton*, 4> title_{};  // 8200, 8201, 8202, 8203
    std::array<CVtxButton*, 2> channel_{};
    std::array<CVtxButton*, kToolButtonCount> tools_{};
    CVtxButton* power_ = nullptr;  // only for a level that may use it
    CVtxButton* openPanel_ = nullptr;
    CVtxButton* closePanel_ = nullptr;
    std::unique_ptr<RemotePanel> panel_;
    PictureView* picture_ = nullptr;
    StatusStripPainter strip_;
    std::array<QImage, 2> backgrounds_;  // compact, extended, of backgroundLayout_
    int backgroundLayout_ = -1;

    QTimer animationTimer_;
    QTimer staleTimer_;
    QTimer fullScreenFallback_;
    StalePictureWatch staleWatch_;
    WindowMover mover_;
    QEventLoop* loop_ = nullptr;
    std::function<void(const QString&)> statusObserver_;
    dialogs::StartPlayer startPlayer_ = dialogs::StartPlayerDetached;
    NotificationSwitch notificationSwitch_;
};

}  // namespace travik::ui
