/*
 * Tests the address book's byte format. ReadAddressBook splits a file into 400-byte records and
 * decodes and checks each one; WriteAddressBook turns entries back into bytes.
 * EncodeAddressBookRecord and DecodeAddressBookRecord handle a single record, and Fixture loads a
 * test data file as bytes.
 */
#include "session/address_book_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/fakes.h"

namespace travik::session {
namespace {

std::vector<std::uint8_t> Fixture(const std::string& name) {
    const std::string text = test::ReadFile(std::string(TRAVIK_TEST_DATA_DIR) + "/" + name);
    return {text.begin(), text.end()};
}

// 900 bytes are two whole records. The last 100 bytes are counted in ignoredTailBytes and not
// written back, so the rewrite equals the fixture's first 800 bytes.
TEST(AddressBookFile, NineHundredBytesAreTwoEntriesAndWriteBackAsEightHundred) {
    const auto file = Fixture("address_book_900.dat");
    ASSERT_EQ(file.size(), 900u);
    const AddressBookRead read = ReadAddressBook(file);
    ASSERT_FALSE(read.damagedRecord);
    EXPECT_EQ(read.ignoredTailBytes, 100u);
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0], (AddressBookEntry{"admin", "127.0.0.1", "simulator", 8080}));
    EXPECT_EQ(read.entries[1], (AddressBookEntry{"guest", "recorder.example", "", 80}));

    const auto written = WriteAddressBook(read.entries);
    ASSERT_EQ(written.size(), 800u);
    EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin()));
}

// One wrong code fails the whole read: damagedRecord names the record's index, and no entry is
// returned.
TEST(AddressBookFile, AWrongCheckCodeNamesTheRecordAndDropsEveryEntry) {
    const AddressBookRead read = ReadAddressBook(Fixture("address_book_bad_second.dat"));
    EXPECT_EQ(read.damagedRecord, 1u);
    EXPECT_TRUE(read.entries.empty());

    // Each of the three codes is checked.
    auto file = Fixture("address_book_900.dat");
    // Offsets 0, 132 and 264 all lie in the first record, so a flipped bit at any of them must
    // report record 0.
    for (const std::size_t at : {0u, 132u, 264u}) {
        auto broken = file;
        broken[at] ^= 1;
        EXPECT_EQ(ReadAddressBook(broken).damagedRecord, 0u) << at;
    }
    // An empty file reads as no entries.
    EXPECT_TRUE(ReadAddressBook({}).entries.empty());
}

// The user text starts at byte 4 and ends with a zero by byte 131. Port 65535 fills bytes 396 and
// 397.
TEST(AddressBookFile, TextsKeepAtMost127BytesAndOneZero) {
    std::array<std::uint8_t, kAddressBookRecordSize> record{};
    struct Case {
        std::string user;
        std::size_t stored;
    };
    const Case cases[] = {
        {std::string(127, 'u'), 127},
        {std::string(128, 'u'), 127},
        {std::string(200, 'u'), 127},
        // 126 ASCII letters and a two-byte letter: the letter does not fit whole.
        {std::string(126, 'u') + "\xC3\xA9", 126},
        {std::string(125, 'u') + "\xC3\xA9", 127},
    };
    for (const auto& c : cases) {
        EncodeAddressBookRecord({c.user, "h", "", 65535}, record);
        const std::string stored(record.begin() + 4, record.begin() + 4 + c.stored);
        EXPECT_EQ(stored, c.user.substr(0, c.stored)) << c.user.size();
        EXPECT_EQ(record[4 + c.stored], 0) << c.user.size();
        EXPECT_EQ(record[131], 0);
        EXPECT_EQ(record[396], 0xFF);
        EXPECT_EQ(record[397], 0xFF);
    }

    // A record written elsewhere with all 128 bytes used reads as 128 characters
    // and no further.
    EncodeAddressBookRecord({"", "h", "c", 1}, record);
    // With bytes 4 to 131 all filled there is no zero in the user field. Decoding stops at the
    // field's end, 128 bytes, and the address after it still reads as "h".
    std::fill(record.begin() + 4, record.begin() + 132, 'n');
    const auto entry = DecodeAddressBookRecord(record);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->user, std::string(128, 'n'));
    EXPECT_EQ(entry->address, "h");
}

}  // namespace
}  // namespace travik::session
