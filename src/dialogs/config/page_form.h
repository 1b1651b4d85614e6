// Small builders the pages share: a label, a text field, a button, each with
// the object name tests find it by.
#pragma once

#include <QString>
#include <cstddef>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace travik::dialogs::config {

QLabel* AddLabel(QGridLayout* grid, const QString& text, int row, int column = 0);
// A text field; `maxLength` < 0: no limit of its own.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength = -1);
// A password field: shown masked, never in clear.
QLineEdit* MakePasswordEdit(QWidget* parent, const char* name);
// Marks the field while its text is longer than `maxBytes` (in UTF-8, as the
// recorder stores it). The text is never cut: APPLY leaves such a value out
// and says so.
void MarkWhenTooLong(QLineEdit* edit, std::size_t maxBytes);
QPushButton* MakeButton(QWidget* parent, const QString& text, const char* name);
// The form grid of a page, with the page's margins.
QGridLayout* MakeGrid(QWidget* page);

}  // namespace travik::dialogs::config
