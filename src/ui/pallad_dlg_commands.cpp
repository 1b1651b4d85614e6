// The viewer window's commands: its buttons, the panel keys, the popup menu,
// and the messages that workers post to it.
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <string>

#include "capture/capture.h"
#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/messages.h"
#include "dialogs/alarm_list_dialog.h"
#include "dialogs/application_info_dialog.h"
#include "dialogs/config/picture_adjust_dialog.h"
#include "dialogs/config/system_dialog.h"
#include "platform/clock.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "session/relogin.h"
#include "ui/pallad_dlg.h"
#include "ui/panel_table.h"
#include "ui/picture_view.h"
#include "ui/remote_panel.h"
#include "ui/viewer_text_ids.h"
#include "ui/vtx_button.h"

namespace travik::ui {
namespace {

// The reconnect delay is the tick count modulo this value, so 0 to 1999 ms.
constexpr std::uint32_t kReconnectSpreadMs = 2000;
// The red cross marks a hot-point click for about half a second.
constexpr std::uint16_t kHotPointMarkFrames = 12;

AppKernelObject& Kernel() {
    return *g_lpAppKernelObject;
}

}  // namespace

void CPalladDlg::OnCommand(int id) {
    // Every command first passes the controller's permission check for its id; a refused id does
    // nothing, not even a message.
    if (!controller_.MayUseControl(id)) {
        return;
    }
    switch (id) {
        case kIdMinimize:
            showMinimized();
            break;
        // The button id and the popup-menu command both toggle full screen.
        case kIdFullScreen:
        case kCmdFullScreen:
            ToggleFullScreen();
            break;
        case kIdClose:
            close();
            break;
        case kIdAppInfo:
            OpenApplicationInfo();
            break;
        case kIdChannel1:
            Controller().SelectChannel(1);
            break;
        case kIdChannel2:
            Controller().SelectChannel(2);
            break;
        case kIdConnect:
            ConnectOrDisconnect();
            break;
        case kIdResolution:
            Controller().ToggleResolution();
            break;
        case kIdQuality:
            Controller().ToggleQuality();
            break;
        case kIdPictureAdjust:
            OpenPictureAdjustment();
            break;
        case kIdSnapshot:
            // Snapshot and Record need a capture object; without one, they show the not-available
            // message.
            if (capture_ != nullptr) {
                capture_->OnSnapshotButton();
            } else {
                ShowNotAvailable();
            }
            break;
        case kIdRecord:
            if (capture_ != nullptr) {
                capture_->OnRecordButton();
            } else {
                ShowNotAvailable();
            }
            break;
        case kIdSystemConfig:
            OpenConfigurationSheet();
            break;
        case kIdOpenPanel:
            OpenPanel();
            break;
        case kIdClosePanel:
            ClosePanel();
            break;
        case kIdPower:
            Controller().Power();
            break;
        case kCmdRetr:
            // Only for the levels whose panel offers it.
            if (Controller().PopupRetr()) {
                // The toggles are re-synced only when PopupRetr reports a change.
                SyncToggles();
            }
            break;
        case kCmdHotPoint:
            Controller().PopupHotPoint();
            break;
        default:
            break;
    }
}

void CPalladDlg::OnPanelKey(int slot) {
    // Panel keys take the same slot path as other presses, never as auto-repeat.
    OnSlot(remote::ViewerPath::PanelButton, slot, false);
}

void CPalladDlg::OnSlot(remote::ViewerPath path, int slot, bool autoRepeat) {
    using Outcome = remote::ViewerController::SlotOutcome;
    // Only four outcomes change the window. Turbo reloads the panel images and AskPtz asks for
    // PTZ. R.E.T.R. re-syncs the toggles, and ZoomCursor arms zoom with a cross cursor.
    switch (Controller().PressSlot(path, slot, autoRepeat)) {
        case Outcome::TurboChanged:
            LoadPanelImages();
            break;
        case Outcome::AskPtz:
            AskPtz();
            break;
        case Outcome::RetrChanged:
            SyncToggles();
            break;
        case Outcome::ZoomCursor:
            zoomCursor_ = true;
            picture_->setCursor(Qt::CrossCursor);
            break;
        case Outcome::None:
        case Outcome::Sent:
        case Outcome::Merged:
            break;
    }
}

void CPalladDlg::AskPtz() {
    const int channel = remote::CurrentChannelIndex();
    // Without a ptzDialog_ callback the answer is Cancel, and the controller is still told.
    const remote::PtzAnswer answer =
        ptzDialog_ ? ptzDialog_(remote().ptzNumber(channel)) : remote::PtzAnswer::Cancel();
    // The mode change comes back as a layout refresh.
    controller_.PtzAnswered(answer);
}

// ---- the dialogs of other parts of the program ------------------------------------

void CPalladDlg::OpenConfigurationSheet() {
    // The configuration is read on the command worker; the sheet opens
    // when it has come (kMsgConfigurationRead).
    controller_.ReadConfiguration();
}

void CPalladDlg::OpenPictureAdjustment() {
    dialogs::config::RunPictureAdjustment(this);
}

void CPalladDlg::OpenApplicationInfo() {
    dialogs::RunApplicationInfo(this);
}

void CPalladDlg::ShowNotAvailable() {
    ShowMessage(text::kNotAvailableYet);
}

// ---- buttons ---------------------------------------------------------------------

void CPalladDlg::SyncToggles() {
    const AppKernelObject& k = Kernel();
    // All three toggles are read afresh from the remote state and the kernel. The PTZ mode is read
    // for channel index 1 when channel 2 is selected, else index 0.
    panel_->SetToggle(kSlotTurbo, remote().turbo());
    panel_->SetToggle(kSlotPtz, remote().inPtzMode(k.b_SelectedChannel == 2 ? 1 : 0));
    panel_->SetToggle(kSlotRetr, k.f_RETREnable != 0);
}

void CPalladDlg::OnPictureClick(QPoint windowPoint) {
    // QRect's right and bottom are inclusive, so one is added. Example: a 640x480 picture at (10,
    // 20) passes 10, 20, 650, 500.
    const QRect r = picture_->geometry();
    const QSize size = picture_->PictureSize();
    const auto mark = Controller().PictureClick(windowPoint.x(), windowPoint.y(),
                                                {r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                                                fullScreen_, size.width(), size.height());
    // The mark is kept only when the controller returned one and the picture has a size.
    if (mark && !size.isEmpty()) {
        AppKernelObject& k = Kernel();
        k.w_HotPointX = mark->x;
        k.w_HotPointY = mark->y;
        k.w_HotPointMarkFrames = kHotPointMarkFrames;
    }
}

// ---- connect and disconnect -----------------------------------------------------

void CPalladDlg::ConnectOrDisconnect() {
    // The hand-shakes run on the command worker; the button shows busy
    // until they are done.
    Controller().ConnectOrDisconnect();
}

void CPalladDlg::Reconnect() {
    // Spread the clients of one recorder over two seconds, without holding
    // the window up meanwhile.
    QTimer::singleShot(static_cast<int>(platform::GetTickCount() % kReconnectSpreadMs), this,
                       [this] { Controller().Reconnect(); });
}

// ---- status line ------------------------------------------------------------------

void CPalladDlg::SetStatusText(const QString& text) {
    if (fullScreen_) {
        return;  // neither kept nor drawn
    }
    // The text is kept and only the strip is repainted; the observer sees every kept text.
    status_ = text;
    update(StripRect());
    if (statusObserver_) {
        statusObserver_(text);
    }
}

void CPalladDlg::StatusCode(std::uint32_t code, std::uint32_t value) {
    switch (code) {
        // Connected sets the connect button to state 0, tells the controller and re-syncs the
        // toggles; Disconnected sets state 1.
        case session::kStatusConnected:
            tools_[0]->SetState(0);
            controller_.OnLoggedIn();
            SyncToggles();
            break;
        case session::kStatusDisconnected:
            tools_[0]->SetState(1);
            break;
        case session::kStatusGateway:
            // The gateway notice is set and drawn only outside full screen.
            if (!fullScreen_) {
                Kernel().f_GatewayShown = 1;
                update(StripRect());
            }
            break;
        default:
            // Other codes go through StatusCodeText; an empty text leaves the status line
            // unchanged.
            if (const std::string text = remote::ViewerController::StatusCodeText(code, value);
                !text.empty()) {
                SetStatusText(QString::fromStdString(text));
            }
            break;
    }
}

// ---- the window port -------------------------------------------------------------

void CPalladDlg::OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) {
    // The capture object sees each message first and consumes the ones it handles.
    if (capture_ != nullptr && capture_->OnWindowMessage(id, wParam, lParam)) {
        return;
    }
    AppKernelObject& k = Kernel();
    switch (id) {
        case kMsgStatusCode:
            StatusCode(wParam, lParam);
            break;
        case kMsgLayoutChange: {
            // The picture size the recorder reports.
            const std::uint32_t code = wParam != 0 ? wParam : k.b_ResolutionCode.load();
            if (const auto layout = remote::ViewerController::LayoutForResolutionCode(code)) {
                g_Globals.imageResolution = *layout == 0 ? 1 : 2;
                k.w_WindowMode = static_cast<std::uint16_t>(*layout);
                ApplyLayout(*layout);
            }
            update();
            break;
        }
        case kMsgReconnect:
            Reconnect();
            break;
        case kMsgAlarmPictureSettings:
            controller_.OnAlarmPictureSettings();
            break;
        case kMsgRetrStateChanged:
            // The recorder's state, not a toggle.
            controller_.OnRetrState(wParam != 0);
            SyncToggles();
            break;
        case kMsgTriggerCloseTime:
            controller_.OnTriggerCloseTime();
            break;
        case remote::ViewerController::kMsgConfigurationRead:
            // The sheet opens only for a non-zero wParam, and sheetOpen_ keeps a second sheet from
            // opening while one runs.
            if (wParam != 0 && !sheetOpen_) {
                sheetOpen_ = true;
                dialogs::config::RunReadConfigurationSheet(this, &remote());
                sheetOpen_ = false;
            }
            break;
        case kMsgPictureClick:
            OnPictureClick(QPoint(static_cast<int>(wParam), static_cast<int>(lParam)));
            break;
        case kMsgChannelAlarmAction: {
            // Posted with every such frame: one PTZ dialog at a time.
            static bool asking = false;
            if (!asking && remote().PtzMayAsk()) {
                asking = true;
                AskPtz();
                asking = false;
            }
            break;
        }
        case kMsgAlarmRecordStarted:
            // tools_[5] is the record button, the same one OnButtonState drives for Record.
            tools_[5]->SetState(1);
            break;
        default:
            break;
    }
}

void CPalladDlg::OnStatusText(const std::string& text) {
    SetStatusText(QString::fromStdString(text));
}

void CPalladDlg::OnSecondaryStatusText(const std::string& text) {
    const QString secondary = QString::fromStdString(text);
    // The strip is repainted only when the secondary text changed.
    if (secondary != secondary_) {
        secondary_ = secondary;
        update(StripRect());
    }
}

void CPalladDlg::OnButtonState(WindowButton button, int state, const std::optional<std::string>&) {
    switch (button) {
        case WindowButton::Connect:
            // Busy while the hand-shake runs: the click is taken, the button
            // waits for its outcome.
            if (state == kButtonBusy) {
                // The tool tip argument is not used here. Outside busy, the button is released,
                // re-enabled by permission and given the state.
                tools_[0]->SetBusy(true);
            } else {
                tools_[0]->SetBusy(false);
                tools_[0]->setEnabled(controller_.MayUseControl(kIdConnect));
                tools_[0]->SetState(state);
            }
            break;
        case WindowButton::Record:
            // Its two tool tips follow the state.
            tools_[5]->SetState(state);
            break;
        case WindowButton::Retr:
            // The key's own two tool tips, in the user's language, follow
            // the state.
            panel_->SetToggle(kSlotRetr, state != 0);
            break;
        case WindowButton::ChannelSelect:
            // State 1 lights the first channel button and 2 the second; any other value clears
            // both.
            channel_[0]->SetState(state == 1 ? 1 : 0);
            channel_[1]->SetState(state == 2 ? 1 : 0);
            break;
        case WindowButton::Quality:
            tools_[2]->SetState(state);
            break;
        case WindowButton::Resolution:
            tools_[1]->SetState(state);
            break;
    }
}

void CPalladDlg::OnAlarmNumber(std::uint8_t number) {
    // The strip is repainted only when the number changed.
    if (alarmNumber_ != number) {
        alarmNumber_ = number;
        update(StripRect());
    }
}

void CPalladDlg::OnRefreshLayout() {
    const AppKernelObject& k = Kernel();
    // Any selected channel other than 2 counts as channel 1.
    const int channel = k.b_SelectedChannel == 2 ? 2 : 1;
    channel_[0]->SetState(channel == 1 ? 1 : 0);
    channel_[1]->SetState(channel == 2 ? 1 : 0);
    // Quality is clamped to 1..3 and made zero-based: 0 gives state 0, 5 gives state 2.
    tools_[2]->SetState(std::clamp<int>(k.b_ImageQualitySetting, 1, 3) - 1);
    tools_[1]->SetState(g_Globals.imageResolution == 2 ? 1 : 0);
    // An out-of-range w_WindowMode keeps the current layout_.
    const int layout = k.w_WindowMode < kLayoutCount ? k.w_WindowMode.load() : layout_;
    // The style is read before ApplyLayout, so the tool tips are reset only when the layout
    // changed the panel style.
    const int style = loadedStyle_;
    ApplyLayout(layout);
    if (style != panelStyle()) {
        SetToolTips();
    }
    if (fullScreen_) {
        PerformFullScreenSwitch();  // the picture's shape may have changed
    }
}

// ---- popup menu -------------------------------------------------------------------

void CPalladDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("_POP_UP_"));
    QAction* full = menu.addAction(QString::fromStdString(resources::LoadString(kCmdFullScreen)));
    full->setShortcut(QKeySequence(Qt::Key_F11));
    full->setCheckable(true);
    full->setChecked(fullScreen_);
    // R.E.T.R. and the hot point only for the levels whose panel offers them.
    QAction* retr = nullptr;
    if (Controller().MenuOffersRetr()) {
        retr = menu.addAction(QString::fromStdString(resources::LoadString(kCmdRetr)));
        retr->setCheckable(true);
        retr->setChecked(Kernel().f_RETREnable != 0);
    }
    QAction* hot = nullptr;
    if (controller_.MenuOffersHotPoint()) {
        hot = menu.addAction(QString::fromStdString(resources::LoadString(kCmdHotPoint)));
        hot->setCheckable(true);
        hot->setChecked(Kernel().b_HotPointMode == 2);
    }
    QAction* alarms =
        menu.addAction(QString::fromStdString(resources::LoadString(msg::kAlarmListMenu)));
    alarms->setShortcut(QKeySequence(Qt::Key_L));
    // exec blocks until an action is picked or the menu is dismissed, and returns null on
    // dismissal.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == nullptr) {
        return;
    }
    // The alarm list opens directly; the other choices go through OnCommand, so its permission
    // check applies to them.
    if (chosen == alarms) {
        dialogs::ShowAlarmList(this);
    } else if (chosen == full) {
        OnCommand(kCmdFullScreen);
    } else if (chosen == retr) {
        OnCommand(kCmdRetr);
    } else if (chosen == hot) {
        OnCommand(kCmdHotPoint);
    }
}

}  // namespace travik::ui
