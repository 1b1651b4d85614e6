/*
 * Puts together the style sheet of the config dialogs and the two markers it keys on.
 * SheetStyleSheet joins the card edit and list styles, the arrow rules, and its own rules for the
 * dark dialog, the light card, tabs, buttons, fields, progress bars and sliders. MakeCard gives a
 * widget the object name that the #card selectors match. MakePrimary sets the property that picks
 * the blue button rule. The arrow rules point at PNG files that ArrowFile draws on first use into
 * one temporary folder, which is kept for the life of the process.
 */
#include "dialogs/config/sheet_style.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

#include "dialogs/card_style.h"

namespace travik::dialogs::config {

namespace {

// The arrows of lists and number boxes, drawn once into a private temporary
// folder: a style sheet takes its images from files, and without them the
// buttons keep a bevel in the dark panels' shades. An empty path (no
// temporary folder) leaves the fields without arrows, nothing worse.
QString ArrowFile(bool up, bool enabled) {
    // A function-local static: it is created on the first call, and by default its folder is
    // removed when the program ends.
    static QTemporaryDir folder;
    if (!folder.isValid()) {
        return {};
    }
    // Four files at most, one for each pair of direction (up or down) and state (on or off).
    const QString path =
        folder.filePath(QStringLiteral("%1-%2.png")
                            .arg(up ? QStringLiteral("up") : QStringLiteral("down"),
                                 enabled ? QStringLiteral("on") : QStringLiteral("off")));
    // A file already drawn is reused, so later calls to ArrowRules draw nothing.
    if (QFileInfo::exists(path)) {
        return path;
    }
    // Twice the size it is shown at, for a clean slope.
    QImage image(18, 10, QImage::Format_ARGB32_Premultiplied);
    // The background is transparent, so only the triangle shows over the field's own colour.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // The second, lighter colour is what the :disabled and :off rules show, so a greyed arrow
    // differs from an active one.
    painter.setBrush(enabled ? QColor(0x3a, 0x41, 0x4a) : QColor(0x8a, 0x93, 0x9d));
    QPolygonF triangle;
    if (up) {
        // Up has its base along the bottom edge and its tip at top centre (9, 0); down mirrors it,
        // with its tip at (9, 10).
        triangle << QPointF(0, 10) << QPointF(18, 10) << QPointF(9, 0);
    } else {
        triangle << QPointF(0, 0) << QPointF(18, 0) << QPointF(9, 10);
    }
    painter.drawPolygon(triangle);
    painter.end();
    // A failed write returns an empty path, as for a missing folder. Since no file exists, the
    // next call tries to draw it again.
    return image.save(path, "PNG") ? path : QString();
}

// The placeholders follow the order given to arg: %1 is down-enabled, %2 down-disabled, %3
// up-enabled, %4 up-disabled. The down images serve both the combo box and the spin box down
// button. The :off rules grey an arrow when the box is at its limit.
QString ArrowRules() {
    return QStringLiteral(
               "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center"
               " right; width: 16px; border: none; }"
               "QComboBox::down-arrow { image: url(\"%1\"); width: 9px; height: 5px; }"
               "QComboBox::down-arrow:disabled { image: url(\"%2\"); }"
               "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button"
               " { subcontrol-origin: border; width: 16px; border: none;"
               " border-left: 1px solid #c9ced5; }"
               "QAbstractSpinBox::up-button { subcontrol-position: top right;"
               " border-top-right-radius: 3px; }"
               "QAbstractSpinBox::down-button { subcontrol-position: bottom right;"
               " border-bottom-right-radius: 3px; }"
               "QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover"
               " { background: #e3f0fc; }"
               "QAbstractSpinBox::up-arrow { image: url(\"%3\"); width: 9px; height: 5px; }"
               "QAbstractSpinBox::down-arrow { image: url(\"%1\"); width: 9px; height: 5px; }"
               "QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off"
               " { image: url(\"%4\"); }"
               "QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off"
               " { image: url(\"%2\"); }")
        .arg(ArrowFile(false, true), ArrowFile(false, false), ArrowFile(true, true),
             ArrowFile(true, false));
}

}  // namespace

// Among rules of equal specificity the later one wins, so this file's own rules, appended last,
// override same-specificity rules in CardEditStyle, CardListStyle and ArrowRules. The tooLong rule
// matches the property MarkWhenTooLong sets.
QString SheetStyleSheet() {
    // Colours of the skin's palette (widgets/skin_palette.h).
    return CardEditStyle() + CardListStyle() + ArrowRules() +
           QStringLiteral(
               "QDialog { background: #1f2329; }"
               "QLineEdit[tooLong=\"true\"] { border: 1px solid #e5484d; background: #fff0f0; }"
               "QWidget#card { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 #e9ecf0, stop:1 #d9dee4); border: 1px solid #b4bcc6;"
               " border-radius: 4px; }"
               "QWidget#card QLabel { color: #000000; background: transparent; }"
               "QWidget#card QCheckBox, QWidget#card QRadioButton { color: #000000; spacing: 6px; }"
               "QWidget#card QLabel:disabled, QWidget#card QCheckBox:disabled,"
               " QWidget#card QRadioButton:disabled { color: #7a838d; }"
               "QWidget#card QGroupBox { color: #1b1f24; font-weight: bold;"
               " border: 1px solid #b4bcc6; border-radius: 4px; margin-top: 8px;"
               " padding-top: 6px; background: transparent; }"
               "QWidget#card QGroupBox::title { subcontrol-origin: margin; left: 8px;"
               " padding: 0 3px; }"
               "QTabWidget::pane { border: none; top: -1px; }"
               "QTabBar::tab { background: #2d333b; color: #c3c9d0; border: 1px solid #15191d;"
               " border-bottom: none; border-top-left-radius: 4px; border-top-right-radius: 4px;"
               " padding: 4px 7px; margin-right: 1px; }"
               "QTabBar::tab:hover { background: #373e48; color: #e6e8eb; }"
               "QTabBar::tab:selected { background: #e9ecf0; color: #000000;"
               " border-color: #b4bcc6; }"
               "QPushButton { color: #e6e8eb; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 #3a414a, stop:0.08 #2d333b, stop:1 #262b32); border: 1px solid #15191d;"
               " border-radius: 4px; padding: 3px 10px; min-height: 17px; }"
               "QPushButton:hover { background: #373e48; color: #3da5ff; }"
               "QPushButton:pressed { background: #22262c; padding: 4px 9px 2px 11px; }"
               "QPushButton:disabled { background: #24292f; color: #5c6570;"
               " border-color: #1b1f24; }"
               "QPushButton[primary=\"true\"] { background: qlineargradient(x1:0, y1:0, x2:0,"
               " y2:1, stop:0 #5cb4ff, stop:0.08 #3da5ff, stop:1 #2f8fe6); color: #ffffff;"
               " border-color: #1f6fc0; font-weight: bold; }"
               "QPushButton[primary=\"true\"]:hover { background: #58b2ff; color: #ffffff; }"
               "QComboBox, QAbstractSpinBox { background: #ffffff; color: #101215;"
               " border: 1px solid #9aa4af; border-radius: 3px; padding: 1px 4px;"
               " min-height: 19px; selection-background-color: #3da5ff;"
               " selection-color: #ffffff; }"
               "QComboBox:focus, QAbstractSpinBox:focus { border: 1px solid #1f6fc0; }"
               "QComboBox:disabled, QAbstractSpinBox:disabled { background: #c9ced5;"
               " color: #5c6570; }"
               "QComboBox QAbstractItemView { background: #ffffff; color: #101215;"
               " selection-background-color: #3da5ff; selection-color: #ffffff; }"
               "QProgressBar { background: #ffffff; border: 1px solid #9aa4af; border-radius: 3px;"
               " color: #101215; text-align: center; min-height: 16px; }"
               "QProgressBar::chunk { background: #3da5ff; border-radius: 2px; }"
               "QSlider::groove:horizontal { height: 4px; background: #b4bcc6;"
               " border-radius: 2px; }"
               "QSlider::sub-page:horizontal { background: #3da5ff; border-radius: 2px; }"
               "QSlider::handle:horizontal { background: #2d333b; border: 1px solid #15191d;"
               " width: 12px; margin: -6px 0; border-radius: 6px; }"
               "QSlider::handle:horizontal:hover { background: #3da5ff; }");
}

void MakeCard(QWidget* widget) {
    // The name must be exactly "card" for the QWidget#card rules to match.
    widget->setObjectName(QStringLiteral("card"));
    // A plain QWidget paints a style-sheet background and border only with WA_StyledBackground
    // set.
    widget->setAttribute(Qt::WA_StyledBackground, true);
}

void MakePrimary(QWidget* button) {
    // Matches the QPushButton[primary="true"] rules. Set after the button is polished, the
    // property only takes effect once the button is restyled, as MarkWhenTooLong does with
    // unpolish and polish.
    button->setProperty("primary", true);
}

}  // namespace travik::dialogs::config
