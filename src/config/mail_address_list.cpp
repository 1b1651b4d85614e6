/*
 * Holds the mail page's alarm addresses between reading the block and Apply. FromBlock collects
 * the block's non-empty slots, the button handlers change the vector, and modified_ records
 * whether any real change happened. CanAdd and CanEdit are the checks the dialogs run before
 * opening; Add and Edit repeat them.
 */
#include "config/mail_address_list.h"

#include "protocol/config_fields.h"
#include "resources/string_ids.h"

namespace travik::config {

MailAddressList::MailAddressList(std::vector<std::string> addresses)
    : addresses_(std::move(addresses)) {
    // Addresses beyond kCapacity are dropped, so the list never holds more than five.
    if (addresses_.size() > kCapacity) {
        addresses_.resize(kCapacity);
    }
}

MailAddressList MailAddressList::FromBlock(protocol::ConfigBlockSpan block) {
    const auto mail = protocol::ConfigBlock(block).Mail();
    std::vector<std::string> addresses;
    // Empty slots are skipped, so gaps close up: slots empty, a, empty, b give the list a, b.
    for (std::size_t i = 0; i < protocol::MailFields::kAlarmAddresses; ++i) {
        if (auto address = mail.AlarmAddress(i); !address.empty()) {
            addresses.push_back(std::move(address));
        }
    }
    return MailAddressList(std::move(addresses));
}

std::uint32_t MailAddressList::CanAdd() const {
    return addresses_.size() >= kCapacity ? msg::kMaxEmailAccounts : 0;
}

std::uint32_t MailAddressList::Add(const std::string& address) {
    if (const std::uint32_t message = CanAdd()) {
        return message;
    }
    // An empty address is accepted without a message: 0 is returned and nothing changes, modified_
    // included.
    if (!address.empty()) {
        addresses_.push_back(address);
        modified_ = true;
    }
    return 0;
}

std::uint32_t MailAddressList::Delete(std::optional<std::size_t> selected) {
    if (addresses_.empty()) {
        return msg::kNothingToDelete;
    }
    // The index is checked against the current size, so a selection left over after a delete is
    // refused.
    if (!selected || *selected >= addresses_.size()) {
        return msg::kSelectEmailToDelete;
    }
    addresses_.erase(addresses_.begin() + static_cast<std::ptrdiff_t>(*selected));
    modified_ = true;
    return 0;
}

std::uint32_t MailAddressList::CanEdit(std::optional<std::size_t> selected) const {
    if (addresses_.empty()) {
        return msg::kNothingToEdit;
    }
    if (!selected || *selected >= addresses_.size()) {
        return msg::kSelectEmailToEdit;
    }
    return 0;
}

std::uint32_t MailAddressList::Edit(std::optional<std::size_t> selected,
                                    const std::string& address) {
    if (const std::uint32_t message = CanEdit(selected)) {
        return message;
    }
    // Empty text or the same text changes nothing, so modified_ stays false when the address is
    // unchanged.
    if (!address.empty() && addresses_[*selected] != address) {
        addresses_[*selected] = address;
        modified_ = true;
    }
    return 0;
}

}  // namespace travik::config
