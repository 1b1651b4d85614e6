/*
 * Asks for a PTZ number in a modal dialog and returns the user's choice as a remote::PtzAnswer.
 * The line edit starts with the current number selected and takes up to two digits. OK answers Ok
 * with the typed number, the leave button Escape, and cancel Cancel. Ask builds the dialog on the
 * stack, runs it with exec and reads the answer afterwards.
 */
#include "viewer/ptz_select_dialog.h"

#include <QDialogButtonBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/string_table.h"
#include "rules/viewer_text_ids.h"

namespace travik::ui {
namespace {

QString Text(std::uint32_t id) {
    return QString::fromStdString(resources::LoadString(id));
}

}  // namespace

PtzSelectDialog::PtzSelectDialog(int currentNumber, QWidget* parent) : QDialog(parent) {
    setWindowTitle(Text(text::kPtzTitle));
    auto* prompt = new QLabel(Text(text::kPtzPrompt), this);
    number_ = new QLineEdit(QString::number(currentNumber), this);
    number_->setObjectName(QStringLiteral("ptzNumber"));
    // Two digits at most: a typed 0 or 5 reaches the key dispatch, which says
    // what is wrong with it.
    number_->setValidator(new QIntValidator(0, 99, number_));
    number_->setMaxLength(2);
    number_->selectAll();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Text(text::kPtzOk), QDialogButtonBox::AcceptRole);
    QPushButton* leave = buttons->addButton(Text(text::kPtzLeave), QDialogButtonBox::ActionRole);
    QPushButton* cancel = buttons->addButton(Text(text::kPtzCancel), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("ok"));
    leave->setObjectName(QStringLiteral("leave"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // toInt of an empty field yields 0, so OK on a cleared field answers Ok(0).
        answer_ = remote::PtzAnswer::Ok(number_->text().toInt());
        accept();
    });
    connect(leave, &QPushButton::clicked, this, [this] {
        // Leave also accepts the dialog; only the stored answer tells it apart from OK.
        answer_ = remote::PtzAnswer::Escape();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        answer_ = remote::PtzAnswer::Cancel();
        reject();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(number_);
    layout->addWidget(buttons);
}

remote::PtzAnswer PtzSelectDialog::Ask(int currentNumber, QWidget* parent) {
    PtzSelectDialog dialog(currentNumber, parent);
    // The exec result is ignored; answer_ alone carries the outcome, and closing without a button
    // leaves it at its initial value.
    dialog.exec();
    return dialog.Answer();
}

}  // namespace travik::ui
