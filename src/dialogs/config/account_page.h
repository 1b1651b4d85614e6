// "Account ": the recorder's user accounts (at most ten) and how many users
// may be connected at once. ADD and EDIT open the fields below the list, OK
// takes them into the list, EXIT leaves them.
#pragma once

#include <optional>

#include "config/account_table.h"
#include "dialogs/config/config_page.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace travik::dialogs::config {

class AccountPropertyPage : public ConfigPageWidget {
  public:
    explicit AccountPropertyPage(QWidget* parent = nullptr);

    void Save(travik::config::ConfigEdits& edits) const override;
    std::uint32_t LeaveMessage() const override;

  protected:
    void Load() override;

  private:
    enum class Mode { None, Adding, Editing };

    void OnMaxUsersChanged();
    void OnAdd();
    void OnDelete();
    void OnEdit();
    void OnOk();
    void OnExit();
    void OnSelectionChanged();
    void SetMode(Mode mode);
    void ShowInput(const travik::config::AccountInput& input);
    travik::config::AccountInput Input() const;
    std::optional<std::size_t> Selected() const;
    void ShowRows();

    travik::config::AccountTable table_;
    Mode mode_ = Mode::None;
    std::optional<std::size_t> editedRow_;
    QTreeWidget* list_ = nullptr;
    QLineEdit* maxUsers_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* password_ = nullptr;
    QComboBox* lifeTime_ = nullptr;
    QComboBox* level_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* exit_ = nullptr;
    bool checkingMaxUsers_ = false;
};

}  // namespace travik::dialogs::config
