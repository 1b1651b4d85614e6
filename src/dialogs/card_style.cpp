/*
 * Returns the Qt style sheets that dialogs give to line edits and item views on a card, with
 * separate looks for the focus, read-only, disabled, hover and selected states.
 */
#include "dialogs/card_style.h"

namespace travik::dialogs {

QString CardEditStyle() {
    return QStringLiteral(
        "QLineEdit { background: #ffffff; color: #101215; border: 1px solid #9aa4af;"
        " border-radius: 3px; padding: 0 4px; selection-background-color: #3da5ff;"
        " selection-color: #ffffff; }"
        "QLineEdit:focus { border: 1px solid #1f6fc0; }"
        "QLineEdit:read-only { background: #e9ecf0; }"
        "QLineEdit:disabled { background: #c9ced5; color: #5c6570; }");
}

// One sheet covers tree, list and table views and their header sections, so it can be applied to
// any of them.
QString CardListStyle() {
    return QStringLiteral(
        "QTreeView, QListView, QTableView { background: #ffffff; color: #101215;"
        " border: 1px solid #9aa4af; border-radius: 3px; outline: 0;"
        " selection-background-color: #3da5ff; selection-color: #ffffff;"
        " alternate-background-color: #f1f3f6; }"
        "QTreeView:focus, QListView:focus, QTableView:focus { border: 1px solid #1f6fc0; }"
        "QTreeView::item, QListView::item { padding: 1px 0; }"
        "QTreeView::item:hover, QListView::item:hover { background: #e3f0fc; color: #101215; }"
        "QTreeView::item:selected, QListView::item:selected { background: #3da5ff;"
        " color: #ffffff; }"
        "QHeaderView::section { background: #d9dee4; color: #101215; border: none;"
        " border-right: 1px solid #b4bcc6; border-bottom: 1px solid #b4bcc6; padding: 2px 4px; }");
}

}  // namespace travik::dialogs
