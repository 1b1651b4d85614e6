// CAddressBookDialog, "IP Address Book": the address book's entries in four
// lists kept in step (User, IP Address, Comment, Port) under one shared
// scroll bar, with ADD, EDIT, DELETE and SELECT. Every rule is the editor's;
// the dialog shows its state and passes each button on.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "dialogs/skinned_dialog.h"
#include "session/address_book_editor.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace travik::dialogs {

class CAddressBookDialog : public SkinnedDialog {
  public:
    // Control identifiers (also the controls' object names).
    static constexpr int kIdUserList = 1232;
    static constexpr int kIdAddressList = 1233;
    static constexpr int kIdCommentList = 1235;
    static constexpr int kIdPortList = 1242;
    static constexpr int kIdAdd = 1118;
    static constexpr int kIdDelete = 1117;
    static constexpr int kIdSelect = 1029;
    static constexpr int kIdEdit = 1119;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdUserEdit = 1238;
    static constexpr int kIdAddressEdit = 1239;
    static constexpr int kIdCommentEdit = 1042;
    static constexpr int kIdPortEdit = 1240;
    static constexpr int kIdConfirm = 1244;
    static constexpr const char* kScrollBarName = "scroll";

    // Shows the book `editor` has loaded; the caller saves it afterwards.
    // Ends with kAddressBookChosen when an entry was chosen.
    explicit CAddressBookDialog(session::AddressBookEditor& editor, QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillLists();
    void ShowState();
    void Show(const session::AddressBookOutcome& outcome);
    void OnListRow(int row);
    void OnScrollAction(int action);
    void OnAdd();
    void OnEdit();
    void OnConfirm();
    void OnDelete();
    void OnSelect();

    session::AddressBookEditor& editor_;
    std::array<QListWidget*, 4> lists_{};
    QScrollBar* scroll_ = nullptr;
    std::array<QLineEdit*, 4> inputs_{};
    QPushButton* confirm_ = nullptr;
    std::array<QPushButton*, 5> browseButtons_{};  // hidden while the input group shows
    int topRow_ = 0;                               // the first row the four lists show
    bool syncing_ = false;
};

// The address book beside the program, from the login dialog: opens the
// file (a damaged or unreadable one is named in a message and left alone),
// runs the dialog, saves the book whatever the result. The chosen entry, if
// any.
std::optional<session::AddressBookEntry> RunAddressBook(QWidget* parent);

}  // namespace travik::dialogs
