/*
 * Puts four QLineEdit boxes and three dot labels in one styled QFrame that edits an IPv4 address.
 * The frame filters every box's events. Focus changes repaint the border, and dot and Backspace
 * keys move between boxes. OnEdited caps typed values at 255 and moves on after three digits.
 * Address and SetAddress convert between the boxes and an Ipv4Address.
 */
#include "dialogs/config/ip_address_edit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace travik::dialogs::config {

CIpAddressEdit::CIpAddressEdit(QWidget* parent) : QFrame(parent) {
    // A property, not the object name: the pages name each address box.
    setProperty("ipAddress", true);
    setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 0, 3, 0);
    row->setSpacing(0);
    // Each box takes zero to three digits. One validator, owned by the frame, serves all four
    // boxes.
    const auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        auto* part = new QLineEdit(this);
        part->setObjectName(QStringLiteral("part%1").arg(i));
        part->setValidator(digits);
        part->setMaxLength(3);
        part->setAlignment(Qt::AlignCenter);
        part->setFrame(false);
        part->setFixedWidth(30);
        part->setStyleSheet(QStringLiteral(
            "QLineEdit { border: none; background: transparent; padding: 0; color: #101215; }"
            "QLineEdit:disabled { color: #5c6570; }"));
        // The frame watches each box, so it sees the boxes' focus changes and key presses.
        part->installEventFilter(this);
        const int index = static_cast<int>(i);
        // textEdited fires only on user typing, so SetAddress neither clamps nor moves focus.
        connect(part, &QLineEdit::textEdited, this, [this, index] { OnEdited(index); });
        row->addWidget(part);
        if (i + 1 < parts_.size()) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setStyleSheet(
                QStringLiteral("QLabel { color: #101215; background: transparent; }"));
            row->addWidget(dot);
        }
        parts_[i] = part;
    }
    row->addStretch(1);
    setFixedHeight(23);
    // Room for four 30-pixel boxes, three dot gaps of 6 and 8 more for margins.
    setFixedWidth(4 * 30 + 3 * 6 + 8);
    UpdateFrame();
}

protocol::Ipv4Address CIpAddressEdit::Address() const {
    protocol::Ipv4Address address{};
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        // toInt gives 0 for empty text, and the min caps at 255: "" gives 0, "999" gives 255.
        address[i] = static_cast<std::uint8_t>(std::min(parts_[i]->text().toInt(), 255));
    }
    return address;
}

void CIpAddressEdit::SetAddress(const protocol::Ipv4Address& address) {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        parts_[i]->setText(QString::number(address[i]));
    }
}

void CIpAddressEdit::OnEdited(int i) {
    QLineEdit* part = parts_.at(static_cast<std::size_t>(i));
    // For example, typing "256" turns the box into "255".
    if (part->text().toInt() > 255) {
        part->setText(QStringLiteral("255"));
    }
    // After the third digit, focus moves on and the next box's text is selected, so typing
    // replaces it; the last box keeps focus.
    if (part->text().size() == 3 && i + 1 < static_cast<int>(parts_.size())) {
        QLineEdit* next = parts_.at(static_cast<std::size_t>(i + 1));
        next->setFocus();
        next->selectAll();
    }
}

bool CIpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
    // Focus changes only repaint the border; the event still goes on to its box.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        UpdateFrame();
    }
    if (event->type() != QEvent::KeyPress) {
        return QFrame::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i] != watched) {
            continue;
        }
        const bool dot = key->text() == QStringLiteral(".");
        if (dot && i + 1 < parts_.size()) {
            parts_[i + 1]->setFocus();
            parts_[i + 1]->selectAll();
            return true;
        }
        // Backspace moves back only at the start of a box with nothing selected; otherwise it
        // deletes as usual. It lands at the end of the previous box.
        if (key->key() == Qt::Key_Backspace && parts_[i]->cursorPosition() == 0 && i > 0 &&
            !parts_[i]->hasSelectedText()) {
            parts_[i - 1]->setFocus();
            parts_[i - 1]->end(false);
            return true;
        }
        return dot;  // a dot in the last box goes nowhere
    }
    return QFrame::eventFilter(watched, event);
}

void CIpAddressEdit::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Enabling or disabling the frame switches the background between white and grey.
    if (event->type() == QEvent::EnabledChange) {
        UpdateFrame();
    }
}

void CIpAddressEdit::UpdateFrame() {
    bool focused = false;
    for (auto* part : parts_) {
        // Entries of parts_ can still be null while the constructor is filling them.
        focused = focused || (part && part->hasFocus());
    }
    const QString background = isEnabled() ? QStringLiteral("#ffffff") : QStringLiteral("#c9ced5");
    const QString border = focused ? QStringLiteral("#1f6fc0") : QStringLiteral("#9aa4af");
    setStyleSheet(
        QStringLiteral("QFrame[ipAddress=\"true\"] { background: %1; border: 1px solid %2;"
                       " border-radius: 3px; }")
            .arg(background, border));
}

}  // namespace travik::dialogs::config
