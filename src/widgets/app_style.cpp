/*
 * Sets the application-wide look once. It names the application, installs Fusion behind a proxy
 * style and builds a palette from the skin colours. It then adds a style sheet for tool tips and
 * menu separators, sets the font families for the system language, and installs the skin's window
 * icon.
 */
#include "widgets/app_style.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>

#include "platform/system.h"
#include "widgets/language_font.h"
#include "widgets/skin.h"
#include "widgets/skin_names.h"
#include "widgets/skin_palette.h"

namespace travik::ui {
namespace {

// Builds an opaque QColor from the skin's red, green and blue.
QColor Colour(palette::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Fusion, without the desktop theme's icons on dialog buttons (a green tick
// on "OK" does not belong to this skin).
class TravikStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Only this hint is changed. Every other hint falls through to Fusion.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void ApplyApplicationStyle(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Travik"));
    // QApplication takes ownership of the proxy, and the proxy takes ownership of the Fusion style
    // it wraps.
    QApplication::setStyle(new TravikStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    // Starts from a default palette, so any role not set below keeps Qt's value.
    QPalette p;
    p.setColor(QPalette::Window, Colour(palette::kBody));
    p.setColor(QPalette::WindowText, Colour(palette::kText));
    p.setColor(QPalette::Base, Colour(palette::kPanelPlate));
    p.setColor(QPalette::AlternateBase, Colour(palette::kBodyLight));
    p.setColor(QPalette::Text, Colour(palette::kText));
    p.setColor(QPalette::Button, Colour(palette::kFace));
    p.setColor(QPalette::ButtonText, Colour(palette::kText));
    p.setColor(QPalette::Highlight, Colour(palette::kAccentDark));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, Colour(palette::kTitleArea));
    p.setColor(QPalette::ToolTipText, Colour(palette::kText));
    p.setColor(QPalette::Link, Colour(palette::kAccent));
    p.setColor(QPalette::Light, Colour(palette::kFaceHighlight));
    p.setColor(QPalette::Dark, Colour(palette::kFaceShade));
    // Only the text roles get a separate disabled colour, which dims disabled labels and buttons.
    p.setColor(QPalette::Disabled, QPalette::WindowText, Colour(palette::kGlyphUnavailable));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Colour(palette::kGlyphUnavailable));
    p.setColor(QPalette::Disabled, QPalette::Text, Colour(palette::kGlyphUnavailable));
    QApplication::setPalette(p);
    // Tool tips: the skin's dark title colour with a thin rim. Menu
    // separators in the rim's colour: the dark palette's own are invisible.
    app.setStyleSheet(QStringLiteral(
        "QToolTip { color: #e6e8eb; background-color: #14171b; border: 1px solid #3a414a;"
        " padding: 3px 5px; }"
        " QMenu::separator { height: 1px; background: #3a414a; margin: 3px 6px; }"));
    // The language is chosen from the same locale at start-up.
    const QStringList families = LanguageFontFamilies(platform::SystemLanguageId());
    // With an empty list the application keeps Qt's default font.
    if (!families.isEmpty()) {
        QFont font = QApplication::font();
        font.setFamilies(families);
        QApplication::setFont(font);
    }
    const QPixmap icon = QPixmap::fromImage(LoadSkinImage(kApplicationIcon));
    // When the icon cannot be loaded, the windows keep their default icon.
    if (!icon.isNull()) {
        QApplication::setWindowIcon(QIcon(icon));
    }
}

}  // namespace travik::ui
