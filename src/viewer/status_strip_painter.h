// Paints the viewer window's status strip: the strip bitmap, the status and
// secondary texts, the gateway state, and with the rates line the online
// users and the alarm count.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include "rules/layout_geometry.h"

class QPainter;

namespace travik::ui {

struct StatusStripContent {
    QString status;     // the status line ("FR:... DR:..." while pictures come)
    QString secondary;  // "HU:..." from the frame header, or empty
    bool gatewayShown = false;
    bool gatewayReachable = false;
    int onlineUsers = 0;
    int alarmNumber = 0;
    // Set while no picture has come for a while: shown instead of the
    // frozen rates, or beside any other status text.
    QString staleNotice;
};

class StatusStripPainter {
  public:
    // Loads the strip and icon bitmaps of the skin.
    StatusStripPainter();

    void Paint(QPainter& p, int layout, const StatusStripContent& content) const;

    // "Arial", 12 pixels, normal weight (the nearest sans-serif face where
    // there is no Arial).
    static QFont StatusFont();

  private:
    QImage vgaStrip_, qvgaStrip_, onlineIcon_, alarmIcon_;
};

}  // namespace travik::ui
