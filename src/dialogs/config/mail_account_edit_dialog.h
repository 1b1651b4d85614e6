// "Mail Account Edit": one alarm e-mail address, added ("Add : ") or edited
// ("Edit :").
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

namespace travik::dialogs::config {

class CMailAccountEditDialog : public QDialog {
  public:
    // `prompt`: the string number of "Add : " or "Edit :".
    CMailAccountEditDialog(std::uint32_t prompt, const std::string& address,
                           QWidget* parent = nullptr);

    std::string Address() const;
    QLineEdit* edit() const { return edit_; }

    // Runs the dialog: the address after OK, nothing after Cancel.
    static std::optional<std::string> Ask(QWidget* parent, std::uint32_t prompt,
                                          const std::string& address = {});

  private:
    QLineEdit* edit_ = nullptr;
};

}  // namespace travik::dialogs::config
