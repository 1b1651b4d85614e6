// Small builders the pages share: a label, a text field, a button, each with
// the object name tests find it by.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

class QComboBox;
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

// A list whose entries stand for stored values (the entry's data). Showing a
// value the list lacks adds it as an entry of its own, "1200 (not in list)",
// so that the page shows what the recorder holds and hands it back unchanged
// until the user picks another entry; a later ShowValue drops that entry.
void AddValue(QComboBox* box, const QString& text, std::uint32_t value);
void ShowValue(QComboBox* box, std::uint32_t value);
std::uint32_t ChosenValue(const QComboBox* box);
QString NotInListText(std::uint32_t value);

}  // namespace travik::dialogs::config
