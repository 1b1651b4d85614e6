// What the address book dialog does with its entries: browsing, adding,
// editing, deleting and choosing one, with the dialog's checks and numbered
// messages. The dialog shows the entries in four lists and calls one method
// per button; it holds no rules of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/address_book.h"

namespace travik::session {

inline constexpr int kAddressBookChosen = 100;  // dialog result: an entry was chosen
inline constexpr int kAddressBookFailed = -1;
// The shared scroll bar is enabled from this many entries on.
inline constexpr std::size_t kAddressBookScrollFrom = 11;

// The input group's four fields as typed.
struct AddressBookFields {
    std::string user, address, comment, port;
    bool operator==(const AddressBookFields&) const = default;
};

// The answer to one button: a message to show (0: none), and whether the
// dialog ends with a result.
struct AddressBookOutcome {
    std::uint32_t message = 0;
    std::optional<int> closeWith;
    bool operator==(const AddressBookOutcome&) const = default;
};

enum class AddressBookMode { Browsing, Adding, Editing };
enum class AddressBookScroll { LineUp, LineDown, PageUp, PageDown, Thumb };

class AddressBookEditor {
  public:
    // The book at `path` (created when missing). Check `load()` before showing:
    // with anything but Loaded the dialog ends with -1 and the file is left alone.
    explicit AddressBookEditor(std::string path);

    const AddressBookLoad& load() const { return load_; }
    const std::vector<AddressBookEntry>& entries() const { return load_.entries; }
    AddressBookMode mode() const { return mode_; }
    // The current line of all four lists.
    std::optional<std::size_t> current() const { return current_; }
    // The entry chosen by Select.
    const std::optional<AddressBookEntry>& chosen() const { return chosen_; }

    // A change of the current line in any list (an invalid row is ignored).
    void SetCurrent(std::size_t row);

    bool scrollBarEnabled() const { return entries().size() >= kAddressBookScrollFrom; }
    int scrollMaximum() const;  // count - 1, or 0 when empty
    int scrollPosition() const { return scrollPosition_; }
    // Moves the shared scroll bar; the new position becomes the current line.
    void Scroll(AddressBookScroll action, int thumbPosition = 0);

    // ADD: the input group opens with empty fields.
    AddressBookOutcome BeginAdd();
    // EDIT: 4052 without a current line; else the input group opens with the
    // entry's fields (`inputFields()`), and the lists are disabled.
    AddressBookOutcome BeginEdit();
    const AddressBookFields& inputFields() const { return input_; }
    // The input group's confirm button, in add or edit mode: 4079 for an empty
    // user name or address, 4053 for a port outside 1..65535; a refused input
    // changes nothing. The mode returns to browsing, except after a refused
    // edit: that stays in edit mode with the fields as typed.
    AddressBookOutcome Confirm(const AddressBookFields& fields);
    // DELETE: 4052 without a current line.
    AddressBookOutcome Delete();
    // SELECT: 4050 without a current line; else the entry becomes `chosen()`
    // and the dialog ends with 100.
    AddressBookOutcome Select();

    // Rewrites the file when the dialog ends, whatever its result, unless the
    // book could not be read. False when the write failed (the old file stays).
    bool Save() const;

  private:
    void MakeLastCurrent();

    std::string path_;
    AddressBookLoad load_;
    AddressBookMode mode_ = AddressBookMode::Browsing;
    std::optional<std::size_t> current_;
    int scrollPosition_ = 0;
    AddressBookFields input_;
    std::optional<AddressBookEntry> chosen_;
};

// The port field's value when it is a decimal number 1..65535 (blanks around
// it allowed).
std::optional<std::uint16_t> ParseAddressBookPort(const std::string& text);

}  // namespace travik::session
