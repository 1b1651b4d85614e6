/*
 * Paints the strip bitmap for VGA or QVGA layouts into the layout's status rectangle, then the
 * status and secondary texts, the gateway state and, only on the rates line, the online-user icon
 * and count and any alarm. Texts are drawn left-aligned from their x to the strip's right edge, in
 * StatusFont. The four bitmaps are loaded once in the constructor. A null one is skipped and its
 * texts are still drawn.
 */
#include "viewer/status_strip_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "widgets/skin.h"
#include "widgets/skin_names.h"

namespace travik::ui {
namespace {

// Pixel offsets from the strip's left edge; kTextTop is measured from its top.
constexpr int kTextLeft = 5;
constexpr int kTextTop = 2;
constexpr int kSecondaryLeft = 160;
constexpr int kSecondaryGap = 10;  // at least this far right of the status text
constexpr int kGatewayFailLeft = 230;
constexpr int kGatewayOkLeft = 235;
constexpr int kAlarmIconOffset = 34;   // left of the online-user icon
constexpr int kAlarmCountOffset = 30;  // left of the alarm icon's right edge
constexpr int kOnlineCountGap = 2;

// Windows colour values are blue-green-red: 0x0000FF is red, 0xFF0000 blue.
const QColor kGatewayFailColour(0xFF, 0x00, 0x00);
const QColor kGatewayOkColour(0x00, 0x00, 0xFF);
const QColor kAlarmCountColour(0xFF, 0x00, 0x00);
// Darker than the alarm red: a warning, on the pale strip.
const QColor kStaleColour(0x9A, 0x1C, 0x1C);

// Built from the rect's Width and Height so the QRect covers the same area.
QRect ToQRect(const PixelRect& r) {
    return {r.left, r.top, r.Width(), r.Height()};
}

}  // namespace

StatusStripPainter::StatusStripPainter()
    : vgaStrip_(LoadSkinImageForScreen(StatusStripName(0))),
      qvgaStrip_(LoadSkinImageForScreen(StatusStripName(1))),
      onlineIcon_(LoadSkinImageForScreen(kOnlineUserIcon)),
      alarmIcon_(LoadSkinImageForScreen(kAlarmIcon)) {}

QFont StatusStripPainter::StatusFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
    return font;
}

void StatusStripPainter::Paint(QPainter& p, int layout, const StatusStripContent& c) const {
    // The layout is used as an index into kLayouts without a range check.
    const LayoutGeometry& g = kLayouts[layout];
    const PixelRect& s = g.statusStrip;
    const QImage& strip = IsVga(layout) ? vgaStrip_ : qvgaStrip_;
    if (!strip.isNull()) {
        p.drawImage(ToQRect(s), strip);
    }

    // Font and pen changes are undone by restore, so the caller's painter state is kept.
    p.save();
    p.setFont(StatusFont());
    const QFontMetrics metrics(p.font());
    const int lineHeight = s.Height() - kTextTop;
    auto text = [&](int x, const QString& t, const QColor& colour) {
        p.setPen(colour);
        // Each text is clipped at the strip's right edge.
        p.drawText(QRect(x, s.top + kTextTop, s.right - x, lineHeight),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
    };

    // A status beginning "FR" is the rates line: it alone gets the stale swap and the user and
    // alarm icons.
    const bool ratesLine = c.status.startsWith(QLatin1String("FR"));
    // The rates are frozen while no picture comes: the notice takes their place.
    const bool staleReplaces = ratesLine && !c.staleNotice.isEmpty();
    const QString primary = staleReplaces ? c.staleNotice : c.status;
    text(s.left + kTextLeft, primary, staleReplaces ? kStaleColour : Qt::black);

    QString second = c.secondary;
    QColor secondColour = Qt::black;
    // With any other status, a stale notice takes the secondary text's place rather than the
    // status line.
    if (!c.staleNotice.isEmpty() && !staleReplaces) {
        second = c.staleNotice;
        secondColour = kStaleColour;
    }
    if (!second.isEmpty()) {
        // Never over a long status text.
        const int x =
            std::max(s.left + kSecondaryLeft,
                     s.left + kTextLeft + metrics.horizontalAdvance(primary) + kSecondaryGap);
        text(x, second, secondColour);
    }

    if (c.gatewayShown) {
        if (c.gatewayReachable) {
            text(s.left + kGatewayOkLeft, QStringLiteral("GATEWAY OK"), kGatewayOkColour);
        } else {
            text(s.left + kGatewayFailLeft, QStringLiteral("GATEWAY FAIL"), kGatewayFailColour);
        }
    }

    if (ratesLine) {
        const QRect icon = ToQRect(g.onlineUserIcon);
        if (!onlineIcon_.isNull()) {
            p.drawImage(icon, onlineIcon_);
        }
        // icon.right() + 1 is the first column past the icon, and the count starts two pixels
        // beyond it.
        text(icon.right() + 1 + kOnlineCountGap, QString::number(c.onlineUsers), Qt::black);
        if (c.alarmNumber != 0) {
            // The alarm icon has the same size as the user icon and sits 34 pixels to its left.
            // Nothing is drawn for alarm number 0.
            const QRect alarm = icon.translated(-kAlarmIconOffset, 0);
            if (!alarmIcon_.isNull()) {
                p.drawImage(alarm, alarmIcon_);
            }
            text(alarm.right() + 1 - kAlarmCountOffset, QString::number(c.alarmNumber),
                 kAlarmCountColour);
        }
    }
    p.restore();
}

}  // namespace travik::ui
