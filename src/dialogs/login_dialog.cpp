/*
 * Builds the frameless, skinned login dialog: four edits and six skinned push buttons at fixed
 * coordinates, a help-skinned information button in the header, and labels painted in paintEvent
 * rather than made into widgets. The web port edit is re-checked through CheckPortText on every
 * change, and OK reads it again with ReadPort before copying the four edits into fields_ and
 * accepting. Search and address book fill edits from the dialogs they run, and copy program
 * browses for a folder and then runs the copy dialog. The first paint queues a one-shot hook, and
 * mouse events on the body drag the window through mover_.
 */
#include "dialogs/login_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <utility>

#include "capture/capture.h"
#include "core/messages.h"
#include "dialogs/address_book_dialog.h"
#include "dialogs/application_info_dialog.h"
#include "dialogs/copy_program_dialog.h"
#include "dialogs/device_search_dialog.h"
#include "dialogs/dialog_widgets.h"
#include "dialogs/folder_browser_dialog.h"
#include "dialogs/port_text.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "widgets/rounded_window.h"
#include "widgets/skin.h"
#include "widgets/skin_names.h"
#include "widgets/skin_palette.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs {
namespace {

namespace pal = ui::palette;

constexpr int kWidth = ui::kLoginDialogSize.width;
constexpr int kHeight = ui::kLoginDialogSize.height;
constexpr int kCorner = 10;
constexpr std::uint16_t kDefaultPort = 80;
// The application information button: the viewer's help button, in the
// header's right end.
constexpr int kInfoButtonId = 8203;
// A 13 by 13 square 9 pixels from the top, whose right edge stands 10 pixels in from the dialog's
// right edge.
constexpr QRect kInfoButtonRect{kWidth - 13 - 10, 9, 13, 13};

// The labels: x 26 at these tops, each followed by ":" at x 110.
constexpr int kLabelX = 26;
constexpr int kColonX = 110;
// Each label top is 5 pixels below the top of the edit on its row (edits at y 40, 80, 120 and
// 160), in the same order as kLabelIds.
constexpr int kLabelTops[] = {45, 85, 125, 165};
constexpr std::uint32_t kLabelIds[] = {msg::kLabelUserName, msg::kLabelPassword,
                                       msg::kLabelServerIp, msg::kLabelWebPort};

QColor Colour(pal::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

}  // namespace

RDlgLgoin::RDlgLgoin(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QCoreApplication::applicationName());
    setFixedSize(kWidth, kHeight);
    ui::MakeRoundedWindow(*this, kCorner);

    background_ = ui::LoadSkinImage(ui::kLoginBackground);
    if (background_.isNull()) {
        // Without its picture the dialog is still the way in: it draws a
        // plain background and keeps every control.
        TRACE("RDlgLgoin: %s cannot be loaded\n", qPrintable(ui::SkinFile(ui::kLoginBackground)));
    }

    userName_ = AddEdit(kIdUserName, 126, 40, 149);
    password_ = AddEdit(kIdPassword, 126, 80, 149);
    password_->setEchoMode(QLineEdit::Password);
    serverAddress_ = AddEdit(kIdServerAddress, 126, 120, 149);
    webPort_ = AddEdit(kIdWebPort, 126, 160, 38);
    // Five digits must fit its 38 pixels.
    webPort_->setStyleSheet(webPort_->styleSheet() +
                            QStringLiteral("QLineEdit { font-family: 'DejaVu Sans Condensed';"
                                           " font-size: 11px; padding: 0; }"));
    // textChanged also fires for setText from code, in SetFields, OnSearch, OnAddressBook, OnOk
    // and OnPortChanged itself, so each of those texts goes through the port check too.
    connect(webPort_, &QLineEdit::textChanged, this, [this] { OnPortChanged(); });

    // The bitmaps come from the string table, three per button, in this
    // order.
    const std::uint32_t first = msg::kLoginButtonBitmapsFirst;
    // Each button reads three consecutive string ids from its offset; Cancel, for example, uses
    // first + 3, first + 4 and first + 5.
    auto* ok = AddButton(kIdOk, 27, 200, 36, 25, first);
    auto* cancel = AddButton(kIdCancel, 165, 200, 62, 25, first + 3);
    auto* search = AddButton(kIdSearch, 83, 200, 62, 25, first + 6);
    auto* addressBook = AddButton(kIdAddressBook, 164, 161, 83, 25, first + 9);
    auto* copy = AddButton(kIdCopyProgram, 248, 162, 26, 24, first + 12);
    auto* play = AddButton(kIdPlayLastRecord, 247, 201, 26, 23, first + 15);
    copy->setToolTip(LoadText(msg::kTipBackupProgram));
    play->setToolTip(LoadText(msg::kTipPlayLastRecord));

    connect(ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(search, &QAbstractButton::clicked, this, [this] { OnSearch(); });
    connect(addressBook, &QAbstractButton::clicked, this, [this] { OnAddressBook(); });
    connect(copy, &QAbstractButton::clicked, this, [this] { OnCopyProgram(); });
    connect(play, &QAbstractButton::clicked, this, [] { capture::Capture().PlayLastRecord(); });

    auto* info = new ui::CVtxButton(this);
    info->setObjectName(QString::number(kInfoButtonId));
    info->setGeometry(kInfoButtonRect);
    const ui::TitleButtonSkin& help = ui::kTitleButtons[3];
    // Only the help skin's normal and over images are used: the normal image fills both the first
    // and third slots, and the style is hover rather than push.
    info->LoadButtonBitmap(ui::SkinFile(help.normal), ui::SkinFile(help.over),
                           ui::SkinFile(help.normal), ui::CVtxButton::kStyleHover);
    info->setToolTip(LoadText(help.id));
    connect(info, &QAbstractButton::clicked, this, [this] { RunApplicationInfo(this); });
    setTabOrder(userName_, password_);
    setTabOrder(password_, serverAddress_);
    setTabOrder(serverAddress_, webPort_);
}

RDlgLgoin::~RDlgLgoin() = default;

// Every edit is 25 pixels high, named by its id and owned by the dialog as its Qt parent.
QLineEdit* RDlgLgoin::AddEdit(int id, int x, int y, int w) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setGeometry(x, y, w, 25);
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: #ffffff; color: #101215; border: 1px solid #9aa4af;"
                       " border-radius: 3px; padding: 0 4px; font-size: 12px;"
                       " selection-background-color: #3da5ff; selection-color: #ffffff; }"
                       "QLineEdit:focus { border: 1px solid #1f6fc0; }"));
    return edit;
}

ui::CVtxButton* RDlgLgoin::AddButton(int id, int x, int y, int w, int h,
                                     std::uint32_t firstBitmap) {
    auto* button = new ui::CVtxButton(this);
    button->setObjectName(QString::number(id));
    button->setGeometry(x, y, w, h);
    auto file = [&](std::uint32_t i) {
        return ui::SkinFile(resources::LoadString(firstBitmap + i));
    };
    button->LoadButtonBitmap(file(0), file(1), file(2), ui::CVtxButton::kStylePush);
    return button;
}

// fields_ keeps the whole struct, and OnOk later overwrites only the four members shown here.
// Setting the port text runs OnPortChanged, so a port of 0 shows the kPortWrong message and
// becomes 80.
void RDlgLgoin::SetFields(const LoginFields& fields) {
    fields_ = fields;
    userName_->setText(QString::fromStdString(fields.userName));
    password_->setText(QString::fromStdString(fields.password));
    serverAddress_->setText(QString::fromStdString(fields.serverName));
    webPort_->setText(QString::number(fields.port));
}

// Worked: typing "8a0" gives the digits "80", which differ from the text, so setText("80")
// re-enters here and returns at once. "70000" fails ReadPort, so the message shows and the text
// becomes "80". A text of 256 characters or more comes back unchanged.
void RDlgLgoin::OnPortChanged() {
    if (checkingPort_) {
        return;  // our own correction below
    }
    checkingPort_ = true;
    const PortEdit edit = CheckPortText(webPort_->text().toStdString(), kDefaultPort);
    const QString text = QString::fromStdString(edit.text);
    if (edit.wrong) {
        ShowMessage(msg::kPortWrong);
    }
    // Skipping setText when nothing changed avoids another textChanged for a text that already
    // stands.
    if (text != webPort_->text()) {
        webPort_->setText(text);
    }
    checkingPort_ = false;
}

void RDlgLgoin::OnOk() {
    // An empty port leaves the dialog open, and nothing from the edits is stored.
    if (webPort_->text().isEmpty()) {
        ShowMessage(msg::kPortEmpty);
        return;
    }
    // A text left as typed (256 characters and more) is not a port either:
    // say so rather than log in to a port nobody chose.
    const auto port = ReadPort(webPort_->text().toStdString());
    if (!port) {
        ShowMessage(msg::kPortWrong);
        // This setText passes through OnPortChanged, which leaves "80" as it is; the dialog stays
        // open.
        webPort_->setText(QString::number(kDefaultPort));
        return;
    }
    fields_.userName = userName_->text().toStdString();
    fields_.password = password_->text().toStdString();
    fields_.serverName = serverAddress_->text().toStdString();
    fields_.port = *port;
    accept();
}

void RDlgLgoin::OnSearch() {
    // A cancelled search leaves every edit as it was; a found device's port passes through the
    // port check.
    if (const auto device = RunDeviceSearch(this)) {
        serverAddress_->setText(QString::fromStdString(device->address));
        webPort_->setText(QString::number(device->port));
    }
}

void RDlgLgoin::OnAddressBook() {
    if (const auto entry = RunAddressBook(this)) {
        userName_->setText(QString::fromStdString(entry->user));
        serverAddress_->setText(QString::fromStdString(entry->address));
        webPort_->setText(QString::number(entry->port));
    }
}

void RDlgLgoin::OnCopyProgram() {
    // The browser opens on the root of the file system.
    const auto folder = BrowseForFolder(this, "/");
    if (!folder) {
        return;
    }
    CCopyProgramDialog copy(platform::ExecutableDirectory(), *folder, this);
    copy.exec();
}

void RDlgLgoin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ui::BeginShapedPaint(p, *this);
    if (background_.isNull()) {
        p.fillRect(rect(), Colour(pal::kBody));
    } else {
        p.drawImage(rect(), background_);
    }
    // Labels in black on the light card, shrunk if a translation is long.
    QFont font = this->font();  // the language's families (see ApplyApplicationStyle)
    p.setPen(Qt::black);
    // Each label starts at 12 pixels and shrinks one pixel at a time, down to 9, while it is wider
    // than 82 pixels (110 - 26 - 2); a label still too wide at 9 pixels is drawn anyway. Text is
    // placed at its top plus the ascent so the glyph tops line up with kLabelTops, and the colon
    // always uses 12 pixels.
    for (int i = 0; i < 4; ++i) {
        const QString label = LoadText(kLabelIds[i]);
        font.setPixelSize(12);
        while (font.pixelSize() > 9 &&
               QFontMetrics(font).horizontalAdvance(label) > kColonX - kLabelX - 2) {
            font.setPixelSize(font.pixelSize() - 1);
        }
        p.setFont(font);
        const int ascent = QFontMetrics(font).ascent();
        p.drawText(QPoint(kLabelX, kLabelTops[i] + ascent), label);
        font.setPixelSize(12);
        p.setFont(font);
        p.drawText(QPoint(kColonX, kLabelTops[i] + QFontMetrics(font).ascent()), ":");
    }
    // std::exchange leaves firstPaint_ empty, so the hook is queued on the first paint only and
    // later paints skip this branch.
    if (firstPaint_) {
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, std::exchange(firstPaint_, nullptr));
    }
}

void RDlgLgoin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* screen = this->screen()) {
        // The dialog is re-centred on its screen each time it is shown, and focus always starts in
        // the password edit.
        move(screen->availableGeometry().center() - rect().center());
    }
    password_->setFocus();
}

void RDlgLgoin::keyPressEvent(QKeyEvent* event) {
    // Return and Enter go straight to OnOk, with the same port checks as the OK button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOk();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        RunApplicationInfo(this);
        return;
    }
    QDialog::keyPressEvent(event);  // Escape cancels
}

void RDlgLgoin::mousePressEvent(QMouseEvent* event) {
    // Presses, moves and releases on the dialog's own surface are handed to mover_, which drags
    // the window.
    mover_.Press(*this, *event);
}

void RDlgLgoin::mouseMoveEvent(QMouseEvent* event) {
    mover_.Move(*this, *event);
}

void RDlgLgoin::mouseReleaseEvent(QMouseEvent*) {
    mover_.Release();
}

}  // namespace travik::dialogs
