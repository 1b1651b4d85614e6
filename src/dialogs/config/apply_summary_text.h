// What APPLY did, in words for the user: the parts sent to the recorder, the
// one it refused, the restart and the address the program reconnects to, and
// values too long for the recorder.
#pragma once

#include <QString>

#include "config/apply_edits.h"
#include "config/page_rules.h"

namespace travik::dialogs::config {

QString ApplySummaryText(const travik::config::ApplySummary& summary);

// A page's tab title in the user's language.
QString PageTitleText(travik::config::ConfigPage page);

}  // namespace travik::dialogs::config
