// The mail page's list of alarm e-mail addresses (at most five) with the
// rules of its ADD, DELETE and EDIT buttons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/config_block.h"

namespace travik::config {

class MailAddressList {
  public:
    static constexpr std::size_t kCapacity = 5;

    MailAddressList() = default;
    explicit MailAddressList(std::vector<std::string> addresses);
    // The non-empty alarm addresses of the block, in order.
    static MailAddressList FromBlock(protocol::ConfigBlockSpan block);

    const std::vector<std::string>& addresses() const { return addresses_; }
    // True once an address was added, deleted or edited: Apply then rewrites all five.
    bool modified() const { return modified_; }

    // ADD, before the edit dialog opens: 4041 with five addresses already.
    std::uint32_t CanAdd() const;
    // The edit dialog's address, added at the end unless empty; 4041 when full.
    std::uint32_t Add(const std::string& address);
    // DELETE: 4045 on an empty list, 4088 without a selection.
    std::uint32_t Delete(std::optional<std::size_t> selected);
    // EDIT, before the edit dialog opens: 4046 on an empty list, 4089 without a selection.
    std::uint32_t CanEdit(std::optional<std::size_t> selected) const;
    // The edit dialog's new text for the selected address (an empty text leaves it).
    std::uint32_t Edit(std::optional<std::size_t> selected, const std::string& address);

  private:
    std::vector<std::string> addresses_;
    bool modified_ = false;
};

}  // namespace travik::config
