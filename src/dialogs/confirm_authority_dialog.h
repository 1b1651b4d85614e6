// "Confirm Authority": the recorder's user name and password, asked before
// its network settings are changed or reset.
#pragma once

#include <optional>

#include "dialogs/skinned_dialog.h"
#include "protocol/discovery_exchange.h"

class QLineEdit;

namespace travik::dialogs {

class CConfirmAuthorityDialog : public SkinnedDialog {
  public:
    static constexpr int kIdUserName = 1037;
    static constexpr int kIdPassword = 1038;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    explicit CConfirmAuthorityDialog(QWidget* parent = nullptr);

    protocol::Authority Entered() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* userName_ = nullptr;
    QLineEdit* password_ = nullptr;
};

// Runs the dialog; nothing when it was cancelled.
std::optional<protocol::Authority> AskAuthority(QWidget* parent);

}  // namespace travik::dialogs
