/*
 * Draws a button from bitmaps: either three fixed images (normal, mouse-over, held) or per-state
 * pairs of normal and mouse-over images, chosen by style bits. The press, release, hover and leave
 * handlers and the state setters record the image to show in shown_ through Show, which queues a
 * repaint. paintEvent chooses the image anew from the style only when the down, focus or enabled
 * state changed or redraw_ is set, and then draws it at the origin. A tool tip split on newlines
 * follows stateIndex_.
 */
#include "widgets/vtx_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/trace.h"
#include "widgets/skin.h"

namespace travik::ui {
namespace {

// A busy button's image shows through to the background at this strength.
constexpr double kBusyOpacity = 0.4;

}  // namespace

CVtxButton::CVtxButton(QWidget* parent) : QAbstractButton(parent) {
    // Hover images need moves without a pressed button.
    setMouseTracking(true);
    // Owner-drawn images have no focus look: keyboard focus would be
    // invisible, so the dialogs' keys (Return, Escape) drive them instead.
    setFocusPolicy(Qt::NoFocus);
}

bool CVtxButton::LoadButtonBitmap(const QString& flat, const QString& focus,
                                  const QString& selected, std::uint16_t style) {
    // Old images are dropped before loading, so after a failure the button keeps only the images
    // read before the bad file. redraw_ makes the next paint choose its image again.
    flat_ = QImage();
    focus_ = QImage();
    selected_ = QImage();
    redraw_ = true;
    update();
    for (auto [target, file] :
         {std::pair{&flat_, &flat}, std::pair{&focus_, &focus}, std::pair{&selected_, &selected}}) {
        *target = LoadImageForScreen(*file);
        if (target->isNull()) {
            TRACE("CVtxButton: cannot load %s\n", qPrintable(*file));
            return false;
        }
    }
    // The style is set only after all three images loaded, so a failed load keeps the old style.
    style_ = style;
    return true;
}

bool CVtxButton::LoadButtonBitmap(int count, const QStringList& names, std::uint16_t style) {
    // A negative count gives no states. Both vectors have the same size, so ImageOf indexes either
    // one by the same state.
    stateNormal_.assign(static_cast<std::size_t>(std::max(count, 0)), QImage());
    stateOver_.assign(stateNormal_.size(), QImage());
    redraw_ = true;
    update();
    for (int i = 0; i < count; ++i) {
        const QString normal = 2 * i < names.size() ? names[2 * i] : QString();
        const QString over = 2 * i + 1 < names.size() ? names[2 * i + 1] : QString();
        stateNormal_[i] = LoadImageForScreen(normal);
        // The mouse-over image is read only when the normal one loaded. Otherwise it stays null
        // and the check below fails for this state.
        if (!stateNormal_[i].isNull()) {
            stateOver_[i] = LoadImageForScreen(over);
        }
        if (stateNormal_[i].isNull() || stateOver_[i].isNull()) {
            TRACE("CVtxButton: cannot load state %d images\n", i);
            return false;
        }
    }
    style_ = style;
    // Keeps the index inside the new state count: for example, index 3 after loading 2 states
    // becomes 0.
    if (stateIndex_ >= count) {
        stateIndex_ = 0;
    }
    UpdateToolTip();
    return true;
}

bool CVtxButton::SetState(int index) {
    // An out-of-range index keeps the old state. That state is still shown, and the result says
    // whether any states exist.
    if (index >= 0 && index < StateCount()) {
        stateIndex_ = index;
    }
    Show({Image::StateNormal, stateIndex_});
    UpdateToolTip();
    return !stateNormal_.empty();
}

void CVtxButton::NextState() {
    const int count = StateCount();
    // Wraps to 0 past the last state, and stays 0 when there are no states. With 3 states the
    // order is 0, 1, 2, 0.
    stateIndex_ = count > 0 && stateIndex_ + 1 < count ? stateIndex_ + 1 : 0;
    Show({Image::StateNormal, stateIndex_});
    UpdateToolTip();
}

void CVtxButton::Toggle() {
    up_ = !up_;
    Show({up_ ? Image::Flat : Image::Selected, 0});
}

void CVtxButton::CycleState() {
    // Any index other than 0 or 1 falls to the normal image and restarts at 0. This includes an
    // index left over from per-state images.
    switch (stateIndex_) {
        case 0:
            Show({Image::Focus, 0});
            stateIndex_ = 1;
            break;
        case 1:
            Show({Image::Selected, 0});
            stateIndex_ = 2;
            break;
        default:
            Show({Image::Flat, 0});
            stateIndex_ = 0;
            break;
    }
    UpdateToolTip();
}

void CVtxButton::SetToolTipText(const QString& text) {
    toolTips_ = text.split('\n');
    UpdateToolTip();
}

void CVtxButton::UpdateToolTip() {
    if (toolTips_.isEmpty()) {
        return;
    }
    // The index is clamped to the last text: with "on\noff" and state 3, "off" is used. A single
    // text serves every state.
    setToolTip(toolTips_[std::min<qsizetype>(stateIndex_, toolTips_.size() - 1)]);
}

bool CVtxButton::TracksHover() const {
    return HasStyle(kStyleHover | kStyleAdvance | kStylePushHover | kStyleProgram);
}

void CVtxButton::Show(Shown shown) {
    shown_ = shown;
    update();
}

// Returns null for None or for a state past the vectors; paintEvent then draws nothing.
const QImage* CVtxButton::ImageOf(Shown shown) const {
    const auto index = static_cast<std::size_t>(shown.state);
    switch (shown.image) {
        case Image::Flat:
            return &flat_;
        case Image::Focus:
            return &focus_;
        case Image::Selected:
            return &selected_;
        case Image::StateNormal:
            return index < stateNormal_.size() ? &stateNormal_[index] : nullptr;
        case Image::StateOver:
            return index < stateOver_.size() ? &stateOver_[index] : nullptr;
        case Image::None:
            break;
    }
    return nullptr;
}

CVtxButton::Shown CVtxButton::ChooseForItemState() const {
    // States 0 and above 3 keep whatever image is shown now.
    if (HasStyle(kStyleIndexed)) {
        switch (stateIndex_) {
            case 1:
                return {Image::Flat, 0};
            case 2:
                return {Image::Focus, 0};
            case 3:
                return {Image::Selected, 0};
            default:
                return shown_;
        }
    }
    // Push styles always follow up_. The cycle, advance and program choices apply only without a
    // push bit.
    if (!HasStyle(kStylePush | kStylePushHover)) {
        if (HasStyle(kStyleCycle)) {
            return {stateIndex_ == 0   ? Image::Flat
                    : stateIndex_ == 1 ? Image::Focus
                                       : Image::Selected,
                    0};
        }
        if (HasStyle(kStyleAdvance | kStyleProgram)) {
            return {Image::StateNormal, stateIndex_};
        }
    }
    return {up_ ? Image::Flat : Image::Selected, 0};
}

void CVtxButton::paintEvent(QPaintEvent*) {
    // The system asks for a drawing with the button's item state; a drawing
    // is chosen anew only when that state changed (or a redraw is due), so
    // a hover image stays up when only part of the button is repainted.
    const ItemState state{isDown(), hasFocus(), !isEnabled()};
    if (redraw_ || state != lastItemState_) {
        lastItemState_ = state;
        redraw_ = false;
        shown_ = ChooseForItemState();
    }
    const QImage* image = ImageOf(shown_);
    if (image == nullptr || image->isNull()) {
        return;  // a missing bitmap draws nothing
    }
    QPainter painter(this);
    if (busy_) {
        painter.setOpacity(kBusyOpacity);
    }
    painter.drawImage(QPoint(0, 0), *image);
}

void CVtxButton::SetBusy(bool busy) {
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    // Being disabled makes QAbstractButton ignore clicks. The changed disabled item state,
    // together with redraw_, makes the next paint choose again.
    setEnabled(!busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
    redraw_ = true;
    update();
}

void CVtxButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    // mouseInside_ makes the hover image appear once per entry. Only a position inside the button
    // counts, since a pressed button also receives moves outside it.
    if (!mouseInside_ && TracksHover() && rect().contains(event->position().toPoint())) {
        mouseInside_ = true;
        Show(HasStyle(kStyleAdvance | kStyleProgram) ? Shown{Image::StateOver, stateIndex_}
                                                     : Shown{Image::Focus, 0});
    }
}

void CVtxButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (mouseInside_ && TracksHover()) {
        mouseInside_ = false;
        Show(HasStyle(kStyleAdvance | kStyleProgram) ? Shown{Image::StateNormal, stateIndex_}
                                                     : Shown{Image::Flat, 0});
    }
}

void CVtxButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Toggles to held only from up, and does so before the base handler, so the image has
        // already changed when pressed() is emitted.
        if (HasStyle(kStylePush | kStylePushHover) && up_) {
            Toggle();
        }
        if (HasStyle(kStyleCycle)) {
            CycleState();
        }
        if (HasStyle(kStyleAdvance)) {
            NextState();
        }
    }
    QAbstractButton::mousePressEvent(event);
}

void CVtxButton::mouseReleaseEvent(QMouseEvent* event) {
    // Toggles back only when the press had made the button held.
    if (event->button() == Qt::LeftButton && HasStyle(kStylePush | kStylePushHover) && !up_) {
        Toggle();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

}  // namespace travik::ui
