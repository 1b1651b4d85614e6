// "Online User": who is connected to the recorder now, asked again when the
// page opens and with "Info Refresh".
#pragma once

#include "dialogs/config/config_page.h"

class QTreeWidget;

namespace travik::dialogs::config {

class COnlineUserPage : public ConfigPageWidget {
  public:
    explicit COnlineUserPage(QWidget* parent = nullptr);

    void Save(travik::config::ConfigEdits&) const override {}

  protected:
    void Load() override;

  private:
    void Refresh();

    QTreeWidget* list_ = nullptr;
};

}  // namespace travik::dialogs::config
