// The account page's working table: ten entries, each in use or free, with
// the rules of its ADD, EDIT and DELETE buttons. The list shows the entries
// in use, in table order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/apply_edits.h"
#include "protocol/config_block.h"

namespace travik::config {

// The page's input fields; list positions as the level and life-time lists hold them.
struct AccountInput {
    std::string name, password;
    std::optional<int> levelPosition, lifeTimePosition;
};

// One line of the account list.
struct AccountRow {
    std::size_t entry = 0;  // index in the table, 0..9
    std::string name;
    std::string levelText, lifeTimeText;
};

class AccountTable {
  public:
    static constexpr std::size_t kEntries = 10;

    // The accounts of the block: an entry with a name is in use.
    static AccountTable FromBlock(protocol::ConfigBlockSpan block);

    std::vector<AccountRow> Rows() const;
    // The stored values of a list row, for the input fields.
    std::optional<AccountInput> InputFor(std::size_t row) const;
    bool modified() const { return modified_; }

    // ADD: 4001 with ten accounts; 4002 without a name, a password, a level
    // or a life time, or with a name or password longer than 15 characters.
    std::uint32_t Add(const AccountInput& input);
    // EDIT of a list row: 4046 on an empty list, 4087 without a selection,
    // 4022 for input ADD would refuse.
    std::uint32_t Edit(std::optional<std::size_t> row, const AccountInput& input);
    // DELETE of a list row: 4045 on an empty list, 4086 without a selection,
    // 4069 for the account of `loggedInUser`.
    std::uint32_t Delete(std::optional<std::size_t> row, const std::string& loggedInUser);

    // All ten entries for Apply; a free entry goes with an empty name and password.
    std::vector<AccountEntry> ToEntries() const;

  private:
    struct Slot {
        bool inUse = false;
        AccountEntry account;
    };
    std::optional<std::size_t> SlotOfRow(std::optional<std::size_t> row) const;
    static std::optional<AccountEntry> Validated(const AccountInput& input);

    std::array<Slot, kEntries> slots_{};
    bool modified_ = false;
};

}  // namespace travik::config
