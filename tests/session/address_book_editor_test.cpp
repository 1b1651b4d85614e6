/*
 * Drives AddressBookEditor over a book file saved into a temporary folder. It covers loading, the
 * Adding and Editing modes entered by BeginAdd and BeginEdit and left by Confirm, plus Delete,
 * Select, the current line, the scroll bar and saving. Each action returns an AddressBookOutcome
 * whose message is a text number, 0 for none. Its closeWith is set in these cases only by a
 * successful Select. The fixture's Book helper writes entries to IPRecord.dat and returns its
 * path, and Entries builds n distinct entries.
 */
#include "session/address_book_editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fakes.h"

namespace travik::session {
namespace {

class AddressBookEditorTest : public ::testing::Test {
  protected:
    // EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros can only be used in
    // functions returning void; the path is returned either way.
    std::string Book(const std::vector<AddressBookEntry>& entries) {
        // Every call writes the same file name, so a later Book call replaces the earlier book.
        const std::string path = dir.File("IPRecord.dat");
        EXPECT_TRUE(SaveAddressBookFile(path, entries));
        return path;
    }
    // Entry i has user u<i>, address 10.0.0.<i>, an empty third field and port 80.
    static std::vector<AddressBookEntry> Entries(std::size_t n) {
        std::vector<AddressBookEntry> entries;
        for (std::size_t i = 0; i < n; ++i) {
            entries.push_back({"u" + std::to_string(i), "10.0.0." + std::to_string(i), "", 80});
        }
        return entries;
    }
    test::TempDir dir;
};

// One row per action on a book of two entries whose second line is current.
TEST_F(AddressBookEditorTest, AddEditDeleteSelectRules) {
    const AddressBookEntry a{"admin", "127.0.0.1", "sim", 8080};
    const AddressBookEntry b{"guest", "recorder", "hall", 80};
    enum class Do {
        Add,
        Edit,
        Delete,
        Select,
        EditNothingCurrent,
        DeleteNothingCurrent,
        SelectNothingCurrent
    };
    struct Case {
        const char* name;
        Do action;
        AddressBookFields fields;
        std::uint32_t message;
        std::optional<int> closeWith;
        std::vector<AddressBookEntry> after;
    };
    // What the valid add and edit rows produce: the port text "65535" becomes the number 65535.
    const AddressBookEntry c{"op", "10.1.1.1", "x", 65535};
    // Columns: the typed fields, the expected message number, the expected closeWith and the
    // entries afterwards. Ports " 1 " and "65535" are accepted, blanks around the number included.
    // 0, 70000, an empty port, "8o" and a 20-digit value are all refused with one number, and the
    // book is left as {a, b}.
    const Case cases[] = {
        {"add", Do::Add, {"op", "10.1.1.1", "x", "65535"}, 0, {}, {a, b, c}},
        {"add port 1",
         Do::Add,
         {"op", "10.1.1.1", "x", " 1 "},
         0,
         {},
         {a, b, {"op", "10.1.1.1", "x", 1}}},
        {"add empty user", Do::Add, {"", "10.1.1.1", "x", "80"}, 4079, {}, {a, b}},
        {"add empty address", Do::Add, {"op", "", "x", "80"}, 4079, {}, {a, b}},
        {"add port 0", Do::Add, {"op", "h", "", "0"}, 4053, {}, {a, b}},
        {"add port 70000", Do::Add, {"op", "h", "", "70000"}, 4053, {}, {a, b}},
        {"add port empty", Do::Add, {"op", "h", "", ""}, 4053, {}, {a, b}},
        {"add port text", Do::Add, {"op", "h", "", "8o"}, 4053, {}, {a, b}},
        {"add huge port", Do::Add, {"op", "h", "", "99999999999999999999"}, 4053, {}, {a, b}},
        {"edit", Do::Edit, {"op", "10.1.1.1", "x", "65535"}, 0, {}, {a, c}},
        {"edit empty user", Do::Edit, {"", "10.1.1.1", "x", "80"}, 4079, {}, {a, b}},
        {"edit empty address", Do::Edit, {"op", "", "x", "80"}, 4079, {}, {a, b}},
        {"edit port 0", Do::Edit, {"op", "h", "", "0"}, 4053, {}, {a, b}},
        {"edit port 70000", Do::Edit, {"op", "h", "", "70000"}, 4053, {}, {a, b}},
        {"edit nothing current", Do::EditNothingCurrent, {}, 4052, {}, {}},
        {"delete", Do::Delete, {}, 0, {}, {a}},
        {"delete nothing current", Do::DeleteNothingCurrent, {}, 4052, {}, {}},
        {"select", Do::Select, {}, 0, 100, {a, b}},
        {"select nothing current", Do::SelectNothingCurrent, {}, 4050, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These rows load an empty book, so no line is current.
        const bool empty = c.action == Do::EditNothingCurrent ||
                           c.action == Do::DeleteNothingCurrent ||
                           c.action == Do::SelectNothingCurrent;
        AddressBookEditor editor(
            Book(empty ? std::vector<AddressBookEntry>{} : std::vector<AddressBookEntry>{a, b}));
        ASSERT_EQ(editor.load().status, AddressBookLoad::Status::Loaded);
        // Loading a two-entry book makes the second line, index 1, current.
        EXPECT_EQ(editor.current(), empty ? std::nullopt : std::optional<std::size_t>(1));
        AddressBookOutcome outcome;
        switch (c.action) {
            case Do::Add:
                // Beginning an add or an edit reports nothing and switches the mode; only Confirm
                // checks the typed fields.
                EXPECT_EQ(editor.BeginAdd(), AddressBookOutcome{});
                EXPECT_EQ(editor.mode(), AddressBookMode::Adding);
                outcome = editor.Confirm(c.fields);
                break;
            case Do::Edit:
                EXPECT_EQ(editor.BeginEdit(), AddressBookOutcome{});
                EXPECT_EQ(editor.mode(), AddressBookMode::Editing);
                outcome = editor.Confirm(c.fields);
                break;
            case Do::EditNothingCurrent:
                outcome = editor.BeginEdit();
                break;
            case Do::Delete:
            case Do::DeleteNothingCurrent:
                outcome = editor.Delete();
                break;
            case Do::Select:
            case Do::SelectNothingCurrent:
                outcome = editor.Select();
                break;
        }
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.closeWith, c.closeWith);
        EXPECT_EQ(editor.entries(), c.after);
        // A refused edit stays open with what was typed; all else browses.
        const bool refusedEdit = c.action == Do::Edit && c.message != 0;
        EXPECT_EQ(editor.mode(),
                  refusedEdit ? AddressBookMode::Editing : AddressBookMode::Browsing);
        if (refusedEdit) {
            EXPECT_EQ(editor.inputFields(), c.fields);
        }
        // Only a Select with a current line stores that entry as the chosen one; every other row
        // leaves chosen() empty.
        if (c.action == Do::Select) {
            EXPECT_EQ(editor.chosen(), b);
        } else {
            EXPECT_FALSE(editor.chosen());
        }
    }
}

TEST_F(AddressBookEditorTest, EditStartsFromEveryFieldAndKeepsTheEntryCurrent) {
    AddressBookEditor editor(Book({{"a", "h1", "first", 1}, {"b", "h2", "second", 2}}));
    editor.SetCurrent(0);
    ASSERT_EQ(editor.BeginEdit().message, 0u);
    // The input fields start from the current entry, with the port turned back into text.
    EXPECT_EQ(editor.inputFields(), (AddressBookFields{"a", "h1", "first", "1"}));
    editor.SetCurrent(1);  // the lists are disabled while editing
    AddressBookFields fields = editor.inputFields();
    fields.port = "8000";
    // Confirm writes into the entry that was current when editing began, index 0, not the one set
    // afterwards.
    editor.Confirm(fields);
    EXPECT_EQ(editor.entries()[0], (AddressBookEntry{"a", "h1", "first", 8000}));
    EXPECT_EQ(editor.current(), 0u);
}

// Ten entries leave the bar disabled, and the eleventh enables it with maximum 10, one position
// per index. The added entry becomes current at the bottom.
TEST_F(AddressBookEditorTest, ScrollBarFromElevenEntriesAndMovesTheCurrentLine) {
    AddressBookEditor editor(Book(Entries(10)));
    EXPECT_FALSE(editor.scrollBarEnabled());
    editor.BeginAdd();
    editor.Confirm({"u10", "h", "", "80"});
    EXPECT_TRUE(editor.scrollBarEnabled());
    EXPECT_EQ(editor.scrollMaximum(), 10);
    EXPECT_EQ(editor.scrollPosition(), 10);
    EXPECT_EQ(editor.current(), 10u);

    // A page is five lines here: 10 goes to 5, one line up gives 4, and a page up from 4 stops at
    // 0.
    editor.Scroll(AddressBookScroll::PageUp);
    EXPECT_EQ(editor.current(), 5u);
    editor.Scroll(AddressBookScroll::LineUp);
    EXPECT_EQ(editor.current(), 4u);
    editor.Scroll(AddressBookScroll::PageUp);
    EXPECT_EQ(editor.current(), 0u);  // clamped
    // Thumb position 99 lands on the last index, 10, and a line down from there stays at 10.
    editor.Scroll(AddressBookScroll::Thumb, 99);
    EXPECT_EQ(editor.current(), 10u);
    editor.Scroll(AddressBookScroll::LineDown);
    EXPECT_EQ(editor.scrollPosition(), 10);

    // Setting the current line moves the thumb with it.
    editor.SetCurrent(3);
    EXPECT_EQ(editor.scrollPosition(), 3);
    // Deleting index 3 leaves ten entries, so the bar is disabled again.
    editor.Delete();
    EXPECT_FALSE(editor.scrollBarEnabled());
    EXPECT_EQ(editor.current(), 9u);  // the last entry
}

// Save writes the editor's entries over the path and returns whether it succeeded. A book that
// loaded as Damaged is not written.
TEST_F(AddressBookEditorTest, SavedWhateverTheResultAndNeverOverADamagedBook) {
    const std::string path = Book(Entries(1));
    {
        AddressBookEditor editor(path);
        editor.BeginAdd();
        editor.Confirm({"new", "h", "", "81"});
        ASSERT_TRUE(editor.Save());  // the dialog ends, even with CANCEL
    }
    // A fresh editor rereads the file and finds the original entry plus the added one.
    EXPECT_EQ(AddressBookEditor(path).entries().size(), 2u);

    // A partial record at the end is dropped by the rewrite.
    const std::string nine =
        test::ReadFile(std::string(TRAVIK_TEST_DATA_DIR) + "/address_book_900.dat");
    // The 900-byte fixture holds two whole 400-byte records and 100 more bytes.
    test::WriteFile(path, nine);
    ASSERT_EQ(AddressBookEditor(path).entries().size(), 2u);
    ASSERT_TRUE(AddressBookEditor(path).Save());
    // The rewrite is exactly the fixture's two records, 800 bytes.
    EXPECT_EQ(test::ReadFile(path), nine.substr(0, 800));

    const std::string bad = std::string(TRAVIK_TEST_DATA_DIR) + "/address_book_bad_second.dat";
    const std::string copy = dir.File("damaged.dat");
    test::WriteFile(copy, test::ReadFile(bad));
    // The second record of this fixture is damaged, so the editor loads no entries.
    AddressBookEditor editor(copy);
    EXPECT_EQ(editor.load().status, AddressBookLoad::Status::Damaged);
    EXPECT_EQ(editor.load().damagedRecord, 1u);
    EXPECT_TRUE(editor.entries().empty());
    EXPECT_FALSE(editor.Save());
    // The refused save leaves the damaged file byte for byte.
    EXPECT_EQ(test::ReadFile(copy), test::ReadFile(bad));
}

TEST_F(AddressBookEditorTest, AMissingBookIsCreatedEmptyAndAnUnopenableOneFails) {
    const std::string path = dir.File("IPRecord.dat");
    AddressBookEditor editor(path);
    // With no file at the path, loading creates an empty book, reports Loaded and leaves no line
    // current.
    EXPECT_EQ(editor.load().status, AddressBookLoad::Status::Loaded);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(editor.current());

    // A folder that doesn't exist makes loading report CannotOpen, and Save then fails.
    AddressBookEditor missingFolder(dir.File("no/such/IPRecord.dat"));
    EXPECT_EQ(missingFolder.load().status, AddressBookLoad::Status::CannotOpen);
    EXPECT_FALSE(missingFolder.Save());
    // A replace that fails is reported and leaves what stands there.
    AddressBookEditor readOnly(path);
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // a folder now stands where the file was
    EXPECT_FALSE(readOnly.Save());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace travik::session
