// The light form look of the login dialog for the other dialogs' fields:
// white edits and lists with dark text on the skin's dark body, the accent as
// the selection.
#pragma once

#include <QString>

namespace travik::dialogs {

// Line edits, spin boxes and combo boxes.
QString CardEditStyle();
// Trees, lists and tables.
QString CardListStyle();

}  // namespace travik::dialogs
