// The look of the configuration sheet and its small dialogs: the skin's dark
// body around a light form card (as in the login dialog), black labels,
// white fields, buttons with the skin's faces.
#pragma once

#include <QString>

class QWidget;

namespace travik::dialogs::config {

// For the sheet, the picture adjustment dialog and the mail address editor.
QString SheetStyleSheet();

// Marks a widget as the light card the form sits on (object name "card").
void MakeCard(QWidget* widget);

// Marks a push button as the dialog's main action (the accent face).
void MakePrimary(QWidget* button);

}  // namespace travik::dialogs::config
