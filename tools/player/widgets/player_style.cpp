/*
 * Sets up the player's application-wide look and language. ApplyPlayerStyle wraps Fusion in a
 * proxy style that repaints only check box and radio button indicators, installs a dark palette
 * whose disabled text roles share one muted colour, and adds a style sheet for buttons, inputs and
 * labels picked out by object name and a kind property. ApplyPlayerLanguage makes the chosen
 * string table current and switches the application font when that language has families of its
 * own.
 */
#include "player_style.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "resources/string_table.h"
#include "widgets/language_font.h"

namespace travik::player {
namespace {

// Fusion's check boxes and radio buttons take their frame from the window
// colour and vanish on the dark body: these are drawn in the skin's colours.
class IndicatorStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The two state bits pick the colours: disabled swaps the accent for the muted one, and a
        // checked indicator's frame takes the accent while an unchecked one has a frame colour of
        // its own.
        const bool enabled = (option->state & State_Enabled) != 0;
        const bool on = (option->state & State_On) != 0;
        const QColor accent(enabled ? "#3DA5FF" : "#5C6570");
        const QColor frame = on ? accent : QColor(enabled ? "#8A939D" : "#3A414A");
        // Inset by 1.5 pixels on each side so the 1.2-pixel antialiased pen stays inside
        // option->rect.
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        // save and restore keep this pen, brush and render hint from reaching whatever the painter
        // draws next for the widget.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(frame, 1.2));
        painter->setBrush(QColor("#14171B"));
        if (element == PE_IndicatorRadioButton) {
            painter->drawEllipse(box);
            if (on) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(accent);
                // The dot's radius is 0.27 of the box width, so its diameter is a little over half
                // the circle's.
                const double r = box.width() * 0.27;
                painter->drawEllipse(box.center(), r, r);
            }
        } else {
            // A checked box is filled with the accent and the tick drawn over it in the dark base
            // colour; an unchecked box keeps the dark fill.
            painter->setBrush(on ? accent : QColor("#14171B"));
            painter->drawRoundedRect(box, 2.5, 2.5);
            if (on) {
                QPainterPath tick;
                // The tick's points are fractions of the box, so it scales with the indicator:
                // down from 22 %/52 % to 42 %/72 %, then up to 78 %/30 %.
                tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
                tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
                tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
                painter->setPen(
                    QPen(QColor("#14171B"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter->setBrush(Qt::NoBrush);
                painter->drawPath(tick);
            }
        }
        painter->restore();
    }
};

}  // namespace

void ApplyPlayerStyle(QApplication& app) {
    // The proxy takes ownership of the Fusion style it wraps, and setStyle hands the proxy to the
    // application.
    app.setStyle(new IndicatorStyle(QStyleFactory::create("Fusion")));
    const QColor body("#1B1F24"), surface("#2D333B"), text("#E6E8EB"), accent("#3DA5FF"),
        muted("#5C6570"), title("#14171B");
    QPalette p;
    p.setColor(QPalette::Window, body);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, title);
    p.setColor(QPalette::AlternateBase, QColor("#23282F"));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, title);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Link, accent);
    // Only these three text roles and Button get separate disabled colours; the other roles keep
    // one colour for every group, since setColor without a group sets them all.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, muted);
    }
    p.setColor(QPalette::Disabled, QPalette::Button, QColor("#24292F"));
    app.setPalette(p);
    // The sheet takes precedence over the palette for the widgets it names; banner and status
    // labels change their look through a dynamic kind property, which only takes effect once the
    // widget is polished again.
    app.setStyleSheet(R"(
        QToolButton, QPushButton {
            background: #2D333B; color: #E6E8EB; border: 1px solid #15191D;
            border-top-color: #3A414A; border-radius: 4px; padding: 4px 8px; min-height: 22px;
        }
        QToolButton:hover, QPushButton:hover { background: #353C45; color: #3DA5FF; }
        QToolButton:pressed, QPushButton:pressed { background: #23282F; padding: 5px 7px 3px 9px; }
        QToolButton:checked { color: #3DA5FF; border-bottom: 2px solid #3DA5FF; }
        QToolButton:disabled, QPushButton:disabled { background: #24292F; color: #5C6570; }
        QComboBox { background: #2D333B; border: 1px solid #15191D; border-radius: 4px;
                    padding: 3px 8px; min-height: 22px; }
        QTreeWidget { background: #14171B; border: 1px solid #2D333B; }
        QTreeWidget::item:selected { background: #3DA5FF; color: #14171B; }
        QHeaderView::section { background: #23282F; color: #E6E8EB; border: none;
                               border-right: 1px solid #15191D; padding: 3px 6px; }
        QDockWidget::title { background: #14171B; padding: 4px; }
        QStatusBar { background: #14171B; color: #AEB4BB; }
        QLabel#banner { border-radius: 4px; padding: 6px 10px; }
        QLabel#banner[kind="warning"] { background: #4A3B16; color: #FFD38A; }
        QLabel#banner[kind="error"] { background: #4B1E21; color: #FFB3B5; }
        QLabel#details { color: #AEB4BB; }
        QLabel#clock { color: #E6E8EB; font-family: "DejaVu Sans Mono"; }
        QLabel#caption { color: #AEB4BB; }
        QLabel#summary { color: #E6E8EB; font-weight: bold; }
        QLabel#status[kind="error"] { color: #FFB3B5; }
        QLabel#status[kind="done"] { color: #8FD19E; }
        QLineEdit, QDateTimeEdit { background: #14171B; border: 1px solid #3A414A;
                                   border-radius: 4px; padding: 3px 6px; min-height: 22px; }
        QLineEdit:disabled, QDateTimeEdit:disabled { color: #5C6570; border-color: #2D333B; }
        QProgressBar { background: #14171B; border: 1px solid #3A414A; border-radius: 4px;
                       text-align: center; min-height: 18px; }
        QProgressBar::chunk { background: #3DA5FF; border-radius: 3px; }
    )");
}

std::uint16_t ApplyPlayerLanguage(std::uint16_t languageId, const std::string& folder) {
    // The id actually chosen can differ from languageId; the table is moved out of choice, so only
    // the saved id is used afterwards.
    resources::LanguageChoice choice = resources::ChooseLanguage(languageId, folder);
    const std::uint16_t chosen = choice.languageId;
    resources::SetCurrent(std::move(choice.table));
    // A Chinese, Japanese or Korean text needs a face of its own language.
    const QStringList families = ui::LanguageFontFamilies(chosen);
    // An empty list leaves the application font as it is.
    if (!families.isEmpty()) {
        QFont font = QApplication::font();
        font.setFamilies(families);
        QApplication::setFont(font);
    }
    return chosen;
}

}  // namespace travik::player
