// The look of the standard widgets (message boxes, tool tips, the windows
// that are not drawn from bitmaps): Qt's Fusion style in the skin's colours.
#pragma once

class QApplication;

namespace travik::ui {

// Also names the application ("Travik", the message boxes' title), picks the
// font families of the locale's language and gives the windows the skin's icon.
void ApplyApplicationStyle(QApplication& app);

}  // namespace travik::ui
