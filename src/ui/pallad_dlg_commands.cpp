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
#include "core/supervision.h"
#include "dialogs/application_info_dialog.h"
#include "dialogs/config/picture_adjust_dialog.h"
#include "dialogs/config/system_dialog.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "protocol/command_packet.h"
#include "protocol/command_transaction.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "session/relogin.h"
#include "ui/pallad_dlg.h"
#include "ui/panel_table.h"
#include "ui/picture_view.h"
#include "ui/remote_panel.h"
#include "ui/user_level_rights.h"
#include "ui/viewer_text_ids.h"
#include "ui/vtx_button.h"
#include "video/mailbox.h"

namespace travik::ui {
namespace {

constexpr std::size_t kConnectReLoginStack = 0x200;
constexpr std::uint32_t kNotifyAnswerWaitMs = 2000;
constexpr std::uint32_t kResetAnswerWaitMs = 2000;
constexpr std::uint32_t kReLoginStopWaitMs = 30;
constexpr std::uint32_t kReconnectSpreadMs = 2000;
// The red cross marks a hot-point click for about half a second.
constexpr std::uint16_t kHotPointMarkFrames = 12;

AppKernelObject& Kernel() {
    return *g_lpAppKernelObject;
}

// Command 3 or 4 with a number as its decimal text.
bool SendNumberCommand(protocol::CommandCode code, int value) {
    const std::string text = std::to_string(value);
    return protocol::SendSimpleCommand(
        code, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

QString TwoDigits(std::uint32_t value) {
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value % 100);
}

}  // namespace

void CPalladDlg::OnCommand(int id) {
    if (!MayUse(levelNumber_, static_cast<std::uint16_t>(id))) {
        return;
    }
    switch (id) {
        case kIdMinimize:
            showMinimized();
            break;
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
            OnChannel(1);
            break;
        case kIdChannel2:
            OnChannel(2);
            break;
        case kIdConnect:
            ConnectOrDisconnect();
            break;
        case kIdResolution:
            OnResolution();
            break;
        case kIdQuality:
            OnQuality();
            break;
        case kIdPictureAdjust:
            OpenPictureAdjustment();
            break;
        case kIdSnapshot:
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
            OnPower();
            break;
        case kCmdRetr:
            OnRetr();
            break;
        case kCmdHotPoint:
            Kernel().b_HotPointMode = Kernel().b_HotPointMode == 2 ? 1 : 2;
            break;
        default:
            break;
    }
}

void CPalladDlg::OnPanelKey(int slot) {
    switch (slot) {
        case kSlotTurbo:
            remote_.SetTurbo(!remote_.turbo());
            LoadPanelImages();
            break;
        case kSlotPtz:
            OnPtzToggle();
            break;
        case kSlotRetr:
            OnRetr();
            break;
        case kSlotDigitalZoom:
            if (remote_.DigitalZoom()) {
                zoomCursor_ = true;
                picture_->setCursor(Qt::CrossCursor);
            }
            break;
        default:
            remote_.PressKey(slot);
            break;
    }
}

// ---- the dialogs of other parts of the program ------------------------------------

void CPalladDlg::OpenConfigurationSheet() {
    dialogs::config::RunConfigurationSheet(this, &remote_);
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

void CPalladDlg::OnChannel(int channel) {
    AppKernelObject& k = Kernel();
    if (k.b_DeviceType != kDeviceTypeGeneric) {
        return;  // one channel only
    }
    protocol::CommandPacket packet{};
    protocol::PutNumberPayload(packet, channel);
    if (!protocol::SendCommandNoReply(
            static_cast<std::uint8_t>(protocol::CommandCode::kSelectChannel), packet, packet.size(),
            5)) {
        ShowMessage(msg::kChangeChannelFailed);
        return;
    }
    k.b_SelectedChannel = static_cast<std::uint8_t>(channel);
    channel_[0]->SetState(channel == 1 ? 1 : 0);
    channel_[1]->SetState(channel == 2 ? 1 : 0);
    OnRefreshLayout();
}

void CPalladDlg::OnResolution() {
    const int next = g_Globals.imageResolution == 1 ? 2 : 1;
    if (!SendNumberCommand(protocol::CommandCode::kSetResolution, next)) {
        ShowMessage(msg::kChangeResolutionFailed);
        return;  // the button and the setting stay as they were
    }
    g_Globals.imageResolution = next;
    tools_[1]->SetState(next == 2 ? 1 : 0);
}

void CPalladDlg::OnQuality() {
    AppKernelObject& k = Kernel();
    const int quality = k.b_ImageQualitySetting;
    const int next = quality >= 1 && quality < 3 ? quality + 1 : 1;
    if (!SendNumberCommand(protocol::CommandCode::kSetQuality, next)) {
        ShowMessage(msg::kChangeQualityFailed);
        return;
    }
    k.b_ImageQualitySetting = static_cast<std::uint8_t>(next);
    tools_[2]->SetState(next - 1);
}

void CPalladDlg::OnPower() {
    remote_.SetConnected(Kernel().f_ImageStreamOpen != 0);
    remote_.PowerKey();
}

void CPalladDlg::OnRetr() {
    // The engine posts the button's new state and label.
    remote_.RetrButton();
    SyncToggles();
}

void CPalladDlg::OnPtzToggle() {
    remote_.PtzButton();
    // Entering or leaving PTZ mode changes the channel's model, and with it
    // the panel.
    OnRefreshLayout();
}

void CPalladDlg::SyncToggles() {
    const AppKernelObject& k = Kernel();
    panel_->SetToggle(kSlotTurbo, remote_.turbo());
    panel_->SetToggle(kSlotPtz, remote_.inPtzMode(k.b_SelectedChannel == 2 ? 1 : 0));
    panel_->SetToggle(kSlotRetr, k.f_RETREnable != 0);
}

void CPalladDlg::OnPictureClick(QPoint windowPoint) {
    AppKernelObject& k = Kernel();
    if (k.b_HotPointMode != 2) {
        return;
    }
    const QRect r = picture_->geometry();
    const remote::PictureRect rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    if (!remote_.HotPointClick(windowPoint.x(), windowPoint.y(), rect, fullScreen_)) {
        return;
    }
    // The marker in picture pixels.
    const QSize size = picture_->PictureSize();
    if (!size.isEmpty() && r.width() > 0 && r.height() > 0) {
        k.w_HotPointX =
            static_cast<std::uint16_t>((windowPoint.x() - r.left()) * size.width() / r.width());
        k.w_HotPointY =
            static_cast<std::uint16_t>((windowPoint.y() - r.top()) * size.height() / r.height());
        k.w_HotPointMarkFrames = kHotPointMarkFrames;
    }
}

// ---- connect and disconnect -----------------------------------------------------

void CPalladDlg::ConnectOrDisconnect() {
    if (Kernel().f_ImageStreamOpen) {
        Disconnect();
    } else {
        Connect();
    }
}

void CPalladDlg::Connect() {
    SetStatusText(QStringLiteral("CONNECT!!"));
    tools_[0]->SetState(0);
    session::StartReLoginThread(kConnectReLoginStack);
}

void CPalladDlg::Disconnect() {
    AppKernelObject& k = Kernel();
    if (capture_ != nullptr) {
        capture_->OnDisconnect();
    }
    platform::StopThread(k.h_ReLoginThread, kReLoginStopWaitMs);
    if (k.f_ImageDataReceiving) {
        platform::SetEvent(k.h_NotifyGetJPEGImageThreadResetEvent);
        platform::WaitOne(k.h_FeedBackForNotifyResetEvent, kNotifyAnswerWaitMs);
        RequestPipelineReset(kResetAnswerWaitMs);
    }
    SetStatusText(QStringLiteral("DISCONNECT!!"));
    k.f_ImageStreamOpen = 0;
    secondary_.clear();
    tools_[0]->SetState(1);
    update(StripRect());
    if (k.w_UserLevel == 0 && k.b_DeviceType == kDeviceTypeMpeg2Dvr) {
        video::PostWindowMessage(video::kMailboxStopAlarmSound);
    }
}

void CPalladDlg::Reconnect() {
    // Spread the clients of one recorder over two seconds, without holding
    // the window up meanwhile.
    QTimer::singleShot(static_cast<int>(platform::GetTickCount() % kReconnectSpreadMs), this,
                       [this] {
                           if (Kernel().f_ImageStreamOpen) {
                               Disconnect();
                           }
                           Connect();
                       });
}

// ---- status line ------------------------------------------------------------------

void CPalladDlg::SetStatusText(const QString& text) {
    if (fullScreen_) {
        return;  // neither kept nor drawn
    }
    status_ = text;
    update(StripRect());
    if (statusObserver_) {
        statusObserver_(text);
    }
}

void CPalladDlg::StatusCode(std::uint32_t code, std::uint32_t value) {
    switch (code) {
        case session::kStatusElapsed:
            SetStatusText(QStringLiteral("ESCAPED TIME:") + TwoDigits(value / 60) +
                          QLatin1Char(':') + TwoDigits(value % 60));
            break;
        case session::kStatusStartLogin:
            SetStatusText(QStringLiteral("Start login"));
            break;
        case 2:
            SetStatusText(QStringLiteral("Server is too busy!! Try later !!"));
            break;
        case session::kStatusLoginFailed:
            SetStatusText(QStringLiteral("Login process is failed,wait a moment !!"));
            break;
        case session::kStatusConnected:
            tools_[0]->SetState(0);
            break;
        case session::kStatusDisconnected:
            tools_[0]->SetState(1);
            break;
        case session::kStatusTooManyUsers:
            SetStatusText(QStringLiteral(
                "System relogin too many times.Wait for 40 sec!!\nApplication will try again."));
            break;
        case session::kStatusGateway:
            if (!fullScreen_) {
                Kernel().f_GatewayShown = 1;
                update(StripRect());
            }
            break;
        default:
            break;
    }
}

// ---- the window port -------------------------------------------------------------

void CPalladDlg::OnWindowMessage(std::uint32_t id, std::uint32_t wParam, std::uint32_t lParam) {
    if (capture_ != nullptr && capture_->OnWindowMessage(id, wParam, lParam)) {
        return;
    }
    AppKernelObject& k = Kernel();
    switch (id) {
        case kMsgStatusCode:
            StatusCode(wParam, lParam);
            break;
        case kMsgLayoutChange: {
            // The picture size the recorder reports; only the NTSC sizes move
            // the window.
            const std::uint32_t code = wParam != 0 ? wParam : k.b_ResolutionCode.load();
            if (code == 4 || code == 3) {
                const int layout = code == 4 ? 0 : 1;
                g_Globals.imageResolution = code == 4 ? 1 : 2;
                k.w_WindowMode = static_cast<std::uint16_t>(layout);
                ApplyLayout(layout);
            }
            update();
            break;
        }
        case kMsgReconnect:
            Reconnect();
            break;
        case kMsgAlarmPictureSettings:
            AlarmPictureSettings();
            break;
        case kMsgRetrStateChanged:
            OnRetr();
            break;
        case kMsgTriggerCloseTime:
            remote_.TimedCommand();
            break;
        case kMsgPictureClick:
            OnPictureClick(QPoint(static_cast<int>(wParam), static_cast<int>(lParam)));
            break;
        case kMsgChannelAlarmAction: {
            // Posted with every such frame: one PTZ dialog at a time.
            static bool asking = false;
            if (!asking) {
                asking = true;
                OnPtzToggle();
                asking = false;
            }
            break;
        }
        case kMsgAlarmRecordStarted:
            tools_[5]->SetState(1);
            break;
        default:
            break;
    }
}

void CPalladDlg::AlarmPictureSettings() {
    AppKernelObject& k = Kernel();
    const auto quality = static_cast<int>(k.dw_AlarmTriggerQuality);
    if (quality != k.b_ImageQualitySetting &&
        !SendNumberCommand(protocol::CommandCode::kSetQuality, quality)) {
        return;
    }
    const auto resolution = static_cast<int>(k.dw_AlarmTriggerResolution);
    if (resolution != g_Globals.imageResolution) {
        SendNumberCommand(protocol::CommandCode::kSetResolution, resolution);
    }
}

void CPalladDlg::OnStatusText(const std::string& text) {
    SetStatusText(QString::fromStdString(text));
}

void CPalladDlg::OnSecondaryStatusText(const std::string& text) {
    const QString secondary = QString::fromStdString(text);
    if (secondary != secondary_) {
        secondary_ = secondary;
        update(StripRect());
    }
}

void CPalladDlg::OnButtonState(WindowButton button, int state, const std::optional<std::string>&) {
    switch (button) {
        case WindowButton::Connect:
            tools_[0]->SetState(state);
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
    if (alarmNumber_ != number) {
        alarmNumber_ = number;
        update(StripRect());
    }
}

void CPalladDlg::OnRefreshLayout() {
    const AppKernelObject& k = Kernel();
    const int channel = k.b_SelectedChannel == 2 ? 2 : 1;
    channel_[0]->SetState(channel == 1 ? 1 : 0);
    channel_[1]->SetState(channel == 2 ? 1 : 0);
    tools_[2]->SetState(std::clamp<int>(k.b_ImageQualitySetting, 1, 3) - 1);
    tools_[1]->SetState(g_Globals.imageResolution == 2 ? 1 : 0);
    const int layout = k.w_WindowMode < kLayoutCount ? k.w_WindowMode.load() : layout_;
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
    QAction* retr = menu.addAction(QString::fromStdString(resources::LoadString(kCmdRetr)));
    retr->setCheckable(true);
    retr->setChecked(Kernel().f_RETREnable != 0);
    QAction* hot = menu.addAction(QString::fromStdString(resources::LoadString(kCmdHotPoint)));
    hot->setCheckable(true);
    hot->setChecked(Kernel().b_HotPointMode == 2);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == full) {
        OnCommand(kCmdFullScreen);
    } else if (chosen == retr) {
        OnCommand(kCmdRetr);
    } else if (chosen == hot) {
        OnCommand(kCmdHotPoint);
    }
}

}  // namespace travik::ui
