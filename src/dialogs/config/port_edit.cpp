/*
 * Wraps a line edit and checks each change of its text with PortFieldChanged. Any message that
 * check returns is shown, and the field's text is replaced with the corrected text. The checking_
 * flag guards both ShowLoaded and the correction itself, since setText raises textChanged again.
 */
#include "dialogs/config/port_edit.h"

#include <QLineEdit>

#include "config/page_rules.h"
#include "core/messages.h"
#include "dialogs/config/page_form.h"

namespace travik::dialogs::config {

PortEdit::PortEdit(QWidget* parent, const char* name, std::uint16_t fallback)
    : edit_(MakeEdit(parent, name)), fallback_(fallback) {
    edit_->setFixedWidth(70);
    edit_->setText(QString::number(fallback));
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] { OnChanged(); });
}

void PortEdit::ShowLoaded(std::uint16_t port) {
    // Setting checking_ around setText keeps the loaded value from being corrected or reported.
    checking_ = true;
    edit_->setText(QString::number(port));
    checking_ = false;
}

std::uint16_t PortEdit::Value() const {
    // toUInt gives 0 for empty or non-numeric text.
    return static_cast<std::uint16_t>(edit_->text().toUInt());
}

std::uint32_t PortEdit::LeaveMessage() const {
    return travik::config::PortFieldLeaving(edit_->text().toStdString());
}

void PortEdit::OnChanged() {
    // Reached again by the setText below; returning here stops the correction from being checked a
    // second time.
    if (checking_) {
        return;
    }
    checking_ = true;
    const travik::config::NumberField field =
        travik::config::PortFieldChanged(edit_->text().toStdString(), fallback_);
    if (field.message != 0) {
        ShowMessage(field.message);
    }
    if (const QString text = QString::fromStdString(field.text); text != edit_->text()) {
        edit_->setText(text);
    }
    checking_ = false;
}

}  // namespace travik::dialogs::config
