/*
 * Shows and edits two channels' serial settings: baud rate, device ID and device model. The
 * constructor builds one group box per channel. Each group holds a baud list filled from
 * protocol::kBaudRates, an ID box for 0..255, and a model list whose entries hold their index in
 * ui::kPanelStyles. Load copies the values from LoadPeripheralPage into the widgets, and Save
 * reads them back into a PeripheralEdit stored in the edits. Between the two calls, the widgets
 * are the only state.
 */
#include "dialogs/config/peripheral_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "config/config_sheet.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "protocol/config_lists.h"
#include "resources/sheet_string_ids.h"
#include "resources/string_ids.h"
#include "rules/panel_layout.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

CPeripheralPage::CPeripheralPage(QWidget* parent)
    : ConfigPageWidget(cfg::ConfigPage::Peripheral, parent) {
    QGridLayout* page = MakeGrid(this);
    for (std::size_t ch = 0; ch < 2; ++ch) {
        // "Channel 1", "Channel 2": the viewer's channel buttons' texts.
        auto* group = new QGroupBox(Text(ch == 0 ? 8210 : 8211), this);
        QGridLayout* grid = MakeGrid(group);
        // Replaces MakeGrid's page margins with smaller ones for a grid that sits inside a group
        // box.
        grid->setContentsMargins(12, 12, 12, 10);
        // Object names end in 1 or 2, e.g. "baud1" or "id2".
        const QString suffix = QString::number(ch + 1);

        AddLabel(grid, Text(msg::sheet::kBaudRate), 0);
        baud_[ch] = new QComboBox(group);
        baud_[ch]->setObjectName(QStringLiteral("baud") + suffix);
        for (const std::uint32_t rate : protocol::kBaudRates) {
            AddValue(baud_[ch], QString::number(rate), rate);
        }
        grid->addWidget(baud_[ch], 0, 1, Qt::AlignLeft);

        AddLabel(grid, QStringLiteral("ID :"), 1);
        id_[ch] = new QSpinBox(group);
        id_[ch]->setObjectName(QStringLiteral("id") + suffix);
        // The range matches the uint8_t that Save casts the value to.
        id_[ch]->setRange(0, 255);
        id_[ch]->setFixedWidth(70);
        grid->addWidget(id_[ch], 1, 1, Qt::AlignLeft);

        AddLabel(grid, Text(msg::sheet::kModel), 2);
        model_[ch] = new QComboBox(group);
        model_[ch]->setObjectName(QStringLiteral("model") + suffix);
        for (std::size_t style = 0; style < ui::kPanelStyles.size(); ++style) {
            // Each entry's data is its index in kPanelStyles, and Save writes that index back as
            // the model number.
            model_[ch]->addItem(
                QString::fromLatin1(ui::kPanelStyles[style].name.data(),
                                    static_cast<int>(ui::kPanelStyles[style].name.size())),
                static_cast<int>(style));
        }
        grid->addWidget(model_[ch], 2, 1);
        grid->setColumnStretch(1, 1);
        // Channel 1 goes in row 0 and channel 2 in row 1; row 2 stretches, which keeps both groups
        // at the top.
        page->addWidget(group, static_cast<int>(ch), 0);
    }
    page->setRowStretch(2, 1);
}

void CPeripheralPage::Load() {
    const cfg::PeripheralEdit p = cfg::LoadPeripheralPage();
    for (std::size_t ch = 0; ch < 2; ++ch) {
        // ShowValue keeps a rate missing from kBaudRates as an extra entry, so Save hands it back
        // unchanged.
        ShowValue(baud_[ch], p.baudRate[ch]);
        id_[ch]->setValue(p.deviceId[ch]);
        // A model the list doesn't know stays as the recorder has it.
        int index = model_[ch]->findData(p.deviceModel[ch]);
        if (index < 0) {
            // The unknown model's own number becomes the entry's data, so Save writes it back as
            // it was read.
            model_[ch]->addItem(NotInListText(p.deviceModel[ch]), p.deviceModel[ch]);
            index = model_[ch]->count() - 1;
        }
        model_[ch]->setCurrentIndex(index);
    }
}

void CPeripheralPage::Save(cfg::ConfigEdits& edits) const {
    cfg::PeripheralEdit p;
    for (std::size_t ch = 0; ch < 2; ++ch) {
        p.baudRate[ch] = ChosenValue(baud_[ch]);
        // The spin box range of 0..255 keeps this cast from losing bits.
        p.deviceId[ch] = static_cast<std::uint8_t>(id_[ch]->value());
        p.deviceModel[ch] = static_cast<std::uint16_t>(model_[ch]->currentData().toInt());
    }
    // Every Save sets the whole peripheral edit for both channels, whether or not anything was
    // changed.
    edits.peripherals = p;
}

}  // namespace travik::dialogs::config
