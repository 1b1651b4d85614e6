/*
 * Shows and edits the recorder's alarm settings next to this program's own alarm options: alarm
 * recording, the alarm sound and its file. ShowRecorderValues keeps the AlarmEdit it shows in
 * opened_. Save starts from that copy and overwrites only what the controls hold, so a value the
 * controls cannot show passes through unchanged. REFRESH reads the recorder again and shows its
 * values. The sound path field is measured against soundBase_, which showEvent reloads until the
 * user picks a file here, and SaveOpened records that base instead of the field's text.
 */
#include "dialogs/config/alarm_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "config/config_sheet.h"
#include "core/app_kernel_object.h"
#include "core/globals.h"
#include "core/messages.h"
#include "dialogs/config/page_form.h"
#include "dialogs/config/sheet_text.h"
#include "protocol/config_lists.h"
#include "protocol/config_transfer.h"
#include "resources/sheet_string_ids.h"
#include "resources/string_ids.h"

namespace travik::dialogs::config {

namespace cfg = travik::config;

// Durations under 60 seconds are shown in seconds, and longer ones in whole minutes by integer
// division, so 90 seconds would show as 1 minute. Text i belongs to protocol::kAlarmDurations[i].
QStringList AlarmDurationTexts() {
    QStringList texts;
    for (const std::uint16_t seconds : protocol::kAlarmDurations) {
        texts << (seconds < 60 ? TextWith(msg::sheet::kSeconds, QString::number(seconds))
                               : TextWith(msg::sheet::kMinutes, QString::number(seconds / 60)));
    }
    return texts;
}

// Each entry's value is its duration in seconds, so ShowValue and ChosenValue on the combo work in
// seconds; the texts and the durations share their indexes.
void AddAlarmDurations(QComboBox* box) {
    const QStringList texts = AlarmDurationTexts();
    for (std::size_t i = 0; i < protocol::kAlarmDurations.size(); ++i) {
        AddValue(box, texts.at(static_cast<qsizetype>(i)), protocol::kAlarmDurations[i]);
    }
}

namespace {

// Checks `on` alone among `buttons`; none for a value the buttons lack.
template <std::size_t N>
void CheckOnly(const std::array<QRadioButton*, N>& buttons, QRadioButton* on) {
    // When `on` is null or not one of `buttons`, every button ends up unchecked.
    for (QRadioButton* b : buttons) {
        // An exclusive group keeps one button checked: let it go first.
        if (b->group() != nullptr) {
            b->group()->setExclusive(false);
        }
        b->setChecked(b == on);
        if (b->group() != nullptr) {
            b->group()->setExclusive(true);
        }
    }
}

// Two exclusive choices in a row.
QHBoxLayout* PairRow(QWidget* page, QRadioButton*& first, QRadioButton*& second,
                     const QString& firstText, const QString& secondText, const QString& name) {
    // The buttons are named `name` plus "On" and "Off". The QButtonGroup is owned by `page`, and
    // the caller must place the returned layout.
    first = new QRadioButton(firstText, page);
    first->setObjectName(name + QStringLiteral("On"));
    second = new QRadioButton(secondText, page);
    second->setObjectName(name + QStringLiteral("Off"));
    auto* group = new QButtonGroup(page);
    group->addButton(first);
    group->addButton(second);
    auto* row = new QHBoxLayout;
    row->addWidget(first);
    row->addSpacing(16);
    row->addWidget(second);
    row->addStretch(1);
    return row;
}

}  // namespace

// `row` advances after each field, so the rows can be reordered by moving whole blocks; the row
// after the last one takes the spare height.
AlarmPropertyPage::AlarmPropertyPage(QWidget* parent)
    : ConfigPageWidget(cfg::ConfigPage::Alarm, parent) {
    QGridLayout* grid = MakeGrid(this);
    int row = 0;
    AddLabel(grid, Text(msg::sheet::kAlarmTrigger), row);
    grid->addLayout(PairRow(this, triggerOn_, triggerOff_, Text(msg::sheet::kEnable),
                            Text(msg::sheet::kDisable), QStringLiteral("trigger")),
                    row++, 1, 1, 2);

    AddLabel(grid, Text(msg::sheet::kAlarmMethod), row);
    email_ = new QCheckBox(Text(msg::sheet::kEmail), this);
    email_->setObjectName(QStringLiteral("email"));
    ftp_ = new QCheckBox(QStringLiteral("FTP"), this);
    ftp_->setObjectName(QStringLiteral("ftp"));
    auto* methods = new QHBoxLayout;
    methods->addWidget(email_);
    methods->addSpacing(16);
    methods->addWidget(ftp_);
    methods->addStretch(1);
    grid->addLayout(methods, row++, 1, 1, 2);

    AddLabel(grid, Text(msg::sheet::kImageResolution), row);
    // The three picture size labels depend on the current image resolution and video standard,
    // read when the page is built; labels is indexed 0 to 2, one entry for each button in size_.
    const auto labels =
        cfg::AlarmPictureSizeLabels(static_cast<std::uint32_t>(g_Globals.imageResolution.load()),
                                    g_lpAppKernelObject->b_VideoStandard.load());
    auto* sizes = new QHBoxLayout;
    auto* sizeGroup = new QButtonGroup(this);
    for (std::size_t i = 0; i < size_.size(); ++i) {
        size_[i] = new QRadioButton(QString::fromStdString(labels[i]), this);
        size_[i]->setObjectName(QStringLiteral("size%1").arg(i));
        sizeGroup->addButton(size_[i]);
        sizes->addWidget(size_[i]);
        sizes->addSpacing(8);
    }
    sizes->addStretch(1);
    grid->addLayout(sizes, row++, 1, 1, 2);

    AddLabel(grid, Text(msg::sheet::kPostImages), row);
    postImages_ = new QComboBox(this);
    postImages_->setObjectName(QStringLiteral("postImages"));
    // Offers 1 to 10 pictures, each entry's value equal to its count.
    for (std::uint32_t count = 1; count <= 10; ++count) {
        AddValue(postImages_, QString::number(count), count);
    }
    auto* post = new QHBoxLayout;
    post->setSpacing(6);
    post->addWidget(postImages_);
    post->addWidget(new QLabel(Text(msg::sheet::kPics), this));
    post->addStretch(1);
    grid->addLayout(post, row++, 1, 1, 2);

    AddLabel(grid, Text(msg::sheet::kAlarmDuration), row);
    duration_ = new QComboBox(this);
    duration_->setObjectName(QStringLiteral("duration"));
    AddAlarmDurations(duration_);
    grid->addWidget(duration_, row++, 1, Qt::AlignLeft);

    AddLabel(grid, Text(msg::sheet::kAlarmRecord), row);
    grid->addLayout(PairRow(this, recordOn_, recordOff_, Text(msg::sheet::kEnable),
                            Text(msg::sheet::kDisable), QStringLiteral("record")),
                    row++, 1, 1, 2);

    sound_ = new QCheckBox(Text(msg::sheet::kAlarmSound), this);
    sound_->setObjectName(QStringLiteral("sound"));
    grid->addWidget(sound_, row, 0);
    soundPath_ = MakeEdit(this, "soundPath");
    soundPath_->setReadOnly(true);
    grid->addWidget(soundPath_, row, 1);
    auto* load = MakeButton(this, Text(msg::sheet::kLoad), "load");
    grid->addWidget(load, row++, 2);
    connect(load, &QPushButton::clicked, this, [this] { OnLoadSound(); });
    // Ticking or unticking the sound box enables or disables the path field and the LOAD button.
    connect(sound_, &QCheckBox::toggled, soundPath_, &QWidget::setEnabled);
    connect(sound_, &QCheckBox::toggled, load, &QWidget::setEnabled);

    auto* refresh = MakeButton(this, Text(msg::sheet::kAlarmRefresh), "refresh");
    grid->addWidget(refresh, row++, 2);
    connect(refresh, &QPushButton::clicked, this, [this] { OnRefresh(); });

    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

// Fills the recorder's part through ShowRecorderValues and then this program's own alarm options.
void AlarmPropertyPage::Load() {
    ShowRecorderValues(cfg::LoadAlarmPage());
    const cfg::ClientAlarmEdit client = cfg::LoadClientAlarm();
    (client.alarmRecord ? recordOn_ : recordOff_)->setChecked(true);
    sound_->setChecked(client.alarmSound);
    // setChecked emits toggled only when the state changes, so the path field's enabled state is
    // set here directly.
    soundPath_->setEnabled(client.alarmSound);
    soundPath_->setText(QString::fromStdString(client.soundPath));
    soundPath_->setCursorPosition(0);
    // The path as loaded becomes the base that the field's value is measured against.
    soundBase_ = client.soundPath;
}

// Trigger 1 checks ON and 0 checks OFF. A picture size from 1 to 3 checks the button that
// RadioFromPictureSize picks; any other value leaves all three unchecked, and Save then keeps the
// value from opened_.
void AlarmPropertyPage::ShowRecorderValues(const cfg::AlarmEdit& alarm) {
    opened_ = alarm;
    // A value the controls lack leaves them unset, and stays as it is
    // until the user sets them.
    CheckOnly(std::array{triggerOn_, triggerOff_},
              alarm.trigger == 1 ? triggerOn_ : (alarm.trigger == 0 ? triggerOff_ : nullptr));
    const cfg::MethodChecks checks = cfg::ChecksFromRecordMethod(alarm.recordMethod);
    email_->setChecked(checks.email);
    ftp_->setChecked(checks.ftp);
    const bool sizeKnown = alarm.pictureSize >= 1 && alarm.pictureSize <= 3;
    CheckOnly(size_,
              sizeKnown
                  ? size_.at(static_cast<std::size_t>(cfg::RadioFromPictureSize(alarm.pictureSize)))
                  : nullptr);
    ShowValue(postImages_, alarm.postPictures);
    ShowValue(duration_, alarm.durationSeconds);
}

// Each time the page is shown after being opened, and as long as no file was chosen here, the
// field and its base are reloaded from the shared setting.
void AlarmPropertyPage::showEvent(QShowEvent* event) {
    ConfigPageWidget::showEvent(event);
    // "Modify" on the File Path page may have moved the sound's folder since.
    if (opened() && !soundChosenHere_) {
        soundBase_ = cfg::LoadClientAlarm().soundPath;
        soundPath_->setText(QString::fromStdString(soundBase_));
        soundPath_->setCursorPosition(0);
    }
}

// The file dialog opens in the folder of the current path. Cancelling returns an empty name, and
// nothing changes.
void AlarmPropertyPage::OnLoadSound() {
    const QString start = QFileInfo(soundPath_->text()).path();
    const QString file = QFileDialog::getOpenFileName(this, Text(msg::sheet::kAlarmSound), start,
                                                      Text(msg::sheet::kWaveFilter));
    if (file.isEmpty()) {
        return;
    }
    // Marking the choice keeps showEvent from overwriting the picked file. The base is read again
    // so that it matches the shared path at the moment of the choice.
    soundChosenHere_ = true;
    soundBase_ = cfg::LoadClientAlarm().soundPath;
    soundPath_->setText(file);
    soundPath_->setCursorPosition(0);
}

void AlarmPropertyPage::OnRefresh() {
    // The recorder's alarm settings again, as it holds them now.
    if (!protocol::ReadSystemConfig()) {
        ShowMessage(msg::kGetConfigError);
        return;
    }
    ShowRecorderValues(cfg::LoadAlarmPage());
    RememberShown();
}

// Starts from the values as opened, so a trigger with neither button checked keeps the recorder's
// value.
void AlarmPropertyPage::Save(cfg::ConfigEdits& edits) const {
    cfg::AlarmEdit a = opened_;
    if (triggerOn_->isChecked() || triggerOff_->isChecked()) {
        a.trigger = triggerOn_->isChecked() ? 1 : 0;
    }
    // Neither box ticked keeps the method the recorder has.
    a.recordMethod = cfg::RecordMethodFromChecks(email_->isChecked(), ftp_->isChecked())
                         .value_or(opened_.recordMethod);
    // With no size button checked, the size as opened stays.
    for (std::size_t i = 0; i < size_.size(); ++i) {
        if (size_[i]->isChecked()) {
            a.pictureSize = cfg::PictureSizeFromRadio(static_cast<int>(i));
        }
    }
    // ChosenValue is narrowed to 8 bits for the picture count and to 16 bits for the duration in
    // seconds.
    a.postPictures = static_cast<std::uint8_t>(ChosenValue(postImages_));
    a.durationSeconds = static_cast<std::uint16_t>(ChosenValue(duration_));
    edits.alarm = a;
    // The client part is always written in full from the controls.
    cfg::ClientAlarmEdit client;
    client.alarmRecord = recordOn_->isChecked();
    client.alarmSound = sound_->isChecked();
    client.soundPath = soundPath_->text().toStdString();
    edits.clientAlarm = client;
}

// Records the opened values as the base class does, then puts soundBase_ in place of the sound
// path wherever a client alarm entry was recorded.
void AlarmPropertyPage::SaveOpened(cfg::PageValues& opened) const {
    ConfigPageWidget::SaveOpened(opened);
    if (opened.clientAlarm) {
        opened.clientAlarm->soundPath = soundBase_;
    }
}

}  // namespace travik::dialogs::config
