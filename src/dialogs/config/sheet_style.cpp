#include "dialogs/config/sheet_style.h"

#include <QVariant>
#include <QWidget>

#include "dialogs/card_style.h"

namespace travik::dialogs::config {

QString SheetStyleSheet() {
    // Colours of the skin's palette (ui/skin_palette.h).
    return CardEditStyle() + CardListStyle() +
           QStringLiteral(
               "QDialog { background: #1f2329; }"
               "QLineEdit[tooLong=\"true\"] { border: 1px solid #e5484d; background: #fff0f0; }"
               "QWidget#card { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 #e9ecf0, stop:1 #d9dee4); border: 1px solid #b4bcc6;"
               " border-radius: 4px; }"
               "QWidget#card QLabel, QWidget#card QCheckBox, QWidget#card QRadioButton"
               " { color: #000000; background: transparent; }"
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
               "QComboBox, QSpinBox { background: #ffffff; color: #101215;"
               " border: 1px solid #9aa4af; border-radius: 3px; padding: 1px 4px;"
               " min-height: 19px; selection-background-color: #3da5ff; }"
               "QComboBox:focus, QSpinBox:focus { border: 1px solid #1f6fc0; }"
               "QComboBox:disabled, QSpinBox:disabled { background: #c9ced5; color: #5c6570; }"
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
    widget->setObjectName(QStringLiteral("card"));
    widget->setAttribute(Qt::WA_StyledBackground, true);
}

void MakePrimary(QWidget* button) {
    button->setProperty("primary", true);
}

}  // namespace travik::dialogs::config
