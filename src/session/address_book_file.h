// The records of "IPRecord.dat": 400 bytes each, no header. Three check
// codes guard the user name, the address and the comment; the port follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace travik::session {

inline constexpr std::size_t kAddressBookRecordSize = 400;
inline constexpr std::size_t kAddressBookTextWidth = 128;
// Longest text a record keeps (one byte stays zero).
inline constexpr std::size_t kAddressBookTextLimit = kAddressBookTextWidth - 1;

inline constexpr std::uint32_t kUserCheckCode = 0x12121212;
inline constexpr std::uint32_t kAddressCheckCode = 0x4C4C4C4C;
inline constexpr std::uint32_t kCommentCheckCode = 0x8A8A8A8A;

using AddressBookRecordSpan = std::span<const std::uint8_t, kAddressBookRecordSize>;

struct AddressBookEntry {
    std::string user;
    std::string address;  // server address or host name, as typed
    std::string comment;
    std::uint16_t port = 0;

    bool operator==(const AddressBookEntry&) const = default;
};

// One record; nothing when any of its three check codes is wrong.
std::optional<AddressBookEntry> DecodeAddressBookRecord(AddressBookRecordSpan record);

// Fills all 400 bytes. Texts are cut to 127 bytes, never inside a UTF-8
// character.
void EncodeAddressBookRecord(const AddressBookEntry& entry,
                             std::span<std::uint8_t, kAddressBookRecordSize> record);

struct AddressBookRead {
    std::vector<AddressBookEntry> entries;
    // The first record (counting from 0) with a wrong check code. Then
    // `entries` is empty: the book must not be shown or rewritten.
    std::optional<std::size_t> damagedRecord;
    // Bytes after the last whole record; ignored, and gone once rewritten.
    std::size_t ignoredTailBytes = 0;
};

AddressBookRead ReadAddressBook(ConstBytes file);
std::vector<std::uint8_t> WriteAddressBook(std::span<const AddressBookEntry> entries);

// `text` cut to at most `limit` bytes, backing off to the start of a UTF-8
// character so that no character is split.
std::string CutUtf8(const std::string& text, std::size_t limit);

}  // namespace travik::session
