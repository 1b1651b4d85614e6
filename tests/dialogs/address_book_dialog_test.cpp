// The address book dialog over its editor: each button reaches its rule and
// the four lists, the shared scroll bar and the input group show the result;
// the file is opened, refused and saved around the dialog; SELECT fills the
// login dialog.
#include "dialogs/address_book_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "dialogs/login_dialog.h"
#include "session/address_book.h"
#include "ui/support/ui_fixture.h"
#include "widgets/vtx_button.h"

namespace travik::dialogs {
namespace {

using session::AddressBookEntry;
using D = CAddressBookDialog;
using test::WaitUntil;

// Entry i is user "u<i>", address "10.0.0.<i>", comment "c<i>" and port 8000 + i. So Entries(2)[1]
// is the `second` row below.
std::vector<AddressBookEntry> Entries(std::size_t n) {
    std::vector<AddressBookEntry> entries;
    for (std::size_t i = 0; i < n; ++i) {
        entries.push_back({"u" + std::to_string(i), "10.0.0." + std::to_string(i),
                           "c" + std::to_string(i), static_cast<std::uint16_t>(8000 + i)});
    }
    return entries;
}

class AddressBookDialogTest : public test::UiKernelTest {
  protected:
    std::string BookPath() const { return dir.File("IPRecord.dat"); }
    void WriteBook(const std::vector<AddressBookEntry>& entries) {
        ASSERT_TRUE(session::SaveAddressBookFile(BookPath(), entries));
    }
    // The file is written first so the editor reads it. The dialog is shown so that visibility
    // checks mean something.
    void Open(const std::vector<AddressBookEntry>& entries) {
        WriteBook(entries);
        editor = std::make_unique<session::AddressBookEditor>(BookPath());
        dialog = std::make_unique<D>(*editor);
        dialog->show();
    }
    // Controls are found by object name, which is the decimal control id.
    QListWidget* List(int id) const { return dialog->findChild<QListWidget*>(QString::number(id)); }
    QLineEdit* Input(int id) const { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    QPushButton* Button(int id) const {
        return dialog->findChild<QPushButton*>(QString::number(id));
    }
    QScrollBar* Scroll() const { return dialog->findChild<QScrollBar*>(D::kScrollBarName); }
    void Click(int id) const { QTest::mouseClick(Button(id), Qt::LeftButton); }
    // The fields go in the order user, address, comment, port, matching each Case's typed array.
    void Type(const std::array<std::string, 4>& fields) const {
        const int ids[] = {D::kIdUserEdit, D::kIdAddressEdit, D::kIdCommentEdit, D::kIdPortEdit};
        for (int i = 0; i < 4; ++i) {
            Input(ids[i])->setText(QString::fromStdString(fields[i]));
        }
    }
    // The four lists' texts of one row, and whether every list has it current.
    std::vector<std::string> Row(int row) const {
        std::vector<std::string> texts;
        for (int id : {D::kIdUserList, D::kIdAddressList, D::kIdCommentList, D::kIdPortList}) {
            QListWidgetItem* item = List(id)->item(row);
            texts.push_back(item ? item->text().toStdString() : "<none>");
        }
        return texts;
    }
    std::vector<int> CurrentRows() const {
        std::vector<int> rows;
        for (int id : {D::kIdUserList, D::kIdAddressList, D::kIdCommentList, D::kIdPortList}) {
            rows.push_back(List(id)->currentRow());
        }
        return rows;
    }
    // Each list's own scroll value, which is the first row it shows.
    std::vector<int> TopRows() const {
        std::vector<int> rows;
        for (int id : {D::kIdUserList, D::kIdAddressList, D::kIdCommentList, D::kIdPortList}) {
            rows.push_back(List(id)->verticalScrollBar()->value());
        }
        return rows;
    }
    // The input group's visibility is judged by its user field.
    bool InputShown() const { return Input(D::kIdUserEdit)->isVisible(); }

    std::unique_ptr<session::AddressBookEditor> editor;
    std::unique_ptr<D> dialog;
};

// Each row: a book of two entries (the last current), one action through the
// dialog's buttons, then what the user sees.
TEST_F(AddressBookDialogTest, ButtonsFollowTheBookRules) {
    enum class Do { Add, Edit, EditInEmptyBook, Delete, DeleteInEmptyBook, SelectInEmptyBook };
    struct Case {
        const char* name;
        Do action;
        std::array<std::string, 4> typed;  // for ADD and EDIT, then CONFIRM
        std::uint32_t message;
        // An empty lastRow means the book must be empty afterwards. Otherwise it is the last row
        // of all four lists.
        std::vector<std::string> lastRow;  // "" : the book is empty afterwards
    };
    // The second entry as the lists show it, with the port as text.
    const std::vector<std::string> second = {"u1", "10.0.0.1", "c1", "8001"};
    // A message of 0 means none may appear. 4079 follows a missing user or address, and 4053 a
    // port outside 1..65535 (65535 is accepted). 4052 follows an edit or delete in an empty book,
    // and 4050 a select in an empty book.
    const Case cases[] = {
        {"add",
         Do::Add,
         {"op", "10.1.1.1", "desk", "65535"},
         0,
         {"op", "10.1.1.1", "desk", "65535"}},
        {"add without user", Do::Add, {"", "10.1.1.1", "desk", "80"}, 4079, second},
        {"add without address", Do::Add, {"op", "", "desk", "80"}, 4079, second},
        {"add port 0", Do::Add, {"op", "10.1.1.1", "", "0"}, 4053, second},
        {"add port 70000", Do::Add, {"op", "10.1.1.1", "", "70000"}, 4053, second},
        {"edit", Do::Edit, {"u9", "host", "", "81"}, 0, {"u9", "host", "", "81"}},
        // Editing is held to the checks of adding.
        {"edit to an empty address", Do::Edit, {"u9", "", "x", "81"}, 4079, second},
        {"edit to port 70000", Do::Edit, {"u9", "host", "x", "70000"}, 4053, second},
        {"edit in an empty book", Do::EditInEmptyBook, {}, 4052, {}},
        {"delete", Do::Delete, {}, 0, {"u0", "10.0.0.0", "c0", "8000"}},
        {"delete in an empty book", Do::DeleteInEmptyBook, {}, 4052, {}},
        {"select in an empty book", Do::SelectInEmptyBook, {}, 4050, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three empty-book actions start from an empty file. All other cases start from two
        // entries.
        const bool empty = c.action == Do::EditInEmptyBook || c.action == Do::DeleteInEmptyBook ||
                           c.action == Do::SelectInEmptyBook;
        Open(empty ? Entries(0) : Entries(2));
        // Only messages shown after this point count for the case.
        const std::size_t shown = messages.Shown().size();
        switch (c.action) {
            case Do::Add:
                Click(D::kIdAdd);
                // ADD opens empty inputs and hides SELECT, but the lists stay enabled. EDIT, by
                // contrast, disables the lists and hides ADD.
                ASSERT_TRUE(InputShown());
                EXPECT_EQ(Input(D::kIdUserEdit)->text(), QString());
                EXPECT_FALSE(Button(D::kIdSelect)->isVisible());
                EXPECT_TRUE(List(D::kIdUserList)->isEnabled());
                Type(c.typed);
                Click(D::kIdConfirm);
                break;
            case Do::Edit:
                Click(D::kIdEdit);
                ASSERT_TRUE(InputShown());
                // The entry's own fields, comment included.
                EXPECT_EQ(Input(D::kIdCommentEdit)->text(), QStringLiteral("c1"));
                EXPECT_EQ(Input(D::kIdPortEdit)->text(), QStringLiteral("8001"));
                EXPECT_FALSE(List(D::kIdPortList)->isEnabled());
                EXPECT_FALSE(Button(D::kIdAdd)->isVisible());
                Type(c.typed);
                Click(D::kIdConfirm);
                break;
            case Do::EditInEmptyBook:
                Click(D::kIdEdit);
                break;
            case Do::Delete:
            case Do::DeleteInEmptyBook:
                Click(D::kIdDelete);
                break;
            case Do::SelectInEmptyBook:
                Click(D::kIdSelect);
                break;
        }
        const auto now = messages.Shown();
        if (c.message != 0) {
            // Exactly one new message, and it is the expected one.
            ASSERT_EQ(now.size(), shown + 1);
            EXPECT_EQ(now.back(), c.message);
        } else {
            EXPECT_EQ(now.size(), shown);
        }
        // A refused edit keeps the input open with what the user typed.
        if (c.action == Do::Edit && c.message != 0) {
            ASSERT_TRUE(InputShown());
            EXPECT_EQ(Input(D::kIdUserEdit)->text().toStdString(), c.typed[0]);
            EXPECT_EQ(Input(D::kIdAddressEdit)->text().toStdString(), c.typed[1]);
            EXPECT_EQ(Input(D::kIdCommentEdit)->text().toStdString(), c.typed[2]);
            EXPECT_EQ(Input(D::kIdPortEdit)->text().toStdString(), c.typed[3]);
            // While an edit is open the lists stay disabled.
            EXPECT_FALSE(List(D::kIdUserList)->isEnabled());
            Type({"u9", "host", "x", "81"});
            Click(D::kIdConfirm);
            // The corrected values are accepted without any further message.
            EXPECT_EQ(messages.Shown().size(), shown + 1) << "put right, taken";
            ASSERT_EQ(List(D::kIdUserList)->count(), 2);
            EXPECT_EQ(Row(1), (std::vector<std::string>{"u9", "host", "x", "81"}));
            dialog.reset();
            continue;
        }
        EXPECT_FALSE(InputShown());
        EXPECT_TRUE(Button(D::kIdAdd)->isVisible());
        EXPECT_TRUE(List(D::kIdUserList)->isEnabled());
        EXPECT_TRUE(dialog->isVisible());
        const int count = List(D::kIdUserList)->count();
        for (int id : {D::kIdAddressList, D::kIdCommentList, D::kIdPortList}) {
            EXPECT_EQ(List(id)->count(), count);
        }
        if (c.lastRow.empty()) {
            EXPECT_EQ(count, 0);
        } else {
            EXPECT_EQ(Row(count - 1), c.lastRow);
            // After an edit the current row stays on the edited row 1. After an add or a delete it
            // is the last row.
            const std::vector<int> current(4, c.action == Do::Edit ? 1 : count - 1);
            EXPECT_EQ(CurrentRows(), current);
        }
        dialog.reset();
    }
}

TEST_F(AddressBookDialogTest, SelectEndsWithTheChosenEntryOfAnyList) {
    Open(Entries(3));
    // Choosing a row in one list makes it current in all four.
    List(D::kIdCommentList)->setCurrentRow(0);
    EXPECT_EQ(CurrentRows(), (std::vector<int>{0, 0, 0, 0}));
    Click(D::kIdSelect);
    // SELECT closes the dialog with kAddressBookChosen and hands the row's entry to the editor.
    EXPECT_EQ(dialog->result(), session::kAddressBookChosen);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(editor->chosen());
    EXPECT_EQ(*editor->chosen(), Entries(3)[0]);
}

TEST_F(AddressBookDialogTest, TheEleventhEntryEnablesTheSharedScrollBar) {
    Open(Entries(10));
    // Ten rows fit, so the shared bar stays off. The eleventh gives a range of 0..10 with the bar
    // on the new last row.
    EXPECT_FALSE(Scroll()->isEnabled());
    Click(D::kIdAdd);
    Type({"u10", "10.0.0.10", "", "80"});
    Click(D::kIdConfirm);
    EXPECT_TRUE(Scroll()->isEnabled());
    EXPECT_EQ(Scroll()->maximum(), 10);
    EXPECT_EQ(Scroll()->value(), 10);

    // The bar moves the current line of all four lists, and they show the
    // same rows.
    Scroll()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(CurrentRows(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(TopRows(), (std::vector<int>{0, 0, 0, 0}));
    // A page step moves five rows: 0 to 5.
    Scroll()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(CurrentRows(), (std::vector<int>{5, 5, 5, 5}));
    Scroll()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // 5 + 5 + 1 = 11 is past the last row, so the current row stays at 10.
    Scroll()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(CurrentRows(), (std::vector<int>{10, 10, 10, 10}));  // clamped to the last
    EXPECT_EQ(Scroll()->value(), 10);
    const auto tops = TopRows();
    // The lists really scrolled, and all four by the same amount.
    EXPECT_GT(tops[0], 0);
    EXPECT_EQ(tops, std::vector<int>(4, tops[0]));

    // The wheel over one list moves them all.
    QListWidget* comments = List(D::kIdCommentList);
    const QPointF at(10, 10);
    // One wheel notch (delta 120) upward moves every list's current row by one, from 10 to 9.
    QWheelEvent up(at, comments->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(comments->viewport(), &up);
    EXPECT_EQ(CurrentRows(), (std::vector<int>{9, 9, 9, 9}));
    EXPECT_EQ(TopRows(), std::vector<int>(4, TopRows()[0]));

    // Deleting one row leaves ten, so the bar is disabled again.
    Click(D::kIdDelete);
    EXPECT_FALSE(Scroll()->isEnabled());
}

// Runs `act` on the dialog once RunAddressBook has shown it.
void WhenShown(const std::function<void(D&)>& act) {
    // The timer fires once RunAddressBook's modal loop is running. It then waits up to 3 s for the
    // dialog to appear.
    QTimer::singleShot(0, [act] {
        WaitUntil([] { return test::VisibleTopLevel<D>() != nullptr; }, 3000);
        if (auto* d = test::VisibleTopLevel<D>()) {
            act(*d);
        }
    });
}

// The damaged fixture's error names its second record. The refused file is not rewritten.
TEST_F(AddressBookDialogTest, ADamagedBookIsNamedAndLeftAsItIs) {
    const std::string fixture =
        test::ReadFile(std::string(TRAVIK_TEST_DATA_DIR) + "/address_book_bad_second.dat");
    ASSERT_FALSE(fixture.empty());
    test::WriteFile(BookPath(), fixture);
    QString text;
    // RunAddressBook blocks, so the message box is read and accepted from the timer.
    QTimer::singleShot(0, [&text] {
        WaitUntil([] { return test::VisibleTopLevel<QMessageBox>() != nullptr; }, 3000);
        if (auto* box = test::VisibleTopLevel<QMessageBox>()) {
            text = box->text();
            box->accept();
        }
    });
    // A refused book means no entry is chosen.
    EXPECT_FALSE(RunAddressBook(nullptr));
    EXPECT_TRUE(text.contains(QStringLiteral("Record 2 "))) << text.toStdString();
    EXPECT_EQ(test::ReadFile(BookPath()), fixture);
}

TEST_F(AddressBookDialogTest, TheBookIsSavedWhenTheDialogEndsEvenWithCancel) {
    // 900 bytes: two records and a tail that is no record.
    const std::string fixture =
        test::ReadFile(std::string(TRAVIK_TEST_DATA_DIR) + "/address_book_900.dat");
    // The saved size is 800 bytes for the two records, so each record takes 400 bytes and the
    // 100-byte tail is dropped.
    ASSERT_EQ(fixture.size(), 900u);
    test::WriteFile(BookPath(), fixture);
    int rows = -1;
    WhenShown([&rows](D& d) {
        rows = d.findChild<QListWidget*>(QString::number(D::kIdUserList))->count();
        QTest::mouseClick(d.findChild<QPushButton*>(QString::number(D::kIdCancel)), Qt::LeftButton);
    });
    EXPECT_FALSE(RunAddressBook(nullptr));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(test::ReadFile(BookPath()).size(), 800u);

    // One delete followed by Escape still saves the book: 400 bytes, one record.
    WhenShown([](D& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QString::number(D::kIdDelete)), Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(RunAddressBook(nullptr));
    EXPECT_EQ(test::ReadFile(BookPath()).size(), 400u);
}

TEST_F(AddressBookDialogTest, SelectFillsTheLoginDialog) {
    WriteBook({{"guard", "127.0.0.9", "night desk", 8081}, {"admin", "10.0.0.1", "", 80}});
    RDlgLgoin login;
    // The fields are user, password, address, port.
    login.SetFields({"admin", "pw", "127.0.0.1", 8080});
    login.show();
    WhenShown([](D& d) {
        d.findChild<QListWidget*>(QString::number(D::kIdAddressList))->setCurrentRow(0);
        QTest::mouseClick(d.findChild<QPushButton*>(QString::number(D::kIdSelect)), Qt::LeftButton);
    });
    // The login dialog's address book button runs the address book. WhenShown picks row 0 through
    // the address list.
    QTest::mouseClick(login.findChild<ui::CVtxButton*>(QString::number(RDlgLgoin::kIdAddressBook)),
                      Qt::LeftButton);
    auto text = [&](int id) {
        return login.findChild<QLineEdit*>(QString::number(id))->text().toStdString();
    };
    EXPECT_EQ(text(RDlgLgoin::kIdUserName), "guard");
    EXPECT_EQ(text(RDlgLgoin::kIdServerAddress), "127.0.0.9");
    EXPECT_EQ(text(RDlgLgoin::kIdWebPort), "8081");
    // SELECT fills user, address and port only, leaving the password as it was.
    EXPECT_EQ(text(RDlgLgoin::kIdPassword), "pw");  // untouched
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
}  // namespace travik::dialogs
