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
    Load();
}

}  // namespace travik::dialogs::config
