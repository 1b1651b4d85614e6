// The port field of the network and FTP pages: checked as it is typed (a text
// that is no port is put right at once, with its message), and the page is not
// left while it is empty.
#pragma once

#include <cstdint>

class QLineEdit;
class QWidget;

namespace travik::dialogs::config {

class PortEdit {
  public:
    // The field, named `name`, on `parent`; `fallback` stands in for a port
    // out of range and is the first value shown.
    PortEdit(QWidget* parent, const char* name, std::uint16_t fallback);

    QLineEdit* edit() const { return edit_; }
    // Shows the recorder's value as it is, without checking it.
    void ShowLoaded(std::uint16_t port);
    // The port shown (the page is never left while the field is empty).
    std::uint16_t Value() const;
    // The message that keeps the page open, or 0.
    std::uint32_t LeaveMessage() const;

  private:
    void OnChanged();

    QLineEdit* edit_;
    std::uint16_t fallback_;
    bool checking_ = false;  // our own correction is not checked again
};

}  // namespace travik::dialogs::config
