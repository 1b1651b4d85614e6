/*
 * Builds the form widgets the config pages share, and ties combo boxes to stored 32-bit values.
 * Fields, buttons and grids get fixed sizes, spacing and the object names their callers pass.
 * MarkWhenTooLong keeps a dynamic "tooLong" property in step with the field's UTF-8 length, so the
 * style sheet can colour the field. AddValue, ShowValue and ChosenValue keep each entry's value in
 * its item data. ShowValue marks any entry it adds itself under kExtraRole, so its next call can
 * remove that entry before looking up a value again.
 */
#include "dialogs/config/page_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "dialogs/config/sheet_text.h"
#include "resources/sheet_string_ids.h"

namespace travik::dialogs::config {

QLabel* AddLabel(QGridLayout* grid, const QString& text, int row, int column) {
    // The label's parent is the grid's widget, so it is deleted together with the page.
    auto* label = new QLabel(text, grid->parentWidget());
    grid->addWidget(label, row, column);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength >= 0) {
        edit->setMaxLength(maxLength);
    }
    edit->setMinimumHeight(23);
    return edit;
}

QLineEdit* MakePasswordEdit(QWidget* parent, const char* name) {
    QLineEdit* edit = MakeEdit(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    // Nothing of it goes to the clipboard either.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

void MarkWhenTooLong(QLineEdit* edit, std::size_t maxBytes) {
    auto check = [edit, maxBytes] {
        // Counts UTF-8 bytes, not characters: "é" is 2 bytes, so with maxBytes 4 the text "éé" (4
        // bytes) passes and "ééa" (5 bytes) is marked.
        const bool tooLong = static_cast<std::size_t>(edit->text().toUtf8().size()) > maxBytes;
        // Returns early when the state is unchanged, so typing only restyles the field when it
        // crosses the limit.
        if (edit->property("tooLong").toBool() == tooLong) {
            return;
        }
        edit->setProperty("tooLong", tooLong);
        edit->setToolTip(tooLong ? TextWith(msg::sheet::kAtMost, QString::number(maxBytes))
                                 : QString());
        // A style sheet reads dynamic properties when it polishes a widget, so without this
        // unpolish/polish pair the new border would not show.
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
    };
    QObject::connect(edit, &QLineEdit::textChanged, edit, check);
    // Runs once now, so text already in the field is judged before any edit.
    check();
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, the button does not become the dialog's default on focus, so Enter in
    // a field does not press it.
    button->setAutoDefault(false);
    return button;
}

QGridLayout* MakeGrid(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    return grid;
}

namespace {
// Marks the entry ShowValue added for a value the list lacks.
constexpr int kExtraRole = Qt::UserRole + 1;
}  // namespace

void AddValue(QComboBox* box, const QString& text, std::uint32_t value) {
    box->addItem(text, QVariant::fromValue(value));
}

QString NotInListText(std::uint32_t value) {
    return TextWith(msg::sheet::kNotInList, QString::number(value));
}

void ShowValue(QComboBox* box, std::uint32_t value) {
    // Walks down so that removing an entry does not shift the ones still to be checked; this drops
    // the entry an earlier call added.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemData(i, kExtraRole).toBool()) {
            box->removeItem(i);
        }
    }
    int index = box->findData(QVariant::fromValue(value));
    // E.g. 1200 missing from the list: an entry with NotInListText(1200) and data 1200 is
    // appended, marked with kExtraRole and chosen, so ChosenValue still returns 1200.
    if (index < 0) {
        box->addItem(NotInListText(value), QVariant::fromValue(value));
        index = box->count() - 1;
        box->setItemData(index, true, kExtraRole);
    }
    box->setCurrentIndex(index);
}

std::uint32_t ChosenValue(const QComboBox* box) {
    // An empty box, or an entry without data, gives 0.
    return box->currentData().value<std::uint32_t>();
}

}  // namespace travik::dialogs::config
