/*
 * Gives every page a run-once Open: Load fills the fields, then RememberShown records what Save
 * produces from them. SaveOpened merges that record into the opened values.
 */
#include "dialogs/config/config_page.h"

#include "dialogs/config/sheet_style.h"

namespace travik::dialogs::config {

ConfigPageWidget::ConfigPageWidget(travik::config::ConfigPage page, QWidget* parent)
    : QWidget(parent), page_(page) {
    MakeCard(this);
}

void ConfigPageWidget::Open() {
    if (opened_) {
        return;
    }
    opened_ = true;
    // Load must run before RememberShown; otherwise the recorded values would be the empty fields
    // built by the constructor.
    Load();
    RememberShown();
}

void ConfigPageWidget::RememberShown() {
    travik::config::ConfigEdits shown;
    Save(shown);
    shown_ = shown;
}

void ConfigPageWidget::SaveOpened(travik::config::PageValues& opened) const {
    travik::config::MergePages(opened, shown_);
}

}  // namespace travik::dialogs::config
