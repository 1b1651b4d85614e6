/*
 * Converts between address book entries and the file's 400-byte records. Each record holds three
 * pairs of check code and text, each text in a 128-byte field, followed by the port.
 * ReadAddressBook cuts the file into whole records and decodes them in order. WriteAddressBook
 * encodes each entry into a buffer of exactly count × 400 bytes.
 */
#include "session/address_book_file.h"

#include <algorithm>

namespace travik::session {
namespace {

// Each text field follows its 4-byte check code, so the pairs lie 132 bytes apart at 0, 132 and
// 264. The port follows at 264 + 4 + 128 = 396 and uses 2 of the last 4 bytes.
constexpr std::size_t kUserCodeAt = 0;
constexpr std::size_t kUserAt = 4;
constexpr std::size_t kAddressCodeAt = 132;
constexpr std::size_t kAddressAt = 136;
constexpr std::size_t kCommentCodeAt = 264;
constexpr std::size_t kCommentAt = 268;
constexpr std::size_t kPortAt = 396;

}  // namespace

std::string CutUtf8(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    // Because the text is longer than `limit`, text[limit] is the first byte cut off. If it is a
    // continuation byte, its character began earlier and is dropped whole. For example, "aé" (61
    // C3 A9) with limit 2: text[2] is A9, so end steps back to 1 and only "a" is kept.
    std::size_t end = limit;
    // Continuation bytes are 10xxxxxx: step back to the byte that starts the character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::optional<AddressBookEntry> DecodeAddressBookRecord(AddressBookRecordSpan record) {
    if (GetU32LE(record, kUserCodeAt) != kUserCheckCode ||
        GetU32LE(record, kAddressCodeAt) != kAddressCheckCode ||
        GetU32LE(record, kCommentCodeAt) != kCommentCheckCode) {
        return std::nullopt;
    }
    AddressBookEntry entry;
    entry.user = GetFixedText(record, kUserAt, kAddressBookTextWidth);
    entry.address = GetFixedText(record, kAddressAt, kAddressBookTextWidth);
    entry.comment = GetFixedText(record, kCommentAt, kAddressBookTextWidth);
    entry.port = GetU16LE(record, kPortAt);
    return entry;
}

void EncodeAddressBookRecord(const AddressBookEntry& entry,
                             std::span<std::uint8_t, kAddressBookRecordSize> record) {
    // Zero-filling first leaves the unused bytes of every field zero, and the 127-byte cut keeps
    // at least one zero after each text.
    std::fill(record.begin(), record.end(), 0);
    PutU32LE(record, kUserCodeAt, kUserCheckCode);
    PutU32LE(record, kAddressCodeAt, kAddressCheckCode);
    PutU32LE(record, kCommentCodeAt, kCommentCheckCode);
    PutFixedText(record, kUserAt, kAddressBookTextWidth,
                 CutUtf8(entry.user, kAddressBookTextLimit));
    PutFixedText(record, kAddressAt, kAddressBookTextWidth,
                 CutUtf8(entry.address, kAddressBookTextLimit));
    PutFixedText(record, kCommentAt, kAddressBookTextWidth,
                 CutUtf8(entry.comment, kAddressBookTextLimit));
    PutU16LE(record, kPortAt, entry.port);
}

AddressBookRead ReadAddressBook(ConstBytes file) {
    AddressBookRead read;
    // Only whole records are read. A 1000-byte file gives 2 records and 200 ignored tail bytes.
    const std::size_t records = file.size() / kAddressBookRecordSize;
    read.ignoredTailBytes = file.size() % kAddressBookRecordSize;
    read.entries.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        const auto record =
            file.subspan(i * kAddressBookRecordSize).first<kAddressBookRecordSize>();
        auto entry = DecodeAddressBookRecord(record);
        // The first bad record throws away every entry read so far, so a damaged file yields no
        // entries, only the index of that record.
        if (!entry) {
            read.entries.clear();
            read.damagedRecord = i;
            return read;
        }
        read.entries.push_back(std::move(*entry));
    }
    return read;
}

std::vector<std::uint8_t> WriteAddressBook(std::span<const AddressBookEntry> entries) {
    // An empty list gives an empty file.
    std::vector<std::uint8_t> file(entries.size() * kAddressBookRecordSize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EncodeAddressBookRecord(
            entries[i],
            std::span(file).subspan(i * kAddressBookRecordSize).first<kAddressBookRecordSize>());
    }
    return file;
}

}  // namespace travik::session
