// "Mail": the mail server, sender, account and the alarm e-mail addresses
// (at most five, with ADD, DELETE and EDIT).
#pragma once

#include <optional>

#include "config/mail_address_list.h"
#include "dialogs/config/config_page.h"

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace travik::dialogs::config {

class MailPropertyPage : public ConfigPageWidget {
  public:
    explicit MailPropertyPage(QWidget* parent = nullptr);

    void Save(travik::config::ConfigEdits& edits) const override;

  protected:
    void Load() override;

  private:
    void OnAdd();
    void OnDelete();
    void OnEdit();
    std::optional<std::size_t> Selected() const;
    void ShowAddresses();

    travik::config::MailAddressList list_;
    QLineEdit* server_ = nullptr;
    QLineEdit* from_ = nullptr;
    QListWidget* addresses_ = nullptr;
    QRadioButton* verifyYes_ = nullptr;
    QRadioButton* verifyNo_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
};

}  // namespace travik::dialogs::config
