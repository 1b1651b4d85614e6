// The standard widgets as the skinned dialogs show them: buttons with the
// faces of the generated skin but captions drawn from the string table (so
// that every language fits), white edits, lists and labels for the light
// cards, and the texts by number.
#pragma once

#include <QString>
#include <cstdint>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QScrollBar;
class QWidget;

namespace travik::dialogs {

// The string table's text `id`.
QString LoadText(std::uint32_t id);

enum class ButtonFace {
    Dark,     // on the dark body
    Primary,  // the accent-coloured main button of the dialog
    Light,    // on a light card
};

// A push button at `rect` whose caption is shrunk (down to a small size)
// until it fits; the object name is `id` when given.
QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& rect, ButtonFace face,
                        int id = 0);
// Shrinks the caption font of `button` until its text fits its width.
void FitCaption(QPushButton& button);

// A white single-line edit, as on the login dialog.
QLineEdit* MakeEdit(QWidget* parent, const QRect& rect, int id = 0);

// Black text on a light card, shrunk until it fits `rect`.
QLabel* MakeCardLabel(QWidget* parent, const QString& text, const QRect& rect, bool bold = false);

// Lists and tables on a light card; the vertical scroll bar shared by the
// address book's lists.
void StyleCardList(QAbstractItemView& view);
void StyleCardScrollBar(QScrollBar& bar);

// A message box like the numbered ones, for a text with its values filled
// in (the box's object name is `number`). Modal; returns when it is closed.
void ShowTextBox(QWidget* parent, const QString& text, std::uint32_t number);

}  // namespace travik::dialogs
