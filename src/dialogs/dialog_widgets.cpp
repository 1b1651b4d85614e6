/*
 * Builds the skinned dialogs' standard controls: push buttons with one of three style sheets,
 * white edits, black card labels, styled lists and scroll bars, and a warning box. Buttons and
 * labels get their font from FittingFont. It steps the pixel size down one at a time until the
 * text fits the width, so captions loaded from the string table stay inside their fixed
 * rectangles.
 */
#include "dialogs/dialog_widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>

#include "dialogs/card_style.h"
#include "resources/string_table.h"

namespace travik::dialogs {
namespace {

constexpr int kLargestCaption = 11;
constexpr int kSmallestCaption = 8;
constexpr int kCaptionPadding = 10;

// Faces as the skin generator draws its dialog buttons: a two-tone
// gradient, a dark outline, a lighter face and an accent mark under the
// mouse, a darker one while held, a flat one when unavailable.
QString ButtonSheet(ButtonFace face) {
    // Dark has no sheet of its own in the switch. It, and any value not listed, falls through to
    // the sheet after the switch.
    switch (face) {
        case ButtonFace::Primary:
            return QStringLiteral(
                "QPushButton { color: #ffffff; border: 1px solid #123f6e; border-radius: 4px;"
                " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4caeff,"
                " stop:1 #1f6fc0); padding: 0 4px; }"
                "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                " stop:0 #66baff, stop:1 #2a7fd4); }"
                "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                " stop:0 #195b9e, stop:1 #2f86d6); padding-top: 1px; padding-left: 5px; }"
                "QPushButton:disabled { color: #5c6570; background: #24292f;"
                " border: 1px solid #1a1e23; }");
        case ButtonFace::Light:
            return QStringLiteral(
                "QPushButton { color: #1b1f24; border: 1px solid #9aa4af; border-radius: 4px;"
                " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff,"
                " stop:1 #eceff2); padding: 0 4px; }"
                "QPushButton:hover { color: #1f6fc0; border: 1px solid #1f6fc0; }"
                "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                " stop:0 #d5dae0, stop:1 #e6e9ed); padding-top: 1px; padding-left: 5px; }"
                "QPushButton:disabled { color: #a0a8b2; background: #e4e7eb;"
                " border: 1px solid #c5ccd4; }");
        case ButtonFace::Dark:
            break;
    }
    return QStringLiteral(
        "QPushButton { color: #e6e8eb; border: 1px solid #0f1215; border-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #353c45,"
        " stop:1 #292f37); padding: 0 4px; }"
        "QPushButton:hover { color: #3da5ff; border: 1px solid #0b3a66;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3d454f, stop:1 #2f363f); }"
        "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #1c2025, stop:1 #262b32); padding-top: 1px; padding-left: 5px; }"
        "QPushButton:disabled { color: #5c6570; background: #24292f;"
        " border: 1px solid #1a1e23; }");
}

// The largest font from `largest` down to `smallest` pixels in which `text`
// is at most `width` wide (the smallest when none is).
QFont FittingFont(QFont font, const QString& text, int width, int largest, int smallest) {
    // Tries each pixel size from the top down and stops at the first that fits. With largest 11
    // and smallest 8, text that fits at 10 but not at 11 gets 10. Text that fits at no size keeps
    // the last size tried, 8.
    for (int size = largest; size >= smallest; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) {
            break;
        }
    }
    return font;
}

}  // namespace

QString LoadText(std::uint32_t id) {
    // fromStdString reads the string table's std::string as UTF-8.
    return QString::fromStdString(resources::LoadString(id));
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& rect, ButtonFace face,
                        int id) {
    auto* button = new QPushButton(caption, parent);
    // Zero means no object name; any other id becomes the name, written in decimal.
    if (id != 0) {
        button->setObjectName(QString::number(id));
    }
    button->setGeometry(rect);
    button->setStyleSheet(ButtonSheet(face));
    // Without this, a focused button in a QDialog becomes the default button and is pressed by
    // Return.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    // Must come after setGeometry, since the fit is measured against the button's width.
    FitCaption(*button);
    return button;
}

void FitCaption(QPushButton& button) {
    QFont font = button.font();
    font.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    font.setBold(true);
    // The padding leaves room for the border and the side padding. A 78-pixel button gives the
    // caption 68 pixels, tried from 11 down to 8.
    button.setFont(FittingFont(font, button.text(), button.width() - kCaptionPadding,
                               kLargestCaption, kSmallestCaption));
}

QLineEdit* MakeEdit(QWidget* parent, const QRect& rect, int id) {
    auto* edit = new QLineEdit(parent);
    if (id != 0) {
        edit->setObjectName(QString::number(id));
    }
    edit->setGeometry(rect);
    // Appended after the card edit sheet, so its font size applies on top of that sheet.
    edit->setStyleSheet(CardEditStyle() + QStringLiteral("QLineEdit { font-size: 12px; }"));
    return edit;
}

QLabel* MakeCardLabel(QWidget* parent, const QString& text, const QRect& rect, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    label->setStyleSheet(QStringLiteral("color: #000000; background: transparent;"));
    QFont font = label->font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setBold(bold);
    // Labels are fitted to the full rectangle width, between 12 and 9 pixels, with no padding
    // taken off.
    label->setFont(FittingFont(font, text, rect.width(), 12, 9));
    return label;
}

void StyleCardList(QAbstractItemView& view) {
    QFont font = view.font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    view.setFont(font);
    // The folder browser's lists, plus the disabled look of lists held while
    // an entry is edited and bold column headings.
    view.setStyleSheet(
        CardListStyle() +
        QStringLiteral("QAbstractItemView:disabled { background: #eef0f3;"
                       " color: #7a838d; }"
                       "QHeaderView::section { font-weight: bold; font-size: 11px; }"));
    // Only tree views have a header to adjust; other item views just get the font and the sheet.
    if (auto* tree = dynamic_cast<QTreeView*>(&view)) {
        tree->header()->setHighlightSections(false);
    }
}

void StyleCardScrollBar(QScrollBar& bar) {
    // The application style's own bar, in the card's light colours.
    QPalette p = bar.palette();
    p.setColor(QPalette::Window, QColor(0xE6, 0xE9, 0xED));
    p.setColor(QPalette::Button, QColor(0xF3, 0xF5, 0xF7));
    p.setColor(QPalette::ButtonText, QColor(0x4A, 0x52, 0x5C));
    p.setColor(QPalette::WindowText, QColor(0x4A, 0x52, 0x5C));
    p.setColor(QPalette::Light, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Midlight, QColor(0xF3, 0xF5, 0xF7));
    p.setColor(QPalette::Mid, QColor(0xB4, 0xBC, 0xC6));
    p.setColor(QPalette::Dark, QColor(0x9A, 0xA4, 0xAF));
    p.setColor(QPalette::Shadow, QColor(0x8D, 0x97, 0xA2));
    p.setColor(QPalette::Highlight, QColor(0x3D, 0xA5, 0xFF));
    // The disabled colours are set in their own group, so an unavailable bar looks faded instead
    // of reusing the active colours.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xB4, 0xBC, 0xC6));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xB4, 0xBC, 0xC6));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0xEE, 0xF0, 0xF3));
    bar.setPalette(p);
}

void ShowTextBox(QWidget* parent, const QString& text, std::uint32_t number) {
    // When a modal window is open, it becomes the box's parent, so the box stacks above it.
    // Otherwise `parent` is used, which may be null.
    QWidget* over = QApplication::activeModalWidget();
    if (over == nullptr) {
        over = parent;
    }
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, over);
    // The number becomes the object name, so the box can be told apart from other message boxes by
    // name.
    box.setObjectName(QString::number(number));
    box.exec();
}

}  // namespace travik::dialogs
