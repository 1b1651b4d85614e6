/*
 * Runs a modal dialog with three sliders for brightness, contrast and saturation, and sends the
 * chosen positions on OK. Each slider is paired with a number box, and the valueChanged signals of
 * the two feed each other, so either one can be moved. SetPositions moves only the sliders; the
 * boxes follow them. Default loads FactoryPositions without sending anything. OK disables the
 * dialog, runs SendPictureAdjust on a copy of the positions through the runner, and closes only
 * when the send reports success.
 */
#include "dialogs/config/picture_adjust_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialogs/config/sheet_style.h"
#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

void RunPictureAdjustment(QWidget* parent) {
    const auto positions = cfg::ReadPictureAdjust();
    // When no values could be read, no dialog is shown.
    if (!positions) {
        return;
    }
    CPictureAdjustDialog dialog(*positions, parent);
    // This path sets no runner, so the dialog's runner_ stays as default-constructed.
    dialog.exec();
}

void RunPictureAdjustment(QWidget* parent, const cfg::SliderPositions& opened,
                          remote::CommandRunner runner) {
    CPictureAdjustDialog dialog(opened, parent);
    dialog.SetRunner(std::move(runner));
    dialog.exec();
}

CPictureAdjustDialog::CPictureAdjustDialog(const cfg::SliderPositions& opened, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Text(msg::sheet::kPictureAdjustment));
    setStyleSheet(SheetStyleSheet());
    setFixedSize(380, 190);

    auto* card = new QWidget(this);
    MakeCard(card);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const std::array<std::uint32_t, 3> labels = {msg::sheet::kBrightness, msg::sheet::kContrast,
                                                 msg::sheet::kSaturation};
    const std::array<const char*, 3> names = {"brightness", "contrast", "saturation"};
    for (std::size_t i = 0; i < 3; ++i) {
        const int row = static_cast<int>(i);
        grid->addWidget(new QLabel(Text(labels[i]) + QStringLiteral(" :"), card), row, 0);
        auto* slider = new QSlider(Qt::Horizontal, card);
        slider->setObjectName(QString::fromLatin1(names[i]));
        // Slider and box share the range 0..kSliderMaximum, so a value passed from one to the
        // other is never clamped.
        slider->setRange(0, cfg::kSliderMaximum);
        slider->setPageStep(10);
        auto* box = new QSpinBox(card);
        box->setObjectName(QString::fromLatin1(names[i]) + QStringLiteral("Box"));
        box->setRange(0, cfg::kSliderMaximum);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(44);
        // These two connections form a loop, but setValue with an unchanged value emits nothing,
        // so a single move settles after one round.
        connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row, 2);
        sliders_[i] = slider;
        boxes_[i] = box;
    }
    grid->setColumnStretch(1, 1);

    auto* defaults = new QPushButton(Text(msg::sheet::kDefault), this);
    defaults->setObjectName(QStringLiteral("default"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    MakePrimary(ok);
    auto* cancel = new QPushButton(Text(msg::sheet::kCancel), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    for (auto* b : {defaults, ok, cancel}) {
        b->setMinimumWidth(76);
    }
    // Default only fills in the factory positions; nothing is sent until OK.
    connect(defaults, &QPushButton::clicked, this,
            [this] { SetPositions(cfg::FactoryPositions()); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(card, 1);
    layout->addLayout(buttons);

    // Done last, after the connections exist, so the boxes pick up the opened values through the
    // sliders' signals.
    SetPositions(opened);
}

cfg::SliderPositions CPictureAdjustDialog::Positions() const {
    // Fields are in brightness, contrast, saturation order, the same order as sliders_, boxes_ and
    // the labels.
    return {sliders_[0]->value(), sliders_[1]->value(), sliders_[2]->value()};
}

void CPictureAdjustDialog::SetPositions(const cfg::SliderPositions& p) {
    sliders_[0]->setValue(p.brightness);
    sliders_[1]->setValue(p.contrast);
    sliders_[2]->setValue(p.saturation);
}

void CPictureAdjustDialog::OnOk() {
    // A failure has shown 4026; the dialog stays for another try or Cancel.
    setEnabled(false);
    // If the dialog is destroyed before the callback runs, the QPointer reads null and the
    // callback returns at once.
    QPointer<CPictureAdjustDialog> self(this);
    // The positions are copied into the command when OK is pressed, so the send does not read the
    // widgets later.
    remote::RunCommand(
        runner_, [positions = Positions()] { return cfg::SendPictureAdjust(positions); },
        [self](bool sent) {
            if (!self) {
                return;
            }
            self->setEnabled(true);
            if (sent) {
                // accept() ends the exec() loop started in RunPictureAdjustment.
                self->accept();
            }
        });
}

}  // namespace travik::dialogs::config
