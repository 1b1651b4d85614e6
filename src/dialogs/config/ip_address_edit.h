// An IPv4 address field as four number boxes of 0..255 between dots, in one
// white frame: typing three digits or a dot moves on, Backspace in an empty
// box moves back, a number above 255 becomes 255.
#pragma once

#include <QFrame>
#include <array>

#include "protocol/address_text.h"

class QLineEdit;

namespace travik::dialogs::config {

class CIpAddressEdit : public QFrame {
  public:
    explicit CIpAddressEdit(QWidget* parent = nullptr);

    // An empty box counts as 0.
    protocol::Ipv4Address Address() const;
    void SetAddress(const protocol::Ipv4Address& address);
    QLineEdit* part(int i) const { return parts_.at(static_cast<std::size_t>(i)); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void OnEdited(int i);
    void UpdateFrame();

    std::array<QLineEdit*, 4> parts_{};
};

}  // namespace travik::dialogs::config
