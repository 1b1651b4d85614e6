// The viewer window's mouse and keyboard: moving the window, clicks in the
// picture, the keyboard shortcuts and the popup menu.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "capture/capture.h"
#include "core/app_kernel_object.h"
#include "dialogs/alarm_list_dialog.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "viewer/pallad_dlg.h"
#include "viewer/picture_view.h"
#include "viewer/viewer_shortcuts.h"

namespace travik::ui {
namespace {

AppKernelObject& Kernel() {
    return *g_lpAppKernelObject;
}

}  // namespace

// ---- mouse and keys ----------------------------------------------------------------

void CPalladDlg::mousePressEvent(QMouseEvent* event) {
    // The window is only dragged outside full screen; moves and releases are still forwarded to
    // mover_.
    if (!fullScreen_) {
        mover_.Press(*this, *event);
    }
}

void CPalladDlg::mouseMoveEvent(QMouseEvent* event) {
    mover_.Move(*this, *event);
}

void CPalladDlg::mouseReleaseEvent(QMouseEvent*) {
    mover_.Release();
}

bool CPalladDlg::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only widgets inside this window are handled; events for anything else pass through
    // untouched.
    if (widget == nullptr || widget->window() != this) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // A click anywhere stops the alarm sound.
                if (capture_ != nullptr) {
                    capture_->OnLeftClick();
                }
                if (widget == picture_) {
                    // The position is mapped from the picture's coordinates into the dialog's
                    // before the click is handled.
                    OnPictureClick(picture_->mapTo(this, mouse->position().toPoint()));
                }
            }
            // Returning false lets the clicked widget still receive the press.
            return false;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Return and Enter never reach any widget of this window.
                return true;  // swallowed
            }
            return false;
        }
        default:
            return false;
    }
}

void CPalladDlg::keyPressEvent(QKeyEvent* event) {
    // Escape is handled before the shortcut lookup, so it never maps to a shortcut action.
    if (event->key() == Qt::Key_Escape) {
        // One press leaves both: the zoom cursor first, then full screen.
        if (zoomCursor_) {
            zoomCursor_ = false;
            picture_->unsetCursor();
        }
        if (fullScreen_ || fullScreenPending_) {
            SetFullScreen(false);
        }
        return;
    }
    // Auto-repeated Space is dropped, so holding it acts only once.
    if (event->isAutoRepeat() && event->key() == Qt::Key_Space) {
        return;
    }
    // Only the first press of a held L opens the alarm list.
    if (event->key() == Qt::Key_L && !event->isAutoRepeat()) {
        dialogs::ShowAlarmList(this, startPlayer_);
        return;
    }
    // The same key can mean different actions depending on the panel style.
    const Shortcut shortcut = ShortcutForKey(event->key(), panelStyle());
    switch (shortcut.action) {
        case Shortcut::Action::FullScreen:
            ToggleFullScreen();
            return;
        case Shortcut::Action::Snapshot:
            // The shortcut demands the same right as the snapshot button.
            if (controller_.MayUseControl(kIdSnapshot)) {
                OnCommand(kIdSnapshot);
            }
            return;
        case Shortcut::Action::PanelKey:
            // The rights and the open panel are the controller's check.
            OnSlot(remote::ViewerPath::Shortcut, shortcut.slot, event->isAutoRepeat());
            return;
        case Shortcut::Action::None:
            // Keys with no shortcut go on to the base class.
            QWidget::keyPressEvent(event);
            return;
    }
}

void CPalladDlg::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat's own releases are not the key let go.
    if (!event->isAutoRepeat()) {
        // Pairs with the press handled through OnSlot: letting go of a panel key tells the
        // controller the slot was released.
        const Shortcut shortcut = ShortcutForKey(event->key(), panelStyle());
        if (shortcut.action == Shortcut::Action::PanelKey) {
            controller_.ReleaseSlot(shortcut.slot);
        }
    }
    QWidget::keyReleaseEvent(event);
}

// ---- popup menu -------------------------------------------------------------------

void CPalladDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The menu lives on the stack; exec below blocks until an entry is chosen or the menu is
    // dismissed.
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
    QAction* notifications = nullptr;
    // The entry appears only when both callbacks of notificationSwitch_ are present.
    if (notificationSwitch_.on && notificationSwitch_.set) {
        notifications = menu.addAction(
            QString::fromStdString(resources::LoadString(msg::kDesktopNotificationsMenu)));
        notifications->setObjectName(QStringLiteral("notifications"));
        notifications->setCheckable(true);
        notifications->setChecked(notificationSwitch_.on());
    }
    QAction* chosen = menu.exec(event->globalPos());
    // Dismissing the menu returns null; entries not added stay null too, so they can never match a
    // chosen action below.
    if (chosen == nullptr) {
        return;
    }
    if (chosen == notifications) {
        // The action ticked itself: its state is the user's choice.
        notificationSwitch_.set(notifications->isChecked());
    } else if (chosen == alarms) {
        dialogs::ShowAlarmList(this, startPlayer_);
    } else if (chosen == full) {
        // Full screen goes through OnCommand, the same path as its button.
        OnCommand(kCmdFullScreen);
    } else if (chosen == retr) {
        OnCommand(kCmdRetr);
    } else if (chosen == hot) {
        OnCommand(kCmdHotPoint);
    }
}

}  // namespace travik::ui
