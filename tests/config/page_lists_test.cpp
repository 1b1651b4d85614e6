// The mail page's address list, the account page's table and the FTP page's
// site list: their buttons' rules and messages.
#include <gtest/gtest.h>

#include "config/account_table.h"
#include "config/ftp_site_list.h"
#include "config/mail_address_list.h"
#include "protocol/config_fields.h"

namespace travik::config {
namespace {

TEST(MailAddressList, ButtonRules) {
    MailAddressList list;
    // On an empty list, delete and edit answer 4045 and 4046, whatever the selection.
    EXPECT_EQ(list.Delete(std::nullopt), 4045u);
    EXPECT_EQ(list.CanEdit(0), 4046u);
    EXPECT_EQ(list.Edit(0, "x@y"), 4046u);
    // Returns 0, yet leaves both the list and its modified flag untouched.
    EXPECT_EQ(list.Add(""), 0u);  // an empty address is not added
    EXPECT_FALSE(list.modified());
    for (int i = 0; i < 5; ++i) {
        // Five addresses fit, and each add marks the list modified.
        ASSERT_EQ(list.CanAdd(), 0u);
        ASSERT_EQ(list.Add("a" + std::to_string(i) + "@x"), 0u);
    }
    EXPECT_TRUE(list.modified());
    EXPECT_EQ(list.CanAdd(), 4041u);  // a sixth is refused
    EXPECT_EQ(list.Add("f@x"), 4041u);
    EXPECT_EQ(list.addresses().size(), 5u);

    // With entries present, a missing or out-of-range selection gives 4088 for delete and 4089 for
    // edit. Index 5 is one past the five entries.
    EXPECT_EQ(list.Delete(std::nullopt), 4088u);
    EXPECT_EQ(list.Delete(5), 4088u);
    EXPECT_EQ(list.CanEdit(std::nullopt), 4089u);
    EXPECT_EQ(list.Edit(1, "b@x"), 0u);
    EXPECT_EQ(list.Delete(0), 0u);
    // Deleting row 0 shifts the rest up, so the edited b@x becomes first.
    EXPECT_EQ(list.addresses(), (std::vector<std::string>{"b@x", "a2@x", "a3@x", "a4@x"}));
}

TEST(MailAddressList, FromTheBlockSkipsEmptySlots) {
    std::array<std::uint8_t, 1360> block{};
    auto mail = protocol::ConfigBlock(block).Mail();
    mail.SetAlarmAddress(0, "one@x");
    mail.SetAlarmAddress(3, "four@x");
    // Slots 1 and 2 are empty and dropped, and the rest keep their slot order. A list just read is
    // not marked modified.
    const auto list = MailAddressList::FromBlock(block);
    EXPECT_EQ(list.addresses(), (std::vector<std::string>{"one@x", "four@x"}));
    EXPECT_FALSE(list.modified());
}

class AccountTableTest : public ::testing::Test {
  protected:
    // Fills entries 0 and 2 of a zeroed block with name, password, level and life time, leaving a
    // gap at entry 1.
    void SetUp() override {
        auto accounts = protocol::ConfigBlock(block).Accounts();
        accounts.SetUserName(0, "admin");
        accounts.SetPassword(0, "pw");
        accounts.SetLevel(0, 0);
        accounts.SetLifeTime(0, 0xFFFFFFFF);
        accounts.SetUserName(2, "guest");  // entry 1 is free
        accounts.SetPassword(2, "g");
        accounts.SetLevel(2, 600);
        accounts.SetLifeTime(2, 60);
    }
    std::array<std::uint8_t, 1360> block{};
};

TEST_F(AccountTableTest, ListShowsEntriesInUseWithTheirTexts) {
    // Rows hold only entries in use, so row 1 reports entry 2.
    const auto rows = AccountTable::FromBlock(block).Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].entry, 2u);
    EXPECT_EQ(rows[1].name, "guest");
    EXPECT_EQ(rows[1].levelText, "GUEST");
    EXPECT_EQ(rows[1].lifeTimeText, "1 HOUR");
    EXPECT_EQ(rows[0].lifeTimeText, "INFINITY");
}

TEST_F(AccountTableTest, AddEditDeleteRules) {
    struct Case {
        const char* name;
        std::uint32_t (*act)(AccountTable&);
        std::uint32_t message;
    };
    // The last two fields are list positions, not raw values. Position 2 gives level 550 and
    // position 1 gives 5 minutes, as the limit test below checks.
    static const AccountInput kGood{"op", "pw", 2, 1};
    // Selections are row indices, so with two rows, index 2 is past the list.
    const Case cases[] = {
        {"add", [](AccountTable& t) { return t.Add(kGood); }, 0},
        {"add no name",
         [](AccountTable& t) {
             // A missing field, or a name of 16 characters, gives 4002, while 15 characters pass.
             return t.Add({"", "pw", 0, 0});
         },
         4002},
        {"add no password",
         [](AccountTable& t) {
             return t.Add({"op", "", 0, 0});
         },
         4002},
        {"add no level",
         [](AccountTable& t) {
             return t.Add({"op", "pw", {}, 0});
         },
         4002},
        {"add no life time",
         [](AccountTable& t) {
             return t.Add({"op", "pw", 0, {}});
         },
         4002},
        {"add name of 16",
         [](AccountTable& t) {
             return t.Add({std::string(16, 'n'), "pw", 0, 0});
         },
         4002},
        {"add name of 15",
         [](AccountTable& t) {
             return t.Add({std::string(15, 'n'), "pw", 0, 0});
         },
         0},
        {"edit", [](AccountTable& t) { return t.Edit(1, kGood); }, 0},
        {"edit no selection", [](AccountTable& t) { return t.Edit(std::nullopt, kGood); }, 4087},
        {"edit past the list", [](AccountTable& t) { return t.Edit(2, kGood); }, 4087},
        {"edit bad input",
         [](AccountTable& t) {
             // Edit reports bad input with 4022, not the 4002 that Add uses.
             return t.Edit(1, {"op", "", 0, 0});
         },
         4022},
        {"delete", [](AccountTable& t) { return t.Delete(1, "admin"); }, 0},
        {"delete no selection", [](AccountTable& t) { return t.Delete(std::nullopt, "admin"); },
         4086},
        {"delete the logged-in user", [](AccountTable& t) { return t.Delete(0, "admin"); }, 4069},
    };
    // Each case gets a fresh table from the same block. A refused action must leave the entries as
    // they were with the modified flag clear. A successful one must set the flag.
    for (const auto& c : cases) {
        auto table = AccountTable::FromBlock(block);
        const auto before = table.ToEntries();
        EXPECT_EQ(c.act(table), c.message) << c.name;
        EXPECT_EQ(table.modified(), c.message == 0) << c.name;
        if (c.message != 0) {
            EXPECT_EQ(table.ToEntries(), before) << c.name;
        }
    }
}

TEST_F(AccountTableTest, TenAccountsAreTheLimitAndEmptyListsSayWhy) {
    auto table = AccountTable::FromBlock(block);
    ASSERT_EQ(table.Add({"op", "pw", 2, 1}), 0u);
    EXPECT_EQ(table.ToEntries()[1].name, "op");  // the first free entry
    EXPECT_EQ(table.ToEntries()[1].level, 550);
    EXPECT_EQ(table.ToEntries()[1].lifeTimeMinutes, 5u);
    // Seven more fill entries 3 to 9, giving ten rows together with op and the two from SetUp.
    for (int i = 3; i < 10; ++i) {
        ASSERT_EQ(table.Add({"u" + std::to_string(i), "pw", 3, 5}), 0u);
    }
    EXPECT_EQ(table.Rows().size(), 10u);
    // An eleventh account is refused with 4001.
    EXPECT_EQ(table.Add({"eleventh", "pw", 3, 5}), 4001u);

    std::array<std::uint8_t, 1360> none{};
    auto empty = AccountTable::FromBlock(none);
    // A table with no entries answers 4045 and 4046, the same codes as the empty mail list.
    EXPECT_EQ(empty.Delete(0, "admin"), 4045u);
    EXPECT_EQ(empty.Edit(0, {"a", "b", 0, 0}), 4046u);

    // Deleting frees the entry: Apply writes it with an empty name and password.
    ASSERT_EQ(table.Delete(1, "admin"), 0u);
    const auto entries = table.ToEntries();
    // ToEntries still returns all ten slots, and the freed one is blank.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[1].name, "");
    EXPECT_EQ(entries[1].password, "");
    // Row 1 now shows guest, because rows skip the freed entry.
    EXPECT_EQ(table.InputFor(1)->name, "guest");
}

TEST(FtpSiteList, OneSiteWithItsMessages) {
    FtpSiteList list;
    // An empty list answers 4045 and 4046, as the other lists do.
    EXPECT_EQ(list.Delete(0), 4045u);
    EXPECT_EQ(list.Edit(0, "ftp"), 4046u);
    // Both an empty name and a 32-character one are refused with 4003.
    EXPECT_EQ(list.Add(""), 4003u);
    EXPECT_EQ(list.Add(std::string(32, 'f')), 4003u);
    EXPECT_EQ(list.Add("ftp.example"), 0u);
    EXPECT_EQ(list.Add("second"), 4003u);  // the section holds one site
    // No selection gives 4050 for edit and for delete, and an empty new name gives 4023.
    EXPECT_EQ(list.Edit(std::nullopt, "x"), 4050u);
    EXPECT_EQ(list.Edit(0, ""), 4023u);
    EXPECT_EQ(list.Edit(0, "ftp2"), 0u);
    EXPECT_EQ(list.server(), "ftp2");
    EXPECT_EQ(list.Delete(std::nullopt), 4050u);
    EXPECT_EQ(list.Delete(0), 0u);
    EXPECT_EQ(list.server(), "");
}

}  // namespace
}  // namespace travik::config
