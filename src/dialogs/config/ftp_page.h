// "FTP": the server the recorder sends alarm pictures to, its account, port
// and directory, and a small site list (the recorder holds one site) with
// ADD, DELETE, EDIT and OK.
#pragma once

#include <memory>
#include <optional>

#include "config/ftp_site_list.h"
#include "dialogs/config/config_page.h"
#include "dialogs/config/port_edit.h"

class QLineEdit;
class QListWidget;

namespace travik::dialogs::config {

class FTPPropertyPage : public ConfigPageWidget {
  public:
    explicit FTPPropertyPage(QWidget* parent = nullptr);

    void Save(travik::config::ConfigEdits& edits) const override;
    std::uint32_t LeaveMessage() const override;

  protected:
    void Load() override;

  private:
    void OnAdd();
    void OnDelete();
    void OnEdit();
    void OnTake();
    std::optional<std::size_t> Selected() const;
    void ShowSites();

    travik::config::FtpSiteList sites_;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    std::unique_ptr<PortEdit> port_;
    QLineEdit* server_ = nullptr;
    QLineEdit* directory_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace travik::dialogs::config
