/*
 * Edits several recorder settings on one form: recording on remote trigger, the connection-check
 * address, a daily time limit and the alarm duration. Choices builds each row of radio buttons in
 * its own exclusive QButtonGroup, so at most one button per row is on. The page keeps pointers to
 * the buttons it reads back. Load maps the values from LoadRetrPage and LoadRetrDuration onto the
 * widgets, pulling out-of-range numbers into what the widgets can show. Save maps them back into a
 * RetrEdit and the duration field of the edits.
 */
#include "dialogs/config/retr_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QTimeEdit>
#include <algorithm>

#include "config/config_sheet.h"
#include "dialogs/config/alarm_page.h"
#include "dialogs/config/ip_address_edit.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"
#include "resources/string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

namespace {

// The time limit's day list: every day (1), then Monday (3) .. Saturday (8), Sunday (9).
constexpr std::array<std::uint8_t, 8> kCloseDays = {1, 3, 4, 5, 6, 7, 8, 9};

// Buttons are named after `name` plus their index, e.g. "quality0" to "quality2". Each call makes
// a new QButtonGroup owned by the page, so the rows do not affect one another.
template <std::size_t N>
QHBoxLayout* Choices(QWidget* page, std::array<QRadioButton*, N>& buttons,
                     const std::array<QString, N>& texts, const QString& name) {
    auto* row = new QHBoxLayout;
    auto* group = new QButtonGroup(page);
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(texts[i], page);
        buttons[i]->setObjectName(name + QString::number(i));
        group->addButton(buttons[i]);
        row->addWidget(buttons[i]);
        row->addSpacing(8);
    }
    row->addStretch(1);
    return row;
}

}  // namespace

CAlarmTriggerPage::CAlarmTriggerPage(QWidget* parent)
    : ConfigPageWidget(cfg::ConfigPage::Retr, parent) {
    QGridLayout* grid = MakeGrid(this);
    // Rows are numbered as they are added, so inserting a field moves the ones below it; the row
    // after the last one takes the stretch.
    int row = 0;
    AddLabel(grid, Text(msg::sheet::kRemoteRecord), row);
    std::array<QRadioButton*, 2> record{};
    grid->addLayout(
        Choices<2>(this, record, {Text(msg::sheet::kEnable), Text(msg::sheet::kDisable)},
                   QStringLiteral("remoteRecord")),
        row++, 1);
    // Only the two button pointers are kept; the local array ends with the constructor.
    recordOn_ = record[0];
    recordOff_ = record[1];

    AddLabel(grid, Text(msg::sheet::kQuality), row);
    grid->addLayout(
        Choices<3>(this, quality_,
                   {Text(msg::kQualityHigh), Text(msg::kQualityMiddle), Text(msg::kQualityLow)},
                   QStringLiteral("quality")),
        row++, 1);

    AddLabel(grid, Text(msg::sheet::kResolution), row);
    grid->addLayout(Choices<2>(this, resolution_, {QStringLiteral("VGA"), QStringLiteral("QVGA")},
                               QStringLiteral("resolution")),
                    row++, 1);

    AddLabel(grid, Text(msg::sheet::kConnectionCheck), row);
    checkAddress_ = new CIpAddressEdit(this);
    checkAddress_->setObjectName(QStringLiteral("checkAddress"));
    grid->addWidget(checkAddress_, row++, 1, Qt::AlignLeft);

    AddLabel(grid, Text(msg::sheet::kTimeLimit), row);
    day_ = new QComboBox(this);
    day_->setObjectName(QStringLiteral("day"));
    // Index 0 is every day and 1..7 are Monday..Sunday, matching kCloseDays index for index.
    day_->addItem(Text(msg::sheet::kEveryDay));
    const QLocale locale;
    for (int weekday = 1; weekday <= 7; ++weekday) {  // Monday .. Sunday
        day_->addItem(locale.dayName(weekday));
    }
    // Hour ":" minute.
    time_ = new QTimeEdit(this);
    time_->setObjectName(QStringLiteral("time"));
    time_->setDisplayFormat(QStringLiteral("HH:mm"));
    time_->setFixedWidth(70);
    auto* limit = new QHBoxLayout;
    limit->addWidget(day_);
    limit->addSpacing(6);
    limit->addWidget(time_);
    limit->addSpacing(12);
    std::array<QRadioButton*, 2> onOff{};
    limit->addLayout(Choices<2>(this, onOff, {Text(msg::sheet::kOn), Text(msg::sheet::kOff)},
                                QStringLiteral("limit")));
    limitOn_ = onOff[0];
    limitOff_ = onOff[1];
    grid->addLayout(limit, row++, 1);

    AddLabel(grid, Text(msg::sheet::kAlarmDuration), row);
    duration_ = new QComboBox(this);
    duration_->setObjectName(QStringLiteral("duration"));
    AddAlarmDurations(duration_);
    grid->addWidget(duration_, row++, 1, Qt::AlignLeft);

    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

void CAlarmTriggerPage::Load() {
    const cfg::RetrEdit r = cfg::LoadRetrPage();
    (r.remoteRecord ? recordOn_ : recordOff_)->setChecked(true);
    // Quality 1..3 checks button 0..2. Other numbers are clamped, so 0 shows HIGH and 7 shows LOW.
    quality_.at(std::clamp<std::size_t>(r.quality, 1, 3) - 1)->setChecked(true);
    // Resolution 2 shows QVGA; any other value shows VGA.
    resolution_.at(r.resolution == 2 ? 1 : 0)->setChecked(true);
    checkAddress_->SetAddress(r.connectionCheck);
    // E.g. closeDay 5 is found at index 3, Wednesday; a day missing from the table shows every
    // day.
    const auto day = std::find(kCloseDays.begin(), kCloseDays.end(), r.closeDay);
    day_->setCurrentIndex(day == kCloseDays.end() ? 0 : static_cast<int>(day - kCloseDays.begin()));
    // Hour and minute are capped at 23 and 59 so the QTime is valid; 25:70 shows as 23:59.
    time_->setTime(QTime(std::min<int>(r.closeHour, 23), std::min<int>(r.closeMinute, 59)));
    (r.timeLimitOn ? limitOn_ : limitOff_)->setChecked(true);
    // ShowValue keeps a duration the list lacks as an extra entry, so Save returns it unchanged.
    ShowValue(duration_, cfg::LoadRetrDuration());
}

void CAlarmTriggerPage::Save(cfg::ConfigEdits& edits) const {
    cfg::RetrEdit r;
    r.remoteRecord = recordOn_->isChecked();
    for (std::size_t i = 0; i < quality_.size(); ++i) {
        if (quality_[i]->isChecked()) {
            // Written as 1..3, the inverse of Load's mapping from index 0..2.
            r.quality = static_cast<std::uint32_t>(i + 1);
        }
    }
    r.resolution = resolution_[1]->isChecked() ? 2 : 1;
    r.connectionCheck = checkAddress_->Address();
    r.timeLimitOn = limitOn_->isChecked();
    // std::max turns a current index of -1 into 0, which at() maps to every day (1).
    r.closeDay = kCloseDays.at(static_cast<std::size_t>(std::max(day_->currentIndex(), 0)));
    r.closeHour = static_cast<std::uint8_t>(time_->time().hour());
    r.closeMinute = static_cast<std::uint8_t>(time_->time().minute());
    edits.retr = r;
    // The duration entry's 32-bit data is narrowed to the 16-bit seconds field.
    edits.retrDurationSeconds = static_cast<std::uint16_t>(ChosenValue(duration_));
}

}  // namespace travik::dialogs::config
