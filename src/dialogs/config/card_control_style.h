// Check boxes and radio buttons as they belong on the light form card: the
// application's palette is made for the skin's dark panels, and on the card
// its indicators come out as dark blots whether checked or not.
#pragma once

#include <QProxyStyle>

namespace travik::dialogs::config {

class CardControlStyle : public QProxyStyle {
  public:
    CardControlStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

    // Gives every check box and radio button below `root` this style, owned
    // by `root`.
    static void ApplyBelow(QWidget* root);
};

}  // namespace travik::dialogs::config
