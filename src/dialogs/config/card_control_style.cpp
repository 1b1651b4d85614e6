/*
 * Draws the check box and radio button indicators for the light form card on top of the Fusion
 * style. drawPrimitive sends those two indicator elements to DrawIndicator and every other element
 * to Fusion. ApplyBelow creates one instance and gives it to each check box and radio button under
 * a root that exists when it runs.
 */
#include "dialogs/config/card_control_style.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace travik::dialogs::config {

namespace {

// The sheet's palette (sheet_style.cpp).
const QColor kAccent(0x3d, 0xa5, 0xff);
const QColor kAccentDark(0x1f, 0x6f, 0xc0);
const QColor kRim(0x7a, 0x83, 0x8d);
const QColor kRimDisabled(0x9a, 0xa4, 0xaf);
const QColor kFieldDisabled(0xc9, 0xce, 0xd5);
const QColor kGlyphDisabled(0x8a, 0x93, 0x9d);

// The indicator is a square with a side one less than the smaller side of the rect, centred, so a
// 13×13 rect gives a 12-pixel box. The half-pixel inset puts the 1-pixel rim on pixel centres. The
// rim is grey when disabled and the dark accent when checked or hovered; a checked radio gets a
// dot inset 3 pixels, and a checked box gets a tick drawn at fixed fractions of the box.
void DrawIndicator(const QStyleOption& option, QPainter& p, bool radio) {
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool on = option.state & QStyle::State_On;
    const bool hover = option.state & QStyle::State_MouseOver;
    const int side = std::min(option.rect.width(), option.rect.height()) - 1;
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(option.rect).center());
    box.adjust(0.5, 0.5, -0.5, -0.5);

    p.setPen(QPen(!enabled ? kRimDisabled : (on || hover) ? kAccentDark : kRim, 1));
    if (radio) {
        p.setBrush(enabled ? QColor(Qt::white) : kFieldDisabled);
        p.drawEllipse(box);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(enabled ? kAccent : kGlyphDisabled);
            p.drawEllipse(box.adjusted(3, 3, -3, -3));
        }
        return;
    }
    p.setBrush(on && enabled ? kAccent : enabled ? QColor(Qt::white) : kFieldDisabled);
    p.drawRoundedRect(box, 2, 2);
    if (on) {
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        p.setPen(QPen(enabled ? QColor(Qt::white) : kGlyphDisabled, 1.8, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
}

}  // namespace

CardControlStyle::CardControlStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void CardControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const {
    switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorRadioButton:
            break;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
    }
    // Saving and restoring keep the antialiasing, pen and brush changes out of later drawing with
    // the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    DrawIndicator(*option, *painter, element == PE_IndicatorRadioButton);
    painter->restore();
}

void CardControlStyle::ApplyBelow(QWidget* root) {
    auto* style = new CardControlStyle;
    style->setParent(root);
    // Only widgets that exist now get the style; children added later keep their own style.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            w->setStyle(style);
        }
    }
}

}  // namespace travik::dialogs::config
