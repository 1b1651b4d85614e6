/*
 * Keeps the account page's ten-slot table, built from the account fields of the configuration
 * block. It maps visible list rows to slots: row n is the nth slot in use, so free slots are
 * skipped. Add, Edit and Delete check their cases in a fixed order and return a message id, or 0
 * on success. They set modified_ only when they succeed. ToEntries hands back all ten slots, with
 * the names and passwords of free slots blanked.
 */
#include "config/account_table.h"

#include "config/page_rules.h"
#include "protocol/config_fields.h"
#include "resources/string_ids.h"

namespace travik::config {

AccountTable AccountTable::FromBlock(protocol::ConfigBlockSpan block) {
    const auto accounts = protocol::ConfigBlock(block).Accounts();
    AccountTable table;
    for (std::size_t i = 0; i < kEntries; ++i) {
        Slot& slot = table.slots_[i];
        slot.account = {accounts.UserName(i), accounts.Password(i), accounts.Level(i),
                        accounts.LifeTime(i)};
        // A slot is in use by its name alone, so a stored password under an empty name still
        // counts as free.
        slot.inUse = !slot.account.name.empty();
    }
    return table;
}

std::vector<AccountRow> AccountTable::Rows() const {
    std::vector<AccountRow> rows;
    for (std::size_t i = 0; i < kEntries; ++i) {
        if (slots_[i].inUse) {
            const AccountEntry& a = slots_[i].account;
            rows.push_back({i, a.name, LevelText(a.level), LifeTimeText(a.lifeTimeMinutes)});
        }
    }
    return rows;
}

std::optional<std::size_t> AccountTable::SlotOfRow(std::optional<std::size_t> row) const {
    if (!row) {
        return std::nullopt;
    }
    std::size_t seen = 0;
    for (std::size_t i = 0; i < kEntries; ++i) {
        // seen counts the slots in use, and the post-increment compares before it counts. With
        // slots 0 and 3 in use, row 0 gives slot 0 and row 1 gives slot 3; row 2 gives nothing.
        if (slots_[i].inUse && seen++ == *row) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<AccountInput> AccountTable::InputFor(std::size_t row) const {
    const auto slot = SlotOfRow(row);
    if (!slot) {
        return std::nullopt;
    }
    const AccountEntry& a = slots_[*slot].account;
    return AccountInput{a.name, a.password, LevelPosition(a.level),
                        LifeTimePosition(a.lifeTimeMinutes)};
}

std::optional<AccountEntry> AccountTable::Validated(const AccountInput& input) {
    // Longer names or passwords would not fit their 16-byte fields.
    if (input.name.empty() || input.password.empty() || input.name.size() > kAccountNameMax ||
        input.password.size() > kAccountPasswordMax) {
        return std::nullopt;
    }
    // An unset list position becomes -1 and fails the same range check as an out-of-range
    // position.
    const int level = input.levelPosition.value_or(-1);
    const int life = input.lifeTimePosition.value_or(-1);
    if (level < 0 || level >= static_cast<int>(kLevelList.size()) || life < 0 ||
        life >= static_cast<int>(kLifeTimeList.size())) {
        return std::nullopt;
    }
    return AccountEntry{input.name, input.password, kLevelList[static_cast<std::size_t>(level)],
                        kLifeTimeList[static_cast<std::size_t>(life)]};
}

std::uint32_t AccountTable::Add(const AccountInput& input) {
    std::optional<std::size_t> free;
    // The scan runs down from slot 9 and overwrites `free` at each free slot, so it ends on the
    // lowest free slot.
    for (std::size_t i = kEntries; i-- > 0;) {
        if (!slots_[i].inUse) {
            free = i;
        }
    }
    // A full table is reported before the input is checked, so bad input on a full table gives the
    // memory message.
    if (!free) {
        return msg::kAccountMemoryNotEnough;
    }
    const auto account = Validated(input);
    if (!account) {
        return msg::kAddAccountFailed;
    }
    slots_[*free] = {true, *account};
    modified_ = true;
    return 0;
}

std::uint32_t AccountTable::Edit(std::optional<std::size_t> row, const AccountInput& input) {
    // Emptiness is checked before the selection, so an empty list reports nothing to edit even
    // when no row is selected.
    if (Rows().empty()) {
        return msg::kNothingToEdit;
    }
    const auto slot = SlotOfRow(row);
    if (!slot) {
        return msg::kSelectAccountToEdit;
    }
    const auto account = Validated(input);
    if (!account) {
        return msg::kEditAccountFailed;
    }
    slots_[*slot].account = *account;
    modified_ = true;
    return 0;
}

std::uint32_t AccountTable::Delete(std::optional<std::size_t> row,
                                   const std::string& loggedInUser) {
    if (Rows().empty()) {
        return msg::kNothingToDelete;
    }
    const auto slot = SlotOfRow(row);
    if (!slot) {
        return msg::kSelectAccountToDelete;
    }
    // The name is compared exactly and case-sensitively with the logged-in user.
    if (slots_[*slot].account.name == loggedInUser) {
        return msg::kCannotDeleteOwnAccount;
    }
    // Only the flag is cleared. The old name and password stay in the slot until ToEntries blanks
    // them.
    slots_[*slot].inUse = false;
    modified_ = true;
    return 0;
}

std::vector<AccountEntry> AccountTable::ToEntries() const {
    std::vector<AccountEntry> entries;
    for (const Slot& slot : slots_) {
        AccountEntry entry = slot.account;
        // A free slot keeps its level and life time; only its name and password are emptied.
        if (!slot.inUse) {
            entry.name.clear();
            entry.password.clear();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace travik::config
