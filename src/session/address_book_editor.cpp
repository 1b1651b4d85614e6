/*
 * Holds the address book dialog's state: the loaded book, the current line shared by the lists and
 * the scroll bar, the mode, and the input fields. The constructor loads the file and makes the
 * last entry current. Each button method checks the mode and the current line, then returns a
 * message number or a close result, and changes only the entries in memory. Save writes them back
 * only when the load succeeded, so an unreadable or damaged book is never overwritten.
 */
#include "session/address_book_editor.h"

#include <algorithm>

#include "resources/string_ids.h"

namespace travik::session {

// Blanks are trimmed only at the ends, so any other character refuses the text, a blank inside the
// number included. The value is checked after every digit, so a long run of digits is refused as
// soon as it passes 65535 and cannot overflow: "70000" fails at its fifth digit, while " 080 "
// gives 80.
std::optional<std::uint16_t> ParseAddressBookPort(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const auto last = text.find_last_not_of(" \t");
    std::uint32_t value = 0;
    for (std::size_t i = first; i <= last; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) {
            return std::nullopt;
        }
    }
    // Zero is no port, whether typed as "0" or "000".
    if (value == 0) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

AddressBookEditor::AddressBookEditor(std::string path)
    : path_(std::move(path)), load_(LoadAddressBookFile(path_)) {
    MakeLastCurrent();
}

void AddressBookEditor::MakeLastCurrent() {
    if (entries().empty()) {
        current_.reset();
        scrollPosition_ = 0;
        return;
    }
    // The last entry becomes current and the scroll position follows it, so the two always agree
    // after loading, adding or deleting.
    current_ = entries().size() - 1;
    scrollPosition_ = static_cast<int>(*current_);
}

int AddressBookEditor::scrollMaximum() const {
    return entries().empty() ? 0 : static_cast<int>(entries().size()) - 1;
}

void AddressBookEditor::SetCurrent(std::size_t row) {
    // While an entry is edited the lists are disabled: the edited entry stays current.
    if (row >= entries().size() || mode_ == AddressBookMode::Editing) {
        return;
    }
    current_ = row;
    scrollPosition_ = static_cast<int>(row);
}

// Steps start from the scroll position and are clamped to 0..count-1 before SetCurrent. For
// example, with 12 entries at position 9, PageDown gives 14, which is clamped to 11. In edit mode
// SetCurrent refuses, so neither the line nor the position moves.
void AddressBookEditor::Scroll(AddressBookScroll action, int thumbPosition) {
    if (entries().empty()) {
        return;
    }
    int position = scrollPosition_;
    switch (action) {
        case AddressBookScroll::LineUp:
            position -= 1;
            break;
        case AddressBookScroll::LineDown:
            position += 1;
            break;
        case AddressBookScroll::PageUp:
            position -= 5;
            break;
        case AddressBookScroll::PageDown:
            position += 5;
            break;
        case AddressBookScroll::Thumb:
            position = thumbPosition;
            break;
    }
    SetCurrent(static_cast<std::size_t>(std::clamp(position, 0, scrollMaximum())));
}

AddressBookOutcome AddressBookEditor::BeginAdd() {
    mode_ = AddressBookMode::Adding;
    input_ = {};
    return {};
}

AddressBookOutcome AddressBookEditor::BeginEdit() {
    if (!current_) {
        return {msg::kSelectSetting, std::nullopt};
    }
    const AddressBookEntry& entry = entries()[*current_];
    mode_ = AddressBookMode::Editing;
    // The comment comes along too: an edit that left it out would erase it.
    input_ = {entry.user, entry.address, entry.comment, std::to_string(entry.port)};
    return {};
}

// Mode and input are cleared before checking, so an accepted input returns to browsing, and
// confirming while browsing changes nothing.
AddressBookOutcome AddressBookEditor::Confirm(const AddressBookFields& fields) {
    const AddressBookMode mode = mode_;
    mode_ = AddressBookMode::Browsing;
    input_ = {};
    if (mode == AddressBookMode::Browsing) {
        return {};
    }
    // Editing is held to the same rules as adding. A refused edit stays
    // open with what the user typed, to be put right; a refused new entry
    // is discarded.
    auto refuse = [&](std::uint32_t message) {
        if (mode == AddressBookMode::Editing) {
            mode_ = mode;
            input_ = fields;
        }
        return AddressBookOutcome{message, std::nullopt};
    };
    if (fields.user.empty() || fields.address.empty()) {
        return refuse(msg::kUserOrAddressEmpty);
    }
    const auto port = ParseAddressBookPort(fields.port);
    if (!port) {
        return refuse(msg::kPortOutOfRangeTryAgain);
    }
    AddressBookEntry entry{fields.user, fields.address, fields.comment, *port};
    if (mode == AddressBookMode::Adding) {
        load_.entries.push_back(std::move(entry));
        MakeLastCurrent();
    } else if (current_ && *current_ < entries().size()) {
        load_.entries[*current_] = std::move(entry);
    }
    return {};
}

AddressBookOutcome AddressBookEditor::Delete() {
    if (!current_) {
        return {msg::kSelectSetting, std::nullopt};
    }
    // After a delete the last entry becomes current, not the neighbour of the removed one.
    load_.entries.erase(load_.entries.begin() + static_cast<std::ptrdiff_t>(*current_));
    MakeLastCurrent();
    return {};
}

AddressBookOutcome AddressBookEditor::Select() {
    if (!current_) {
        return {msg::kSelectItem, std::nullopt};
    }
    if (entries().empty()) {
        return {msg::kCannotSelectData, kAddressBookFailed};
    }
    chosen_ = entries()[*current_];
    return {0, kAddressBookChosen};
}

// A book whose load status is anything but Loaded is never written, so the file stays byte for
// byte as it was.
bool AddressBookEditor::Save() const {
    if (load_.status != AddressBookLoad::Status::Loaded) {
        return false;
    }
    return SaveAddressBookFile(path_, entries());
}

}  // namespace travik::session
